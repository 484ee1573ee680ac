#pragma once

namespace fw {

struct Program;

// The dialogs that set one setting each, opened from the options menu (the keyshift dialog also
// picks the metronome's note). Each returns after one accepted choice or Escape, leaving its screen
// for the caller to draw over.
void directionDialog(Program& program);
void octavesDialog(Program& program);
// The keyshift typed as a number 0 to 11; a refused entry is offered again until accepted or Escape.
void keyshiftDialog(Program& program);

}  // namespace fw
