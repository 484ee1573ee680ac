#pragma once

#include <cstdint>
#include <vector>

namespace fw {

// A rectangle of the picture in one colour: rows top..bottom - 1, columns left..right - 1.
struct FillRect {
  int top = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  std::uint8_t colour = 0;
  bool operator==(const FillRect&) const = default;
};

// The changed part of a picture as rectangles of one colour each, for a display that fills
// rectangles itself: a pendulum's step changes a short span in each of 60 rows, a few runs of
// black and cyan, which as fills take a few hundred bytes where the scaled pixels take ten
// kilobytes and more, and the display scales them for nothing.
//
// Rows come top to bottom; a run of a row that matches one of the row above (same columns, same
// colour) makes that rectangle a row taller.
class FillRuns {
 public:
  // Takes the columns first..end - 1 of picture row y (`row` is the whole row) as runs, unless they
  // hold more than maxRuns: then nothing is taken and the caller sends the row as pixels. Rows not
  // taken, changed or not, end the rectangles above them.
  bool addRow(int y, const std::uint8_t* row, int first, int end, int maxRuns);
  // Every rectangle taken since the last finish.
  const std::vector<FillRect>& finish();

 private:
  void closeOpen();

  int lastRow_ = -2;
  std::vector<FillRect> open_;  // the rectangles that reach the last row taken, left to right
  std::vector<FillRect> next_;
  std::vector<FillRect> done_;
  bool finished_ = false;
};

}  // namespace fw
