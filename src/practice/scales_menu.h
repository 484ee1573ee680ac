#pragma once

namespace fw {

struct Program;

// Mode (style) choice and the two ways of playing the scale; returns on "e" or Escape.
void scalesMenu(Program& program);

// Each of these returns after one accepted choice or Escape, leaving its screen for the caller to
// draw over.
void styleMenu(Program& program);
void directionDialog(Program& program);
void octavesDialog(Program& program);
// The keyshift typed as a number 0 to 11; a refused entry is offered again until accepted or Escape.
void keyshiftDialog(Program& program);

}  // namespace fw
