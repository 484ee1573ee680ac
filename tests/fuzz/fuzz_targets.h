#pragma once

// The fuzz targets' entry points. Each takes one input as bytes, runs it through a reader of the
// program, checks what must hold and aborts with a message when it does not. The same functions
// are built into libFuzzer programs (make fuzz) and into the regression replay of the test suite.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fw::fuzz {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

// Music-macro strings, one a line, parsed in turn, placed on the sound timeline and rendered.
void musicMacro(const std::uint8_t* data, std::size_t size);
// The typed-number reader, checked against strtod on the same leading part.
void leadingNumber(const std::uint8_t* data, std::size_t size);
// The line editor, with the bytes as keys (a 0 byte and the byte after it make an extended key).
void editLine(const std::uint8_t* data, std::size_t size);
// The bytes as a headless script, the whole program run with its waits and its total time capped.
void headlessScript(const std::uint8_t* data, std::size_t size);

struct Target {
  std::string_view name;  // also the folder of its regression inputs and its corpus
  Entry entry;
};

// The field reader, the setup file and the song file get their targets here when they land.
inline constexpr std::array<Target, 4> kTargets{{
    {"music_macro", musicMacro},
    {"leading_number", leadingNumber},
    {"edit_line", editLine},
    {"headless_script", headlessScript},
}};

// Aborts with the target's finding when the condition does not hold, in every build.
void check(bool condition, std::string_view finding);

}  // namespace fw::fuzz
