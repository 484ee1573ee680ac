#include "music/chord_display.h"

#include <algorithm>
#include <cstdlib>

#include "music/note_table.h"
#include "platform/font.h"
#include "platform/palette.h"
#include "screen/note_markers.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/setting_ranges.h"
#include "shell/tables.h"
#include "shell/waits.h"

namespace fw {

namespace {

// A dot wide enough for a digit of the font, whose strokes fill 6 x 10 pixels of its cell.
constexpr int kFingerDotRadius = 7;
constexpr int kDigitLeft = 1;  // the strokes' first column and row in the glyph's cell
constexpr int kDigitTop = 4;
constexpr int kDigitWidth = 6;
constexpr int kDigitHeight = 10;
// A barre's bar, under the dots of its strings, a little narrower than they are.
constexpr int kBarreHalfWidth = 3;
// A ring or a cross, inside the reach of a marker.
constexpr int kOpenRingRadius = 4;
constexpr int kCrossReach = 3;
// A head a second above another is set this far right of it, clear of it.
constexpr int kSecondShift = 2 * kNoteHeadRadius;
// Sharps stand left of the heads, in two columns when two would touch.
constexpr int kSharpWidth = 9;
constexpr int kChordSharpLeft = kNoteHeadX - kNoteHeadRadius - 4 - kSharpWidth;
constexpr int kSecondSharpLeft = kNoteColumnLeft + 1;

// The staff row a note's head sits on one letter-step above another's.
constexpr int kStepPixels = 10;

void drawDigit(Screen& screen, int centreX, int centreY, int digit, int colour) {
  const Glyph& glyph = screenFont()[static_cast<unsigned char>('0' + digit)];
  const int left = centreX - kDigitWidth / 2 - kDigitLeft;
  const int top = centreY - kDigitHeight / 2 - kDigitTop;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      if ((glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0) screen.setPoint(left + x, top + y, colour);
    }
  }
}

void drawFingerDot(Screen& screen, int x, int y, int finger) {
  // Filled point by point, not flooded: a dot lies on its barre's bar, already white.
  for (int dy = -kFingerDotRadius; dy <= kFingerDotRadius; ++dy) {
    for (int dx = -kFingerDotRadius; dx <= kFingerDotRadius; ++dx) {
      if (dx * dx + dy * dy <= kFingerDotRadius * kFingerDotRadius)
        screen.setPoint(x + dx, y + dy, colour::white);
    }
  }
  screen.circle(x, y, kFingerDotRadius, colour::blue);
  drawDigit(screen, x, y, finger, colour::black);
}

void drawOpenRing(Screen& screen, int x, int y) {
  screen.circle(x, y, kOpenRingRadius + 1, colour::black);
  screen.circle(x, y, kOpenRingRadius, colour::white);
}

void drawCross(Screen& screen, int x, int y) {
  for (int d = -1; d <= 0; ++d) {
    screen.line(x - kCrossReach + d, y - kCrossReach, x + kCrossReach + d, y + kCrossReach, colour::lightRed);
    screen.line(x - kCrossReach + d, y + kCrossReach, x + kCrossReach + d, y - kCrossReach, colour::lightRed);
  }
}

void drawChordSharp(Screen& screen, int left, int staffY) {
  const int top = staffY - 5;
  screen.line(left + 3, top, left + 3, top + 9, colour::white);
  screen.line(left + 6, top, left + 6, top + 9, colour::white);
  screen.line(left, top + 3, left + kSharpWidth, top + 3, colour::white);
  screen.line(left, top + 6, left + kSharpWidth, top + 6, colour::white);
}

}  // namespace

void drawChordOnNeck(Program& program, const Voicing& voicing) {
  const Instrument& instrument = instrumentOf(program);
  const int capo = kCapoRange.clamp(program.settings.capo);
  Screen& screen = program.screen;
  const auto fingers = fingersOf(voicing, capo);
  const bool numbered = fingers && instrument.stringCount <= 6;
  const int nutY = fretY[static_cast<std::size_t>(capo)];
  // A finger laid across several strings is a bar under their dots.
  if (numbered) {
    for (int s = 1; s <= voicing.stringCount; ++s) {
      const int finger = (*fingers)[static_cast<std::size_t>(s - 1)];
      if (finger == 0) continue;
      for (int t = voicing.stringCount; t > s; --t) {
        if ((*fingers)[static_cast<std::size_t>(t - 1)] != finger || voicing.fret(t) != voicing.fret(s))
          continue;
        const int y = fretY[static_cast<std::size_t>(voicing.fret(s))];
        const int left = std::min(instrument.stringColumn(s), instrument.stringColumn(t));
        const int right = std::max(instrument.stringColumn(s), instrument.stringColumn(t));
        for (int d = -kBarreHalfWidth; d <= kBarreHalfWidth; ++d)
          screen.line(left, y + d, right, y + d,
                      std::abs(d) == kBarreHalfWidth ? colour::blue : colour::white);
        break;
      }
    }
  }
  for (int s = 1; s <= voicing.stringCount; ++s) {
    const int x = instrument.stringColumn(s);
    const int fret = voicing.fret(s);
    if (fret == kMuted) {
      drawCross(screen, x, nutY);
    } else if (fret <= capo) {
      drawOpenRing(screen, x, nutY);
    } else if (numbered) {
      drawFingerDot(screen, x, fretY[static_cast<std::size_t>(fret)],
                    (*fingers)[static_cast<std::size_t>(s - 1)]);
    } else {
      drawMarker(screen, {x, fretY[static_cast<std::size_t>(fret)]}, kAskedMarker);
    }
  }
}

std::vector<int> chordNotes(const Voicing& voicing, const Instrument& instrument) {
  std::vector<int> notes;
  for (const std::optional<int>& note : soundedNotes(voicing, instrument)) {
    if (note) notes.push_back(*note);
  }
  std::sort(notes.begin(), notes.end());
  notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
  return notes;
}

void drawChordOnStaff(Program& program, const std::vector<int>& notes) {
  if (notes.empty()) return;
  restoreStaff(program);
  // The ledger lines run from the staff out to the furthest note either way, as for one note.
  for (const int note : {notes.front(), notes.back()}) {
    const NoteEntry& entry = noteEntry(note);
    for (int i = 0; i < entry.ledgerCount; ++i)
      drawLedgerLine(program, entry.ledgerLines[static_cast<std::size_t>(i)]);
  }
  int lastY = 0;
  bool lastShifted = false;
  int lastSharpY = 0;
  int lastSharpLeft = 0;
  for (const int note : notes) {
    const NoteEntry& entry = noteEntry(note);
    // A head on the row of the one below or a step above it would cover it: beside it instead,
    // unless that one already stands aside.
    const bool close = lastY != 0 && lastY - entry.staffY < 2 * kStepPixels;
    const bool shifted = close && !lastShifted;
    drawNoteHead(program, entry.staffY, kAskedHead, kNoteHeadX + (shifted ? kSecondShift : 0));
    lastY = entry.staffY;
    lastShifted = shifted;
    if (entry.sharp) {
      const bool touching =
          lastSharpY != 0 && lastSharpY - entry.staffY < 2 * kStepPixels && lastSharpLeft == kChordSharpLeft;
      const int left = touching ? kSecondSharpLeft : kChordSharpLeft;
      drawChordSharp(program.screen, left, entry.staffY);
      lastSharpY = entry.staffY;
      lastSharpLeft = left;
    }
  }
}

std::string strumString(const std::vector<int>& stringNotes, int tempoAfter, int octaveAfter) {
  // A sixty-fourth at tempo 250 lasts 240 / (250 x 64) s, 15 ms.
  std::string macro = "t250 ml";
  if (!stringNotes.empty()) {
    const int pieces = static_cast<int>(kStrumSeconds / kStrumNoteSeconds + 0.5);
    for (int i = 0; i < pieces; ++i) {
      macro += ' ';
      macro += noteEntry(stringNotes[static_cast<std::size_t>(i) % stringNotes.size()]).noteText;
      macro += "64";
    }
  }
  macro += " t" + std::to_string(tempoAfter) + " o" + std::to_string(octaveAfter);
  return macro;
}

void strumChord(Program& program, const Voicing& voicing) {
  if (program.settings.mute == kMuteOn) return;
  std::vector<int> stringNotes;
  for (const std::optional<int>& note : soundedNotes(voicing, instrumentOf(program))) {
    if (note) stringNotes.push_back(*note);
  }
  sound(program, strumString(stringNotes, program.music.tempo(), program.music.octave()));
}

}  // namespace fw
