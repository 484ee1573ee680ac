#include "screen/note_markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "headless_fixture.h"
#include "music/note_table.h"
#include "platform/pitch.h"
#include "screen/practice_screen.h"
#include "shell/instruments.h"
#include "shell/tables.h"

namespace fw {
namespace {

constexpr int kBlue = 1, kCyan = 3, kLightBlue = 9, kWhite = 15;
constexpr int kLedgerRows[] = {340, 360, 380, 220, 200, 180};

// The staff of a fresh practice screen.
struct PracticeScreen : HeadlessRun {
  explicit PracticeScreen(int capo = 1) {
    program.settings.capo = capo;
    drawPracticeScreen(program);
  }
  Screen& screen() { return program.screen; }
  SavedImage noteColumn() const { return program.screen.save(430, 160, 490, 430); }

  // What the staff shows for one note: the wipe, its ledger lines, its head and, for a sharp, the sign.
  void showOnStaff(int staffY, const std::vector<int>& ledgerRows, bool sharp) {
    restoreStaff(program);
    for (int y : ledgerRows) drawLedgerLine(program, y);
    drawNoteHead(program, staffY);
    if (sharp) drawSharp(program, staffY);
  }
};

// The bare column: the five staff lines, and the bottom of the right panel's triple frame crossing it.
int bareColumnColour(int y) {
  if (y >= 240 && y <= 320 && y % 20 == 0) return kWhite;
  return y >= 408 && y <= 410 ? kCyan : 0;
}

TEST(StaffImage, HoldsTheBareStaffWithoutClefOrNote) {
  PracticeScreen practice;
  const SavedImage& image = practice.program.staffImage;
  ASSERT_EQ(image.width, 61);
  ASSERT_EQ(image.height, 271);  // down to 430, for the head of B1
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      EXPECT_EQ(image.pixels[row * image.width + column], bareColumnColour(160 + row))
          << 430 + column << "," << 160 + row;
    }
  }
}

TEST(StaffNote, LedgerLinesSpanTheColumnAndTheHeadSitsOnItsRow) {
  struct Case {
    int note, staffY;
    std::vector<int> ledgerRows;
  } cases[] = {
      {1, 390, {340, 360, 380}},  {8, 350, {340}}, {32, 210, {220}}, {35, 190, {220, 200}},
      {37, 180, {220, 200, 180}},
  };
  // The same head drawn on black: inside its rim a head looks the same whatever line runs through it.
  HeadlessRun reference;
  drawNoteHead(reference.program, 150);
  for (const Case& c : cases) {
    PracticeScreen practice;
    practice.showOnStaff(c.staffY, c.ledgerRows, false);
    const Screen& screen = practice.screen();
    for (int y : kLedgerRows) {
      const bool drawn = std::find(c.ledgerRows.begin(), c.ledgerRows.end(), y) != c.ledgerRows.end();
      for (int x : {430, 440, 480, 490}) {
        EXPECT_EQ(screen.point(x, y), drawn ? kWhite : 0) << "note " << c.note << " row " << y;
      }
      EXPECT_EQ(screen.point(429, y), 0) << "note " << c.note;
      EXPECT_EQ(screen.point(491, y), 0) << "note " << c.note;
    }
    for (int dy = -10; dy <= 10; ++dy) {
      for (int dx = -10; dx <= 10; ++dx) {
        const int colour = screen.point(460 + dx, c.staffY + dy);
        const int alone = reference.program.screen.point(460 + dx, 150 + dy);
        if (dx * dx + dy * dy <= 64) {
          EXPECT_EQ(colour, alone) << "note " << c.note << " at " << dx << "," << dy;
        }
      }
    }
    EXPECT_EQ(screen.point(460, c.staffY), kCyan);
    EXPECT_EQ(screen.point(460, c.staffY - 9), kLightBlue) << "rim";
    EXPECT_EQ(screen.point(460, c.staffY + 9), kLightBlue) << "rim";
  }
}

TEST(StaffNote, ASharpThenANaturalLeavesNoSharpBehind) {
  PracticeScreen natural;
  natural.showOnStaff(210, {220}, false);  // note 32, B
  PracticeScreen practice;
  practice.showOnStaff(220, {220}, true);  // note 31, A#
  EXPECT_EQ(practice.screen().point(478, 205), kWhite) << "upright";
  EXPECT_EQ(practice.screen().point(484, 208), kWhite) << "bar";
  practice.showOnStaff(210, {220}, false);
  EXPECT_EQ(practice.noteColumn().pixels, natural.noteColumn().pixels);
  restoreStaff(practice.program);
  EXPECT_EQ(practice.noteColumn().pixels, practice.program.staffImage.pixels);
}

// Every note a tuning plays, drawn on its practice screen, leaves the bottom of the right panel's
// triple frame whole where it crosses the note column; for the seven-string the head and its
// ledger lines stay inside the innermost frame too. The wipe leaves the screen as it was.
TEST(StaffNote, EveryNoteOfATuningStaysInsideThePanel) {
  for (const Tuning& tuning : kTunings) {
    SCOPED_TRACE(tuning.name);
    HeadlessRun run;
    run.program.settings.tuning = std::string(tuning.name);
    drawPracticeScreen(run.program);
    Screen& screen = run.program.screen;
    // The frame's rows, found left of the column where no note reaches: inner, middle, outer.
    int inner = 330;
    while (inner < kScreenHeight && screen.point(300, inner) != kCyan) ++inner;
    ASSERT_EQ(screen.point(300, inner + 2), kCyan) << "three frame rows from " << inner;
    const Screen::Pixels bare = screen.pixels();
    const bool seven = tuning.stringCount == 7;
    const Instrument instrument = instrumentOf(run.program.settings);
    for (int note = instrument.lowestNote(); note <= instrument.highestNote(); ++note) {
      const NoteEntry& entry = noteEntry(note);
      restoreStaff(run.program);
      for (int i = 0; i < entry.ledgerCount; ++i) drawLedgerLine(run.program, entry.ledgerLines[i]);
      drawNoteHead(run.program, entry.staffY);
      if (entry.sharp) drawSharp(run.program, entry.staffY);
      for (int y = seven ? inner : inner + 2; y <= inner + 2; ++y) {
        for (int x = 430; x <= 490; ++x) {
          ASSERT_EQ(screen.point(x, y), kCyan) << pitch::nameWithOctave(note) << " at " << x << "," << y;
        }
      }
      // The whole head is there: its rim's lowest row, not cut off by anything drawn over it.
      EXPECT_EQ(screen.point(460, entry.staffY + 9), kLightBlue) << pitch::nameWithOctave(note) << " rim";
    }
    restoreStaff(run.program);
    EXPECT_TRUE(screen.pixels() == bare);
  }
}

TEST(FretMarker, RemovingItLeavesThePictureAsItWas) {
  struct Case {
    int capo;
    std::vector<std::pair<int, int>> positions;  // string, fret, one marker after the other
  } cases[] = {
      {1, {{3, 5}, {3, 5}}},   // the same place twice
      {3, {{4, 3}}},           // on the capo bar
      {8, {{1, 8}, {6, 12}}},  // on the bar, then elsewhere
      {0, {{1, 0}, {6, 12}, {6, 12}}},
  };
  for (const Case& c : cases) {
    PracticeScreen practice(c.capo);
    const Screen::Pixels before = practice.screen().pixels();
    for (auto [string, fret] : c.positions) {
      practice.program.noteString = string;
      practice.program.noteFret = fret;
      drawFretMarker(practice.program);
      const int x = stringX(string), y = fretY[fret];
      EXPECT_EQ(practice.program.markerX, x - 6);
      EXPECT_EQ(practice.program.markerY, y - 6);
      EXPECT_EQ(practice.screen().point(x, y), kWhite);
      EXPECT_EQ(practice.screen().point(x + 5, y), kBlue) << "rim";
      EXPECT_EQ(practice.screen().point(x, y - 5), kBlue) << "rim";
      EXPECT_EQ(practice.screen().point(x, y - 6), before[(y - 6) * kScreenWidth + x])
          << "outside the marker";
    }
    removeFretMarker(practice.program);
    EXPECT_EQ(practice.program.markerX, -1);
    EXPECT_EQ(practice.program.markerY, -1);
    EXPECT_TRUE(practice.screen().pixels() == before) << "capo " << c.capo;
    removeFretMarker(practice.program);  // with no marker shown there is nothing to put back
    EXPECT_TRUE(practice.screen().pixels() == before) << "capo " << c.capo;
  }
}

}  // namespace
}  // namespace fw
