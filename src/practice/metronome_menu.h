#pragma once

#include <span>

#include "shell/menu_rows.h"

namespace fw {

struct Program;

// The tap tempo ("t"), the meter ("m"), the subdivision ("s"), the gap trainer ("g"), the tick's
// note ("n", chosen through the keyshift dialog without changing the keyshift) and the
// metronome run ("p"); returns on "e" or Escape.
void metronomeMenu(Program& program);
// Its lines, one a row.
std::span<const MenuRow> metronomeMenuRows();

}  // namespace fw
