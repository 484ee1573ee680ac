/*
 * Checks the path from a note number to what the player hears and sees: the macro text, the table
 * row, then the name, staff, fretboard marker and sound of a shown note. The table is recomputed
 * arithmetically, while the screen tests call the drawing functions directly on a practice screen
 * and read back text, pixels, marker fields and the macros the host recorded. A shown note
 * replaces the one before it, so several tests show two in a row or compare against the picture
 * beforehand.
 */
#include "music/note_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/note_table.h"
#include "screen/practice_screen.h"
#include "shell/screen_layout.h"
#include "shell/tables.h"

namespace fw {
namespace {

TEST(PlayString, SplitsTheLengthIntoWholeNotesAndAtMostOneOfEachShorterPiece) {
  // Lengths count sixteenths, and the text is repeated before each piece: 31 = 16 + 8 + 4 + 2 + 1
  // gives the suffixes 1, 2, 4, 8 and 16. From 32 on the whole note itself repeats. Mute puts a
  // rest in place of the note but splits the length the same way, and zero or less leaves the bare
  // "ml".
  struct Case {
    std::string_view noteText;
    double noteLength;
    std::string_view mute;
    std::string_view expected;
  } cases[] = {
      {"o0 e", 4, "N", "mlo0 e4"},
      {"o0 e", 6, "N", "mlo0 e4o0 e8"},
      {"o0 e", 16, "N", "mlo0 e1"},
      {"o0 e", 24, "N", "mlo0 e1o0 e2"},
      {"o0 e", 31, "N", "mlo0 e1o0 e2o0 e4o0 e8o0 e16"},
      {"o0 e", 32, "N", "mlo0 e1o0 e1"},
      {"o1 c+", 24, "N", "mlo1 c+1o1 c+2"},
      // A fraction rounds up to whole sixteenths.
      {"o0 e", 2.5, "N", "mlo0 e8o0 e16"},
      {"o0 e", 0.5, "N", "mlo0 e16"},
      {"o0 e", 0, "N", "ml"},
      {"o0 e", -3, "N", "ml"},
      {"p", 24, "N", "mlp1p2"},
      {"o1 c", 4, "Y", "mlp4"},
      {"o1 c", 12, "Y", "mlp2p4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(playString(c.noteText, c.noteLength, c.mute), c.expected)
        << c.noteText << " length " << c.noteLength << " mute " << c.mute;
  }
}

// The table is written out by hand; every row must follow from the note number.
TEST(NoteTable, EveryRowFollowsFromItsNoteNumber) {
  // A sharp shares the letter of the natural below it, since both sit at the same height on the
  // staff.
  constexpr int letterOfPitchClass[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};  // C D E F G A B
  EXPECT_EQ(kLowestNote, -4) << "the seven-string's B1";
  for (int n = kLowestNote; n <= kHighestNote; ++n) {
    const NoteEntry& note = noteEntry(n);
    // Counted from B1, which is octave 0's C flat, so the arithmetic stays with whole numbers >= 0.
    const int fromB1 = n + 4;
    // For note 1, fromB1 is 5, so the pitch class is 16 % 12 = 4 (E) and the octave 16 / 12 - 1 =
    // 0.
    const int pitchClass = (fromB1 + 11) % 12;
    const int octave = (fromB1 + 11) / 12 - 1;  // -1 for B1
    EXPECT_EQ(note.name, noteNames[pitchClass]) << n;
    // The macro text has no octave below 0, so B1 is spelled as the C flat of octave 0.
    const std::string text =
        octave < 0 ? "o0 c-" : "o" + std::to_string(octave) + " " + std::string(noteLetters[pitchClass]);
    EXPECT_EQ(note.noteText, text) << n;
    EXPECT_EQ(note.sharp, note.name.ends_with('#')) << n;
    // Low E is octave 0, letter 2, which gives 0 and row 390. Each letter is 10 pixels higher:
    // note 37, the E three octaves up, is 21 letters above and lands on 180, and B1, 3 letters
    // below, on 420.
    const int lettersAboveLowE = 7 * octave + letterOfPitchClass[pitchClass] - 2;
    EXPECT_EQ(note.staffY, 390 - 10 * lettersAboveLowE) << n;

    // Both lists run outward from the staff, and the comparison below is by order too, so a row
    // must list its lines nearest first.
    std::vector<int> expectedLines;
    for (int y : {340, 360, 380, 400, 420})
      if (y <= note.staffY) expectedLines.push_back(y);
    for (int y : {220, 200, 180})
      if (y >= note.staffY) expectedLines.push_back(y);
    // Only the first ledgerCount entries count; the rest of the array is not compared.
    const std::vector<int> lines(note.ledgerLines.begin(), note.ledgerLines.begin() + note.ledgerCount);
    EXPECT_EQ(lines, expectedLines) << n;
  }
}

// A program on the practice screen, with room in the script for direct calls.
struct PracticeScreenRun : HeadlessRun {
  PracticeScreenRun() {
    host.advance(3600);
    program.screen.clear();
    drawPracticeScreen(program);
  }
  std::vector<std::string> macros() const {
    std::vector<std::string> sent;
    for (const auto& sound : host.sounds()) sent.push_back(sound.macro);
    return sent;
  }
  // Note rows are multiples of 10, so 12 above one never falls on a staff or ledger line; a white
  // pixel here can only come from the sharp sign.
  int sharpPixel(int staffY) const { return program.screen.point(478, staffY - 12); }
};

TEST(ShowNote, NamesWritesMarksAndSoundsTheNote) {
  struct Case {
    int note;
    int capo;
    std::string mute;
    std::string macro;
    std::string name;
    int string;
    int fret;
  } cases[] = {
      {1, 0, "N", "mlo0 e4", "E ", 1, 0},
      {9, 1, "N", "mlo1 c4", "C ", 2, 3},
      {9, 1, "Y", "mlp4", "C ", 2, 3},  // muted: a rest, but still shown
      {27, 1, "N", "mlo2 f+4", "F#", 6, 2},
      {25, 1, "N", "mlo2 e4", "E ", 5, 5},  // the open high E lies below the capo
      {37, 8, "N", "mlo3 e4", "E ", 6, 12},
  };
  // The note length is left at its default, which the expected macros show to be a quarter, so
  // each case sounds as a single piece.
  for (const Case& c : cases) {
    PracticeScreenRun run;
    run.program.settings.capo = c.capo;
    run.program.settings.mute = c.mute;
    showNote(run.program, c.note);
    EXPECT_EQ(run.macros(), std::vector<std::string>{c.macro}) << c.note;
    EXPECT_EQ(run.text(noteNameRow, noteNameColumn, 2), c.name) << c.note;
    EXPECT_EQ(run.program.screen.cursorRow(), noteNameRow + 1);
    EXPECT_EQ(run.program.noteString, c.string) << c.note;
    EXPECT_EQ(run.program.noteFret, c.fret) << c.note;
    EXPECT_EQ(run.program.markerX, stringX(c.string) - 6) << c.note;
    EXPECT_EQ(run.program.markerY, fretY[c.fret] - 6) << c.note;
    const NoteEntry& note = noteEntry(c.note);
    // Note 37 has a ledger line on its own row, 180, so colour 3 at the centre also shows that the
    // head is drawn over the line.
    EXPECT_EQ(run.program.screen.point(460, note.staffY), 3) << "note head of " << c.note;
    EXPECT_EQ(run.sharpPixel(note.staffY) == 15, note.sharp) << c.note;
  }
}

TEST(ShowNote, ANaturalAfterASharpWipesTheHashAndTheSharpSign) {
  PracticeScreenRun run;
  showNote(run.program, 3);
  EXPECT_EQ(run.text(noteNameRow, noteNameColumn, 2), "F#");
  EXPECT_EQ(run.sharpPixel(380), 15);
  showNote(run.program, 4);
  // The name is written two wide, so the blank after G overwrites the old hash.
  EXPECT_EQ(run.text(noteNameRow, noteNameColumn, 2), "G ");
  EXPECT_EQ(run.sharpPixel(380), 0);
  // G sits at 370 and its rim ends at 379, so row 380 is bare again only if the staff was wiped
  // first.
  EXPECT_EQ(run.program.screen.point(460, 380), 0) << "the previous head is gone";
  EXPECT_EQ(run.program.screen.point(430, 380), 0) << "and its lowest ledger line";
}

TEST(ShowNote, NumbersOutsideTheRangeDoNothingAtAll) {
  // 0 and -1 have rows in the note table, yet showNote must still ignore them with these settings;
  // 38 is one past the highest note shown above.
  for (int n : {0, 38, -1}) {
    PracticeScreenRun run;
    // A valid note first gives a picture, a marker and one sound that an ignored number must leave
    // alone.
    showNote(run.program, 9);
    const Screen::Pixels before = run.program.screen.pixels();
    const int markerX = run.program.markerX;
    showNote(run.program, n);
    EXPECT_EQ(run.program.screen.pixels(), before) << n;
    EXPECT_EQ(run.program.markerX, markerX) << n;
    EXPECT_EQ(run.host.sounds().size(), 1u) << n;
  }
}

TEST(ClearAndRest, TakesTheNoteOffStaffAndFretboardAndRestsForTheNoteLength) {
  PracticeScreenRun run;
  const Screen::Pixels bare = run.program.screen.pixels();
  // Six sixteenths split into a quarter and an eighth, both for the note and for the rest that
  // follows it.
  run.program.noteLength = 6;
  showNote(run.program, 34);
  clearAndRest(run.program);
  EXPECT_EQ(run.program.markerX, -1);
  EXPECT_EQ(run.program.markerY, -1);
  // Only the name stays.
  EXPECT_EQ(run.text(noteNameRow, noteNameColumn, 2), "C#");
  // The name is blanked by hand because clearAndRest leaves it standing, and it would otherwise be
  // the one difference from the bare screen.
  run.program.screen.locate(noteNameRow, noteNameColumn);
  run.program.screen.print("  ");
  EXPECT_TRUE(run.program.screen.pixels() == bare) << "staff and fretboard as before the note";
  EXPECT_EQ(run.macros(), (std::vector<std::string>{"mlo3 c+4o3 c+8", "mlp4p8"}));

  // With no marker shown it only restores the staff and rests.
  clearAndRest(run.program);
  EXPECT_EQ(run.program.markerX, -1);
  EXPECT_EQ(run.macros().back(), "mlp4p8");
}

}  // namespace
}  // namespace fw
