#pragma once

namespace fw {

struct Program;

// Start-up in its fixed order, then the main menu. Never returns: the program ends by throwing
// ProgramEnd from the point where it ends.
[[noreturn]] void runProgram(Program& program);

}  // namespace fw
