#pragma once

namespace fw {

struct Program;

// The whole practice screen on a cleared screen: neck, frames, key help, staff with clef, status.
void drawPracticeScreen(Program& program);
void drawStatusPanel(Program& program);

}  // namespace fw
