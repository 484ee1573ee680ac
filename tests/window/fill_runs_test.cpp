// The changed part of a picture as rectangles of one colour, for the X server to fill.

#include "fill_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace fw {

void PrintTo(const FillRect& r, std::ostream* out) {
  *out << "rows " << r.top << ".." << r.bottom << " columns " << r.left << ".." << r.right << " colour "
       << int{r.colour};
}

}  // namespace fw

namespace {

using fw::FillRect;
using fw::FillRuns;

// Rows of a picture as text, one character a pixel: a colour's digit, or '.' for a pixel that did not
// change (only at either end: the row's changed span lies between them). A row of only '.' is not changed and
// not added; a row starting with '!' has more runs than a row may have.
std::vector<FillRect> rectanglesOf(const std::vector<std::string>& rows) {
  FillRuns runs;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    std::string row = rows[static_cast<std::size_t>(y)];
    const bool busy = !row.empty() && row[0] == '!';
    if (busy) row = row.substr(1);
    const auto first = row.find_first_not_of('.');
    if (first == std::string::npos) continue;
    const auto end = row.find_last_not_of('.') + 1;
    std::vector<std::uint8_t> pixels;
    for (char c : row) pixels.push_back(c == '.' ? 0 : static_cast<std::uint8_t>(c - '0'));
    const bool taken =
        runs.addRow(y, pixels.data(), static_cast<int>(first), static_cast<int>(end), busy ? 0 : 99);
    EXPECT_EQ(taken, !busy) << "row " << y;
  }
  return runs.finish();
}

TEST(FillRuns, RunsOfTheSameColumnsAndColourGrowDownward) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    std::vector<FillRect> expected;  // top, bottom, left, right, colour
  };
  const std::vector<Case> cases{
      {"a bar", {".33.", ".33.", ".33."}, {{0, 3, 1, 3, 3}}},
      {"two colours side by side", {"1122", "1122"}, {{0, 2, 0, 2, 1}, {0, 2, 2, 4, 2}}},
      {"a slant: every row its own",
       {"3...", ".3..", "..3."},
       {{0, 1, 0, 1, 3}, {1, 2, 1, 2, 3}, {2, 3, 2, 3, 3}}},
      {"a run that widens starts anew", {".3.", "333"}, {{0, 1, 1, 2, 3}, {1, 2, 0, 3, 3}}},
      {"same columns, other colour", {"44", "55"}, {{0, 1, 0, 2, 4}, {1, 2, 0, 2, 5}}},
      {"an unchanged row between ends it", {"66", "..", "66"}, {{0, 1, 0, 2, 6}, {2, 3, 0, 2, 6}}},
      {"a row sent as pixels ends it", {"66", "!66", "66"}, {{0, 1, 0, 2, 6}, {2, 3, 0, 2, 6}}},
      {"runs that stop early beside one that goes on",
       {"102", "102", "..2"},
       {{0, 2, 0, 1, 1}, {0, 2, 1, 2, 0}, {0, 3, 2, 3, 2}}},
  };
  for (const Case& c : cases) {
    std::vector<FillRect> got = rectanglesOf(c.rows);
    const auto order = [](const FillRect& a, const FillRect& b) {
      return std::tie(a.top, a.left) < std::tie(b.top, b.left);
    };
    std::sort(got.begin(), got.end(), order);
    std::vector<FillRect> expected = c.expected;
    std::sort(expected.begin(), expected.end(), order);
    EXPECT_EQ(got, expected) << c.what;
  }
}

TEST(FillRuns, EachPictureStartsAfresh) {
  FillRuns runs;
  const std::uint8_t row[] = {7, 7};
  ASSERT_TRUE(runs.addRow(5, row, 0, 2, 4));
  EXPECT_EQ(runs.finish().size(), 1u);
  EXPECT_TRUE(runs.finish().empty());
  // The next picture's row 6 does not grow the last picture's row 5.
  ASSERT_TRUE(runs.addRow(6, row, 0, 2, 4));
  EXPECT_EQ(runs.finish(), (std::vector<FillRect>{{6, 7, 0, 2, 7}}));
}

}  // namespace
