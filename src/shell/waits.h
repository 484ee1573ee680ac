#pragma once

#include <string>
#include <string_view>

namespace fw {

struct Program;

// Every wait of the program goes through these, which serve the clock between steps.

// One key or "" without waiting.
std::string pollKeyboard(Program& program);
// Waits the given seconds (fractions too). Waits in a loop keep to a common grid of deadlines, so
// small delays between them (drawing, the OS waking late) do not add up.
void delaySeconds(Program& program, double seconds);
// Sounds a music-macro string and returns when it has sounded.
void sound(Program& program, std::string_view macro);
// The short beep.
void beep(Program& program);

}  // namespace fw
