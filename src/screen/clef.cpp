/*
 * Paints the clef point by point from a table of horizontal runs, offset from the caller's origin,
 * both ends included.
 */
#include "screen/clef.h"

#include "platform/palette.h"
#include "shell/program.h"

namespace fw {

void drawClef(Program& program, int originX, int originY) {
  constexpr int kClefColour = colour::white;
  for (const ClefRun& run : clefRuns) {
    for (int dx = run.dxFirst; dx <= run.dxLast; ++dx) {
      program.screen.setPoint(originX + dx, originY + run.dy, kClefColour);
    }
  }
}

}  // namespace fw
