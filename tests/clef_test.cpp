/*
 * Checks the clef picture twice: as a table of horizontal runs, each a row dy with its first and
 * last dx, and as the points drawClef leaves on the screen. The table tests read clefRuns directly
 * or grouped by row, and pin its size, order and a few rows. The drawing tests give each case a
 * fresh host and program, draw at 340, 208 and read the points back, so a table offset plus that
 * origin is a screen position.
 */
#include "screen/clef.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "headless_host.h"
#include "shell/program.h"

namespace fw {
namespace {

using Runs = std::vector<std::pair<int, int>>;

// The map sorts the rows but keeps table order within each, so disorder between rows can't be seen
// here.
std::map<int, Runs> runsByRow() {
  std::map<int, Runs> rows;
  for (const ClefRun& run : clefRuns) rows[run.dy].push_back({run.dxFirst, run.dxLast});
  return rows;
}

int countPoints(const Screen& screen, int colour) {
  return static_cast<int>(std::count(screen.pixels().begin(), screen.pixels().end(), colour));
}

TEST(ClefTable, HoldsASolidPictureOfTheFixedSize) {
  int points = 0;
  int firstDx = 255, lastDx = 0, firstDy = 255, lastDy = 0;
  for (const ClefRun& run : clefRuns) {
    // Both ends belong to the run: 32 to 35 is four points.
    points += run.dxLast - run.dxFirst + 1;
    firstDx = std::min<int>(firstDx, run.dxFirst);
    lastDx = std::max<int>(lastDx, run.dxLast);
    firstDy = std::min<int>(firstDy, run.dy);
    lastDy = std::max<int>(lastDy, run.dy);
  }
  EXPECT_EQ(points, 1916);
  EXPECT_EQ(clefRuns.size(), 301u);
  EXPECT_EQ(firstDx, 3);
  EXPECT_EQ(lastDx, 54);
  EXPECT_EQ(firstDy, 3);
  EXPECT_EQ(lastDy, 143);
}

TEST(ClefTable, ListsEveryRowInOrderWithOneToFourSeparateRuns) {
  // Equal neighbours pass, since a row may hold several runs.
  for (std::size_t i = 1; i < clefRuns.size(); ++i) {
    EXPECT_LE(clefRuns[i - 1].dy, clefRuns[i].dy) << "run " << i;
  }
  const std::map<int, Runs> rows = runsByRow();
  for (int dy = 3; dy <= 143; ++dy) {
    const auto row = rows.find(dy);
    // Stops the test here, as the next line dereferences the iterator.
    ASSERT_NE(row, rows.end()) << "row " << dy;
    const Runs& runs = row->second;
    EXPECT_GE(runs.size(), 1u) << "row " << dy;
    EXPECT_LE(runs.size(), 4u) << "row " << dy;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_LE(runs[i].first, runs[i].second) << "row " << dy;
      // A gap of at least one point, or the two runs would be one.
      if (i > 0) {
        // After a run ending at 22 the next may start at 24 at the earliest; 23 would touch it.
        EXPECT_GT(runs[i].first, runs[i - 1].second + 1) << "row " << dy;
      }
    }
  }
}

TEST(ClefTable, TipDiagonalAndFootHaveTheirFixedRuns) {
  const struct {
    int dy;
    Runs runs;
  } cases[] = {
      {3, {{32, 35}}},
      {4, {{30, 36}}},
      {5, {{29, 37}}},
      {63, {{11, 22}, {29, 30}}},
      {64, {{10, 21}, {30, 30}}},
      {141, {{22, 27}, {32, 35}}},
      {142, {{23, 33}}},
      {143, {{26, 30}}},
  };
  const std::map<int, Runs> rows = runsByRow();
  for (const auto& c : cases) {
    ASSERT_TRUE(rows.contains(c.dy)) << "row " << c.dy;
    EXPECT_EQ(rows.at(c.dy), c.runs) << "row " << c.dy;
  }
}

struct ClefDrawing : ::testing::Test {
  HeadlessHost host;
  // Declared after host, which must exist before the program is built on it.
  Program program{host};
};

TEST_F(ClefDrawing, SetsItsPointsInWhiteInsideItsBoxOnTheStaff) {
  drawClef(program, 340, 208);
  const Screen& screen = program.screen;

  // The table's sum of run lengths is also 1916, so no point is covered twice.
  EXPECT_EQ(countPoints(screen, 15), 1916);
  EXPECT_EQ(countPoints(screen, 0), kScreenWidth * kScreenHeight - 1916);
  int inBox = 0;
  for (int y = 211; y <= 351; ++y) {
    for (int x = 343; x <= 394; ++x) inBox += screen.point(x, y) == 15 ? 1 : 0;
  }
  // The same count as on the whole screen, so no white point lies outside the box.
  EXPECT_EQ(inBox, 1916);

  for (int x = 343; x <= 394; ++x) {
    EXPECT_EQ(screen.point(x, 211), x >= 372 && x <= 375 ? 15 : 0) << "top row, x " << x;
    EXPECT_EQ(screen.point(x, 351), x >= 366 && x <= 370 ? 15 : 0) << "bottom row, x " << x;
  }
}

TEST_F(ClefDrawing, LeavesWhatIsBeneathItsGapsAndRedrawingChangesNothing) {
  // Staff lines in another colour, so that what the clef covered can be told from what it left.
  constexpr int kLineColour = 7;
  for (int y = 240; y <= 320; y += 20) program.screen.line(330, y, 560, y, kLineColour);
  drawClef(program, 340, 208);

  std::set<std::pair<int, int>> clef;
  for (const ClefRun& run : clefRuns) {
    for (int dx = run.dxFirst; dx <= run.dxLast; ++dx) clef.insert({340 + dx, 208 + run.dy});
  }
  for (int y = 200; y <= 360; ++y) {
    for (int x = 320; x <= 570; ++x) {
      // The five lines drawn above, at y 240, 260, 280, 300 and 320; where the clef crosses one,
      // white wins.
      const bool onStaff = x >= 330 && x <= 560 && y >= 240 && y <= 320 && y % 20 == 0;
      const int expected = clef.contains({x, y}) ? 15 : onStaff ? kLineColour : 0;
      ASSERT_EQ(program.screen.point(x, y), expected) << "at " << x << ", " << y;
    }
  }

  // A copy, not a reference, or the second drawing would be compared with itself.
  const Screen::Pixels once = program.screen.pixels();
  drawClef(program, 340, 208);
  EXPECT_TRUE(program.screen.pixels() == once);
}

}  // namespace
}  // namespace fw
