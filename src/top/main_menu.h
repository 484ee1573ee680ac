#pragma once

namespace fw {

struct Program;

[[noreturn]] void mainMenu(Program& program);
// Returns if the user declines; ends the program on "y".
void confirmQuit(Program& program);
void showAbout(Program& program);

}  // namespace fw
