#pragma once

#include <span>

#include "shell/menu_rows.h"

namespace fw {

struct Program;

// The settings on one screen, each changed in place or through its dialog, and the setup file
// written or read; returns on "e" or Escape, for the caller to draw its own screen again.
void optionsMenu(Program& program);
// Its lines, one a row.
std::span<const MenuRow> optionsMenuRows();
// One of the seven named speeds, or Escape for none.
void tempoMenu(Program& program);

}  // namespace fw
