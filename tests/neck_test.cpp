/*
 * Checks where a note is fingered once a capo is set, and what the drawn neck looks like pixel by
 * pixel. A position is a string and a fret held in the program's state; resolving it rewrites both
 * in place or ends the program with an exception. The drawing tests render a neck into a headless
 * screen and probe chosen points, with scans of the whole screen to catch colours where they do
 * not belong.
 */
#include "screen/neck.h"

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "shell/tables.h"

namespace fw {
namespace {

// Notes count semitones from 1, the open string 1, so a position's note is its string's entry plus
// its fret. Entry 0 is a filler that lets strings index from 1.
constexpr int kOpenNote[] = {0, 1, 6, 11, 16, 20, 25};  // by string 1..6

// Row of fret wire k at the left edge of the neck. The spacing shrinks by a pixel per fret: wires
// 0, 1 and 2 lie on rows 51, 88 and 124.
int fretLineY(int k) {
  return 51 + 37 * k - k * (k - 1) / 2;
}

struct Position {
  int string, fret;
  bool operator==(const Position&) const = default;
};

// Works on a fresh program, so no case sees the position left by another. A position that cannot
// be resolved leaves here as a thrown ProgramEnd.
Position resolved(int capo, Position home) {
  HeadlessRun run;
  run.program.settings.capo = capo;
  run.program.noteString = home.string;
  run.program.noteFret = home.fret;
  resolvePosition(run.program);
  return {run.program.noteString, run.program.noteFret};
}

// Going down a string adds the interval between the two open strings to the fret, which keeps the
// pitch: 4 from string 5 to string 4, otherwise 5. The moves go on while the fret is below the
// capo.
TEST(ResolvePosition, MovesNotesBelowTheCapoToALowerStringWithTheSamePitch) {
  struct Case {
    int capo;
    Position home, expected;
  } cases[] = {
      {0, {1, 0}, {1, 0}},    // note 1 stays at its home position without a capo
      {0, {6, 12}, {6, 12}},  // note 37
      {1, {1, 1}, {1, 1}},    // note 2 is at the capo already
      {1, {2, 0}, {1, 5}},    // note 6, the open A string
      {5, {6, 0}, {5, 5}},    // note 25
      {5, {5, 0}, {3, 9}},    // note 20: B to G by 4 frets, then G to D by 5
      {2, {5, 1}, {4, 5}},    // note 21: one move off the B string
      {8, {2, 3}, {1, 8}},    // note 9
      {8, {6, 3}, {5, 8}},    // note 28 stays above the capo after one move
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolved(c.capo, c.home), c.expected)
        << "capo " << c.capo << ", string " << c.home.string << " fret " << c.home.fret;
  }
}

TEST(ResolvePosition, EveryPlayableNoteEndsOnTheNeckAtOrAboveTheCapoWithItsPitch) {
  for (int capo = 0; capo <= 8; ++capo) {
    // With a capo the lowest string sounds note capo + 1 at its lowest; note 37 is string 6 at
    // fret 12.
    for (int note = capo + 1; note <= 37; ++note) {
      // Home is the highest string whose open note is not above the note: note 21 passes over
      // string 6 (25) and lands on string 5 (20), fret 1.
      int homeString = 6;
      while (kOpenNote[homeString] > note) --homeString;
      const Position position = resolved(capo, {homeString, note - kOpenNote[homeString]});
      EXPECT_GE(position.fret, capo) << "note " << note << " capo " << capo;
      // A fret that gets moved is at most 7, below the highest capo of 8, and a move adds at most
      // 5.
      EXPECT_LE(position.fret, 12) << "note " << note << " capo " << capo;
      EXPECT_EQ(kOpenNote[position.string] + position.fret, note) << "note " << note << " capo " << capo;
    }
  }
}

TEST(ResolvePosition, ANoteBelowTheCapoOnTheLowestStringStopsTheProgram) {
  struct Case {
    int capo;
    Position home;
    const char* printed;  // string and fret where the move ran out
  } cases[] = {
      {1, {1, 0}, " 1  0 "},  // note 1
      {8, {2, 0}, " 1  5 "},  // note 6: moved to string 1 and still below the capo
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.program.settings.capo = c.capo;
    run.program.noteString = c.home.string;
    run.program.noteFret = c.home.fret;
    // Fixes where the program's output lands, so that the two rows can be read back below.
    run.program.screen.locate(10, 1);
    try {
      resolvePosition(run.program);
      ADD_FAILURE() << "no stop for capo " << c.capo;
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.reason, ProgramEnd::Reason::stop);
      EXPECT_EQ(end.message, std::string(c.printed) + " error: invalid fret");
    }
    // The numbers and the error text stand on two rows of the screen, while the exception's
    // message joins them with a space.
    EXPECT_EQ(run.text(10, 1, 7), std::string(c.printed) + " ");
    EXPECT_EQ(run.text(11, 1, 20), "error: invalid fret ");
  }
}

Screen neckWithCapo(int capo) {
  HeadlessRun run;
  run.program.settings.capo = capo;
  // Any value other than -1 will do: it shows that drawing resets the marker.
  run.program.markerX = run.program.markerY = 50;
  drawNeck(run.program);
  EXPECT_EQ(run.program.markerX, -1) << "the fresh picture has no marker";
  EXPECT_EQ(run.program.markerY, -1);
  // Returned by value, since the run that owns the screen ends with this function.
  return run.program.screen;
}

TEST(DrawNeck, StringsFretWiresNutAndPositionDots) {
  const Screen screen = neckWithCapo(0);
  constexpr int kBlue = 1, kCyan = 3, kBrown = 6, kWhite = 15;
  for (int s = 1; s <= 6; ++s) {
    // These rows lie clear of the fret wires, which would otherwise hide the string's colour.
    for (int y : {60, 300, 470})
      EXPECT_EQ(screen.point(stringX(s), y), kCyan) << "string " << s << " row " << y;
  }
  // Each wire is three pixels thick and rises 3 pixels across the neck; wire 14 is the last on screen.
  for (int k = 1; k <= 14; ++k) {
    // Wire 1 has its left end on row 88, so it covers rows 87 to 89 at column 117 and 84 to 86 at
    // column 194.
    const int left = fretLineY(k);
    for (int d = -1; d <= 1; ++d) {
      EXPECT_EQ(screen.point(117, left + d), kBlue) << "wire " << k;
      EXPECT_EQ(screen.point(194, left - 3 + d), kBlue) << "wire " << k;
    }
    EXPECT_NE(screen.point(117, left - 2), kBlue) << "wire " << k;
    EXPECT_NE(screen.point(117, left + 2), kBlue) << "wire " << k;
    EXPECT_NE(screen.point(194, left - 1), kBlue) << "wire " << k;
  }
  for (int d = 0; d <= 2; ++d) {
    EXPECT_EQ(screen.point(117, 50 + d), kBrown) << "nut covers wire 0";
    EXPECT_EQ(screen.point(193, 47 + d), kBrown) << "nut covers wire 0";
  }
  // Rules out white anywhere but in the three dots' boxes; the loop after it checks that the rings
  // are there.
  for (int y = 0; y < kScreenHeight; ++y) {
    const bool dotRow = (y >= 208 && y <= 212) || (y >= 273 && y <= 277) || (y >= 333 && y <= 337);
    for (int x = 0; x < kScreenWidth; ++x) {
      if (screen.point(x, y) == kWhite) {
        EXPECT_TRUE(dotRow && x >= 110 && x <= 114) << x << "," << y;
      }
    }
  }
  // The dots' centres lie between wires 4 and 5 (rows 193 and 226), 6 and 7, and 8 and 9.
  for (int row : {210, 275, 335}) {
    EXPECT_EQ(screen.point(110, row), kWhite);
    EXPECT_EQ(screen.point(114, row), kWhite);
    EXPECT_EQ(screen.point(112, row - 2), kWhite);
    EXPECT_EQ(screen.point(112, row + 2), kWhite);
    EXPECT_EQ(screen.point(112, row), kBrown) << "a dot is a ring on the neck edge";
  }
  // The body shows beside the neck, not inside it.
  EXPECT_EQ(screen.point(60, 470), kBrown);
  EXPECT_EQ(screen.point(250, 470), kBrown);
  EXPECT_EQ(screen.point(127, 470), 0);
}

TEST(DrawNeck, TheCapoBarLiesAcrossTheNeckAtTheCapoFretsRow) {
  constexpr int kBrown = 6, kLightGrey = 7, kDarkGrey = 8;
  for (int capo : {0, 1, 8}) {
    const Screen screen = neckWithCapo(capo);
    int barPixels = 0;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        const int colour = screen.point(x, y);
        // The two greys identify the bar, as a neck without a capo must show neither.
        if (colour != kLightGrey && colour != kDarkGrey) continue;
        ++barPixels;
        EXPECT_NE(capo, 0) << "bar pixel " << x << "," << y << " without a capo";
        if (capo == 0) continue;
        const int bar = fretY[capo];
        EXPECT_TRUE(x >= 88 && x <= 227 && y >= bar - 15 && y <= bar + 11)
            << x << "," << y << " capo " << capo;
      }
    }
    if (capo == 0) {
      EXPECT_EQ(barPixels, 0);
      continue;
    }
    const int bar = fretY[capo];
    for (int s = 1; s <= 6; ++s) EXPECT_EQ(screen.point(stringX(s), bar - 2), kLightGrey) << "string " << s;
    // The bar's ends are brown, so the grey count above leaves them out and they are probed
    // separately.
    for (int x = 88; x <= 90; ++x) {
      for (int y : {bar - 11, bar, bar + 11})
        EXPECT_EQ(screen.point(x, y), kBrown) << "left end " << x << "," << y;
    }
    EXPECT_EQ(screen.point(226, bar - 14), kBrown);
    EXPECT_EQ(screen.point(226, bar + 4), kBrown);
    EXPECT_EQ(screen.point(150, bar + 12), 3) << "the string runs on below the bar";
  }
}

}  // namespace
}  // namespace fw
