#pragma once

#include <span>

#include "shell/menu_rows.h"

namespace fw {

struct Program;

// The speed trainer (on or off, start speed, step, target), the count-in (on or off), the
// latency (measured by "l") and the practice log's clearing ("x", after a yes), on a menu of their
// own reached from the options; returns on "e" or Escape.
void practiceToolsMenu(Program& program);
std::span<const MenuRow> practiceToolsMenuRows();

}  // namespace fw
