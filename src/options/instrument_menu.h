#pragma once

#include <span>

#include "shell/menu_rows.h"

namespace fw {

struct Program;

// The instrument from the options menu: the tuning (from the table, or the user's own typed as
// note names) and the hand; returns on "e" or Escape.
void instrumentMenu(Program& program);
std::span<const MenuRow> instrumentMenuRows();
// The tunings, one a line, the current one starred; a tuning's key takes it, Escape leaves.
void tuningMenu(Program& program);
// The own tuning typed in place of its row's value; one that does not read is shown as refused and
// changes nothing.
MenuStep ownTuningEntry(Program& program, const MenuRow& row);

}  // namespace fw
