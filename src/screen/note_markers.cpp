#include "screen/note_markers.h"

#include "platform/palette.h"
#include "screen/practice_screen.h"
#include "shell/instruments.h"
#include "shell/program.h"
#include "shell/tables.h"

namespace fw {

namespace {

// The note column of the staff: every note head, ledger line and sharp sign lies inside it.
constexpr int kColumnLeft = 430;
constexpr int kColumnTop = 160;
constexpr int kColumnRight = 490;
// Low enough for the seven-string's B1 (its head reaches row 429), which the deep panel holds.
constexpr int kColumnBottom = 430;
static_assert(kColumnBottom < kDeepStaffPanelBottom - 2, "the column stays inside the deep panel");
constexpr int kNoteHeadX = 460;

// The fretboard marker covers the square of this half-width around its centre.
constexpr int kMarkerReach = 6;

}  // namespace

void captureStaff(Program& program) {
  program.staffImage = program.screen.save(kColumnLeft, kColumnTop, kColumnRight, kColumnBottom);
}

void restoreStaff(Program& program) {
  program.screen.put(kColumnLeft, kColumnTop, program.staffImage);
}

void drawLedgerLine(Program& program, int y) {
  program.screen.line(kColumnLeft, y, kColumnRight, y, colour::white);
}

void drawNoteHead(Program& program, int staffY) {
  Screen& screen = program.screen;
  screen.circle(kNoteHeadX, staffY, 9, colour::lightBlue);
  screen.circle(kNoteHeadX, staffY, 8, colour::cyan);
  // The fills stop only at the inner rim, so the lines through the head are painted over too.
  screen.paint(kNoteHeadX, staffY - 1, colour::cyan);
  screen.paint(kNoteHeadX, staffY + 1, colour::cyan);
}

void drawSharp(Program& program, int staffY) {
  Screen& screen = program.screen;
  const int top = staffY - 15;
  screen.line(478, top, 478, top + 9, colour::white);
  screen.line(481, top, 481, top + 9, colour::white);
  screen.line(475, top + 3, 484, top + 3, colour::white);
  screen.line(475, top + 6, 484, top + 6, colour::white);
}

void drawFretMarker(Program& program) {
  removeFretMarker(program);
  const int x = instrumentOf(program).stringColumn(program.noteString);
  const int y = fretY[program.noteFret];
  program.markerX = x - kMarkerReach;
  program.markerY = y - kMarkerReach;
  program.markerBackground =
      program.screen.save(x - kMarkerReach, y - kMarkerReach, x + kMarkerReach, y + kMarkerReach);
  Screen& screen = program.screen;
  screen.circle(x, y, 5, colour::white);
  screen.paint(x, y, colour::white);
  screen.circle(x, y, 5, colour::blue);
}

void removeFretMarker(Program& program) {
  if (program.markerX >= 0) program.screen.put(program.markerX, program.markerY, program.markerBackground);
  program.markerX = -1;
  program.markerY = -1;
}

}  // namespace fw
