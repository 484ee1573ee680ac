#include "music/note_output.h"

#include <array>

#include "music/note_table.h"
#include "screen/neck.h"
#include "screen/note_markers.h"
#include "shell/instruments.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/waits.h"

namespace fw {

namespace {

struct Piece {
  double sixteenths;
  std::string_view lengthDigits;
};

// Largest first, so a whole-number length splits exactly into whole notes and then at most one of
// each smaller piece.
constexpr std::array<Piece, 4> kShorterPieces{{{8, "2"}, {4, "4"}, {2, "8"}, {1, "16"}}};

// A note of the table that the settings' instrument reaches.
bool reachable(const Program& program, int n) {
  return isNoteNumber(n) && instrumentOf(program).plays(n);
}

}  // namespace

std::string playString(std::string_view noteText, double noteLength, std::string_view mute) {
  const std::string_view sounded = mute == "Y" ? std::string_view("p") : noteText;
  std::string macro = "ml";
  double remaining = noteLength;
  // Comparing with -1 rather than 0 is what rounds a fractional remainder up to one more piece.
  while (remaining - 16 > -1) {
    macro += sounded;
    macro += '1';
    remaining -= 16;
  }
  for (const Piece& piece : kShorterPieces) {
    if (remaining - piece.sixteenths > -1) {
      macro += sounded;
      macro += piece.lengthDigits;
      remaining -= piece.sixteenths;
    }
  }
  return macro;
}

void playNote(Program& program, std::string_view noteText) {
  sound(program, playString(noteText, program.noteLength, program.settings.mute));
}

void showNote(Program& program, int n) {
  if (!reachable(program, n)) return;
  markNote(program, n);
  playNote(program, noteEntry(n).noteText);
}

void markNote(Program& program, int n) {
  if (!reachable(program, n)) return;
  const Instrument instrument = instrumentOf(program);
  const NoteEntry& note = noteEntry(n);
  Screen& screen = program.screen;

  // Two cells, so a one-letter name wipes the "#" of the note before.
  screen.locate(noteNameRow, noteNameColumn);
  screen.print(note.name);
  if (note.name.size() == 1) screen.print(" ");
  screen.endLine();

  restoreStaff(program);
  for (int i = 0; i < note.ledgerCount; ++i) drawLedgerLine(program, note.ledgerLines[i]);
  drawNoteHead(program, note.staffY);

  const NeckPosition home = homePosition(instrument, n);
  program.noteString = home.string;
  program.noteFret = home.fret;
  resolvePosition(program);
  drawFretMarker(program);

  if (note.sharp) drawSharp(program, note.staffY);
}

void clearAndRest(Program& program) {
  restoreStaff(program);
  removeFretMarker(program);
  playNote(program, "p");
}

}  // namespace fw
