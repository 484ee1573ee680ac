#pragma once

namespace fw {

struct Program;

// Mode (style) choice and the two ways of playing the scale; returns on "e" or Escape.
void scalesMenu(Program& program);

// The style choice; returns after one accepted choice or Escape, leaving its screen for the caller
// to draw over.
void styleMenu(Program& program);

}  // namespace fw
