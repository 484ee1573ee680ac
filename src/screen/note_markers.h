#pragma once

namespace fw {

struct Program;

// The staff's note column, (430, 160)-(490, 430): down to the head of the seven-string's B1.
void captureStaff(Program& program);
void restoreStaff(Program& program);
void drawLedgerLine(Program& program, int y);
void drawNoteHead(Program& program, int staffY);
void drawSharp(Program& program, int staffY);
// Moves the fretboard marker to (program.noteString, program.noteFret).
void drawFretMarker(Program& program);
// Takes the fretboard marker off, if one is shown, by putting back what was under it.
void removeFretMarker(Program& program);

}  // namespace fw
