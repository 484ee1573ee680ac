#pragma once

namespace fw {

struct Program;

// The tick's note ("n", chosen through the keyshift dialog without changing the keyshift) and the
// metronome run ("p"); returns on "e" or Escape.
void metronomeMenu(Program& program);

}  // namespace fw
