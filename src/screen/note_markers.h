#pragma once

#include "platform/palette.h"
#include "platform/screen.h"
#include "shell/screen_layout.h"

namespace fw {

struct Program;

// The colours of a mark on the staff or the neck: its rim and what fills it.
struct MarkColours {
  int rim;
  int fill;
};
// The note asked for; a note played right, as listening marks it; a note played wrong.
constexpr MarkColours kAskedHead{colour::lightBlue, colour::cyan};
constexpr MarkColours kHitHead{colour::green, colour::lightGreen};
constexpr MarkColours kWrongHead{colour::red, colour::lightRed};
constexpr MarkColours kAskedMarker{colour::blue, colour::white};
constexpr MarkColours kWrongMarker{colour::red, colour::lightRed};

// The staff's note column (see screen_layout.h), taken bare and put back.
void captureStaff(Program& program);
void restoreStaff(Program& program);
void drawLedgerLine(Program& program, int y);
// A note head at staff row staffY: the one asked for, at the head column, unless told otherwise.
void drawNoteHead(Program& program, int staffY, MarkColours colours = kAskedHead, int x = kNoteHeadX);
void drawSharp(Program& program, int staffY);

// A fretboard marker drawn over the neck, with what it covers kept to put back.
struct PlacedMarker {
  int left = -1;  // the top left corner of the covered square; -1: no marker is shown
  int top = -1;
  SavedImage under;
};
// The centre of the marker of program.noteString at program.noteFret on the settings' neck.
struct NeckPoint {
  int x;
  int y;
};
NeckPoint fretMarkerCentre(const Program& program);
// Draws a marker centred at `centre` and returns it with what it covers.
PlacedMarker drawMarker(Screen& screen, NeckPoint centre, MarkColours colours);
// Puts back what a marker covered, if it is shown, and makes it one that is not.
void takeMarker(Screen& screen, PlacedMarker& marker);

// Moves the fretboard marker to (program.noteString, program.noteFret).
void drawFretMarker(Program& program);
// Takes the fretboard marker off, if one is shown, by putting back what was under it.
void removeFretMarker(Program& program);

}  // namespace fw
