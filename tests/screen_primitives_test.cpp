/*
 * Draws lines, boxes, circles and fills on a fresh Screen and checks the pixels that result. Most
 * checks gather the pixels of one colour over the whole screen and compare the set, its size or
 * its distance from the ideal shape. The fill tests depend on order: an outline is drawn first,
 * and the fill in the same colour then stops at it. Untouched pixels read as 0, so the shapes use
 * other colours. The last two tests cover saving and restoring a rectangle and the text form of
 * numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <utility>

#include "platform/screen.h"

namespace fw {
namespace {

using Points = std::set<std::pair<int, int>>;

// Scans the whole screen and not just the area of the shape, so a stray pixel anywhere makes a
// comparison fail. Asking for colour 0 would return the background as well.
Points pointsOf(const Screen& screen, int colour) {
  Points points;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (screen.point(x, y) == colour) points.insert({x, y});
    }
  }
  return points;
}

TEST(ScreenLine, DrawsBothEndPointsAndClipsAtTheEdges) {
  struct Case {
    int x1, y1, x2, y2;
    Points expected;
  } cases[] = {
      {5, 5, 5, 5, {{5, 5}}},
      {2, 3, 5, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {5, 3, 2, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {1, 1, 1, 4, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {116, 51, 119, 50, {{116, 51}, {117, 51}, {118, 50}, {119, 50}}},
      // Off the left and top edges: only the visible part is drawn.
      {-2, 0, 1, 0, {{0, 0}, {1, 0}}},
      {3, -5, 3, 1, {{3, 0}, {3, 1}}},
      // Off the bottom right corner.
      {638, 479, 641, 479, {{638, 479}, {639, 479}}},
      // Wholly off the screen.
      {-10, -10, -1, -1, {}},
  };
  for (const Case& c : cases) {
    // A new screen for each case, or pixels of the earlier lines would be in the set.
    Screen screen;
    screen.line(c.x1, c.y1, c.x2, c.y2, 9);
    EXPECT_EQ(pointsOf(screen, 9), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST(ScreenLine, ALongSlopedLineIsConnectedAndEndsExactly) {
  Screen screen;
  screen.line(116, 88, 195, 85, 1);  // a fret wire: 80 pixels across, 3 up
  const Points points = pointsOf(screen, 1);
  // The line covers columns 116 to 195, which is 195 - 116 + 1 = 80, so 80 points mean one for
  // each column.
  EXPECT_EQ(points.size(), 80u);
  EXPECT_TRUE(points.count({116, 88}));
  EXPECT_TRUE(points.count({195, 85}));
  for (int x = 116; x <= 195; ++x) {
    int inColumn = 0;
    // Rows 80 to 94 take in the line's rows 85 to 88 with room to spare. A true comparison adds 1,
    // so a gap gives 0 and a doubled pixel 2.
    for (int y = 80; y < 95; ++y) inColumn += screen.point(x, y) == 1;
    EXPECT_EQ(inColumn, 1) << x;
  }
}

TEST(ScreenBox, IsAnOutlineWithAllFourCorners) {
  Screen screen;
  screen.box(160, 120, 480, 360, 4);
  // The first pair is spelled out because the element type of the list is deduced from it. The
  // points are the four corners, then one on the top edge and one on the right edge.
  for (auto [x, y] : {std::pair{160, 120}, {480, 120}, {160, 360}, {480, 360}, {300, 120}, {480, 200}}) {
    EXPECT_EQ(screen.point(x, y), 4) << x << "," << y;
  }
  EXPECT_EQ(screen.point(161, 121), 0);
  EXPECT_EQ(screen.point(300, 240), 0);
  // The top and bottom edges have 480 - 160 + 1 = 321 pixels with their corners, and the sides 360
  // - 120 - 1 = 239 without them, 1120 in all.
  EXPECT_EQ(pointsOf(screen, 4).size(), static_cast<std::size_t>(2 * 321 + 2 * 239));
}

TEST(ScreenCircle, IsClosedSoAFillInsideCannotLeak) {
  struct Case {
    double x, y, r;
  } cases[] = {{100, 100, 2}, {112, 210, 2},    {320, 300, 2.75}, {120.5, 40.5, 5}, {460, 300, 8},
               {460, 300, 9}, {172, 348, 9.15}, {300, 240, 20},   {240, 240, 50},   {320, 240, 150}};
  for (const Case& c : cases) {
    Screen screen;
    screen.circle(c.x, c.y, c.r, 3);
    const Points outline = pointsOf(screen, 3);
    // The seed is the centre cut to whole pixels, so 120.5 becomes 120. It must fall inside the
    // outline even at radius 2.
    screen.paint(static_cast<int>(c.x), static_cast<int>(c.y), 3);
    const Points filled = pointsOf(screen, 3);
    for (auto [x, y] : filled) {
      // One pixel beyond the radius is allowed for rounding. A fill that got out would spread far
      // past that and fail at many points.
      const double dx = x - c.x;
      const double dy = y - c.y;
      EXPECT_LE(dx * dx + dy * dy, (c.r + 1) * (c.r + 1)) << "leak at " << x << "," << y << " for r " << c.r;
    }
    EXPECT_GT(filled.size(), outline.size()) << "nothing filled inside r " << c.r;
    // Every outline point lies on the circle, to within a pixel.
    for (auto [x, y] : outline) {
      const double distance = std::hypot(x - c.x, y - c.y);
      EXPECT_NEAR(distance, c.r, 0.75) << x << "," << y;
    }
  }
}

TEST(ScreenCircle, ALargeCircleMostlyOffTheScreenStillBoundsItsFill) {
  Screen screen;
  // The centre is below the last row, 479, so only a cap shows, with its top at 697 - 270 = 427.
  // On row 479 the circle is about 159 pixels wide to each side, from column 6 to 324, which
  // leaves both bottom corners outside. The screen's edge closes the shape at the bottom.
  screen.circle(165, 697, 270, 6);
  screen.paint(165, 470, 6);
  EXPECT_EQ(screen.point(165, 427), 6);
  EXPECT_EQ(screen.point(165, 420), 0);
  EXPECT_EQ(screen.point(0, 479), 0);
  EXPECT_EQ(screen.point(639, 479), 0);
  EXPECT_EQ(screen.point(165, 479), 6);
}

TEST(ScreenPaint, StopsAtItsOwnColourAndPaintsThroughOthers) {
  Screen screen;
  screen.box(10, 10, 20, 20, 5);
  screen.line(11, 15, 19, 15, 7);  // another colour inside the box
  // The seed is above the line of colour 7, which spans the full inside width, so the fill can
  // reach (11, 19) only by going through it.
  screen.paint(15, 12, 5);
  EXPECT_EQ(screen.point(15, 15), 5) << "a different colour is painted over";
  EXPECT_EQ(screen.point(11, 19), 5);
  EXPECT_EQ(screen.point(9, 15), 0) << "paint crossed its own colour";
  EXPECT_EQ(screen.point(21, 15), 0);
  // The box with its inside is 11 by 11 pixels.
  EXPECT_EQ(pointsOf(screen, 5).size(), 121u);
}

TEST(ScreenPaint, ASeedAlreadyOfTheColourOrOffTheScreenPaintsNothing) {
  Screen screen;
  screen.box(10, 10, 20, 20, 5);
  const auto before = screen.pixels();
  // The first seed is on the box's left edge, and the other two are one column off the screen at
  // either side.
  screen.paint(10, 15, 5);
  screen.paint(-1, 15, 5);
  screen.paint(640, 479, 5);
  EXPECT_EQ(screen.pixels(), before);
}

TEST(ScreenPaint, IsFourConnected) {
  // A diagonal wall of the fill colour: a 4-connected fill may not slip through it.
  Screen screen;
  // The wall is the pixels with x + y = 10, which touch only at their corners. An 8-connected fill
  // could step from (5, 4) to (6, 5), the point checked last.
  screen.line(0, 10, 10, 0, 2);
  screen.paint(0, 0, 2);
  EXPECT_EQ(screen.point(2, 2), 2);
  EXPECT_EQ(screen.point(10, 10), 0);
  EXPECT_EQ(screen.point(6, 5), 0);
}

TEST(ScreenSaveRestore, PutsBackEveryPixelAndClipsOffTheEdges) {
  Screen screen;
  // Lines in many colours cross or end in each rectangle below, so a block put back shifted or cut
  // short would change the picture.
  for (int i = 0; i < 16; ++i) screen.line(0, i, 639, 479 - i, i);
  const auto original = screen.pixels();
  for (auto [x1, y1, x2, y2] : {std::tuple{430, 160, 490, 420}, {0, 0, 12, 12}, {630, 470, 645, 485}}) {
    const SavedImage saved = screen.save(x1, y1, x2, y2);
    // The saved size is that of the rectangle asked for, even where it leaves the screen: 630 to
    // 645 gives 16, though only 10 columns are visible.
    EXPECT_EQ(saved.width, x2 - x1 + 1);
    EXPECT_EQ(saved.height, y2 - y1 + 1);
    for (int y = y1; y <= y2; ++y) screen.line(x1, y, x2, y, 12);
    screen.box(x1, y1, x2, y2, 13);
    screen.put(x1, y1, saved);
    EXPECT_EQ(screen.pixels(), original);
    // Redrawn from nothing, so that a failed restore does not spoil the next rectangle's
    // comparison.
    screen.clear();
    for (int i = 0; i < 16; ++i) screen.line(0, i, 639, 479 - i, i);
  }
}

TEST(ScreenNumbers, HaveASignPlaceInFrontAndABlankAfter) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{150, " 150 "}, {-3, "-3 "}, {0, " 0 "}, {2.5, " 2.5 "}, {240, " 240 "}, {-280, "-280 "}};
  for (const Case& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace fw
