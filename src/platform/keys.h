#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fw {

// The keys as the program receives them, PC style: an ordinary key is its one character, an
// extended key (arrows, function keys, the editing block) is two, code 0 and the key's scan code.
// Menus compare with one-character texts, so an extended key never matches a menu entry.
namespace keys {

constexpr char kBackspaceCode = 8;
constexpr char kTabCode = 9;
constexpr char kEnterCode = 13;
constexpr char kEscapeCode = 27;

inline const std::string backspace(1, kBackspaceCode);
inline const std::string tab(1, kTabCode);
inline const std::string enter(1, kEnterCode);
inline const std::string escape(1, kEscapeCode);
inline const std::string space = " ";

// An extended key from its scan code.
inline std::string extended(int scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}

inline const std::string up = extended(72);
inline const std::string down = extended(80);
inline const std::string left = extended(75);
inline const std::string right = extended(77);
inline const std::string home = extended(71);
inline const std::string end = extended(79);
inline const std::string pageUp = extended(73);
inline const std::string pageDown = extended(81);
inline const std::string insert = extended(82);
inline const std::string del = extended(83);
// F1 .. F10, n = 1..10.
inline std::string function(int n) {
  return extended(58 + n);
}

// The key a name stands for: "esc", "enter", "space", "bs", "tab", "up", "down", "left", "right",
// "home", "end", "pgup", "pgdn", "ins", "del", "f1" .. "f10", or a single printable character as
// itself; nothing if it is neither. The one table of key names for scripts and tests.
std::optional<std::string> fromName(std::string_view name);

}  // namespace keys

}  // namespace fw
