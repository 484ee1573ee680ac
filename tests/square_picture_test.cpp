/*
 * Checks scaledSquare, which resizes a square of the screen by picking single pixels. Both tests
 * draw on the same patterned screen: one rebuilds the expected pixels from the pattern's formula,
 * the other expects an empty result for bad input.
 */
#include "square_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace fw {
namespace {

// A screen on which neighbouring pixels differ, so a sample taken one pixel off shows.
std::uint8_t colourAt(int x, int y) {
  // The steps 3 and 5 are odd, so along a row or column a colour recurs only after 16 pixels.
  return static_cast<std::uint8_t>((3 * x + 5 * y) % 16);
}

std::unique_ptr<Screen::Pixels> patternedScreen() {
  auto screen = std::make_unique<Screen::Pixels>();
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x)
      (*screen)[static_cast<std::size_t>(y) * kScreenWidth + x] = colourAt(x, y);
  }
  return screen;
}

// Halving a side of 4 puts the centres at 0.5 * 2 = 1 and 1.5 * 2 = 3, hence offsets 1 and 3.
TEST(ScaledSquare, TakesThePixelUnderEachCentre) {
  struct Case {
    const char* what;
    ScreenSquare square;
    int size;
    // The screen pixel each row and column of the result comes from, as offsets into the square.
    std::vector<int> offsets;
  } cases[] = {
      {"same size", {5, 7, 3}, 3, {0, 1, 2}},
      {"twice the size: each pixel doubled", {0, 0, 2}, 4, {0, 0, 1, 1}},
      {"half the size: the second of each pair", {10, 20, 4}, 2, {1, 3}},
      {"two thirds: the first and the last", {100, 50, 3}, 2, {0, 2}},
      {"at the bottom right corner", {637, 477, 3}, 3, {0, 1, 2}},
  };
  const auto screen = patternedScreen();
  for (const Case& c : cases) {
    std::vector<std::uint8_t> expected;
    // Rows go outermost because the result is compared as one row-by-row list.
    for (int row : c.offsets) {
      for (int column : c.offsets) expected.push_back(colourAt(c.square.x + column, c.square.y + row));
    }
    EXPECT_EQ(scaledSquare(*screen, c.square, c.size), expected) << c.what;
  }
}

// A side of 3 from 638 ends at 641, one past the edge that 637 just reaches.
TEST(ScaledSquare, RefusesASquareOffTheScreenOrNoSize) {
  struct Case {
    ScreenSquare square;
    int size;
  } cases[] = {
      {{638, 0, 3}, 4}, {{0, 478, 3}, 4}, {{-1, 0, 3}, 4}, {{0, -1, 3}, 4}, {{0, 0, 0}, 4}, {{0, 0, 3}, 0},
  };
  const auto screen = patternedScreen();
  for (const Case& c : cases) {
    EXPECT_TRUE(scaledSquare(*screen, c.square, c.size).empty())
        << c.square.x << " " << c.square.y << " " << c.square.side << " to " << c.size;
  }
}

}  // namespace
}  // namespace fw
