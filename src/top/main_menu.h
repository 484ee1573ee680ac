#pragma once

#include <span>

#include "shell/menu_rows.h"

namespace fw {

struct Program;

[[noreturn]] void mainMenu(Program& program);
// Its lines, one a row.
std::span<const MenuRow> mainMenuRows();
// Returns if the user declines; ends the program on "y".
void confirmQuit(Program& program);
void showAbout(Program& program);

}  // namespace fw
