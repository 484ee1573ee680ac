#pragma once

namespace fw {

struct Program;

// Plays the scale of the current settings on the practice screen, pass after pass, continuously
// (playMode::continuous) or one note a key (playMode::step), until "e". Leaves the screen cleared and the
// clock held.
void playScale(Program& program);

}  // namespace fw
