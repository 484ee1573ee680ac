#pragma once

namespace fw {

struct Program;

[[noreturn]] void mainMenu(Program& program);
// Clears the screen and draws the double frame every menu, dialog and message is drawn on.
void drawMenuFrame(Program& program);
// Returns if the user declines; ends the program on "y".
void confirmQuit(Program& program);
void showAbout(Program& program);

}  // namespace fw
