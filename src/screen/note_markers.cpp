/*
 * Draws note marks on the staff and the neck, and takes them off by putting back saved pixels
 * instead of redrawing the picture. The staff has one saved image, which captureStaff must take
 * while the column is bare. A neck marker saves its own square just before it is drawn, so markers
 * that overlap have to come off in reverse order.
 */
#include "screen/note_markers.h"

#include <utility>

#include "screen/practice_screen.h"
#include "shell/instruments.h"
#include "shell/program.h"
#include "shell/tables.h"

namespace fw {

// The deep panel holds the lowest head the column does.
static_assert(kNoteColumnBottom < kDeepStaffPanelBottom - 2, "the column stays inside the deep panel");

void captureStaff(Program& program) {
  program.staffImage =
      program.screen.save(kNoteColumnLeft, kNoteColumnTop, kNoteColumnRight, kNoteColumnBottom);
}

void restoreStaff(Program& program) {
  program.screen.put(kNoteColumnLeft, kNoteColumnTop, program.staffImage);
}

void drawLedgerLine(Program& program, int y) {
  program.screen.line(kNoteColumnLeft, y, kNoteColumnRight, y, colour::white);
}

void drawNoteHead(Program& program, int staffY, MarkColours colours, int x) {
  Screen& screen = program.screen;
  screen.circle(x, staffY, kNoteHeadRadius, colours.rim);
  screen.circle(x, staffY, kNoteHeadRadius - 1, colours.fill);
  // The fills stop only at the inner rim, so the lines through the head are painted over too.
  screen.paint(x, staffY - 1, colours.fill);
  screen.paint(x, staffY + 1, colours.fill);
}

void drawSharp(Program& program, int staffY) {
  Screen& screen = program.screen;
  // The sharp stands wholly above the head's centre row: for staffY 280 its upright strokes run
  // from row 265 to 274.
  const int top = staffY - 15;
  screen.line(kSharpLeft + 3, top, kSharpLeft + 3, top + 9, colour::white);
  screen.line(kSharpLeft + 6, top, kSharpLeft + 6, top + 9, colour::white);
  screen.line(kSharpLeft, top + 3, kSharpLeft + 9, top + 3, colour::white);
  screen.line(kSharpLeft, top + 6, kSharpLeft + 9, top + 6, colour::white);
}

NeckPoint fretMarkerCentre(const Program& program) {
  // noteFret has to be a valid index of fretY already, as a negative one would become huge in the
  // cast.
  return {instrumentOf(program).stringColumn(program.noteString),
          fretY[static_cast<std::size_t>(program.noteFret)]};
}

PlacedMarker drawMarker(Screen& screen, NeckPoint centre, MarkColours colours) {
  const auto [x, y] = centre;
  PlacedMarker marker{x - kMarkerReach, y - kMarkerReach,
                      screen.save(x - kMarkerReach, y - kMarkerReach, x + kMarkerReach, y + kMarkerReach)};
  // The circle is first drawn in the fill colour because the paint stops at that colour; the rim
  // then goes over the same circle.
  screen.circle(x, y, kMarkerRadius, colours.fill);
  screen.paint(x, y, colours.fill);
  screen.circle(x, y, kMarkerRadius, colours.rim);
  return marker;
}

void takeMarker(Screen& screen, PlacedMarker& marker) {
  if (marker.left >= 0) screen.put(marker.left, marker.top, marker.under);
  // With left at -1, a second call puts nothing back.
  marker.left = -1;
  marker.top = -1;
}

void drawFretMarker(Program& program) {
  // The old marker goes first, or its pixels could be saved as background and its own saved square
  // would be overwritten.
  removeFretMarker(program);
  PlacedMarker marker = drawMarker(program.screen, fretMarkerCentre(program), kAskedMarker);
  program.markerX = marker.left;
  program.markerY = marker.top;
  program.markerBackground = std::move(marker.under);
}

void removeFretMarker(Program& program) {
  if (program.markerX >= 0) program.screen.put(program.markerX, program.markerY, program.markerBackground);
  program.markerX = -1;
  program.markerY = -1;
}

}  // namespace fw
