#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kTextRows = 30;
constexpr int kTextColumns = 80;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kTextColour = 15;
constexpr int kBackgroundColour = 0;

// A rectangle of pixels copied off the screen, to be put back unchanged.
struct SavedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row, colour indices

  bool empty() const { return pixels.empty(); }
};

// The 640 x 480, 16-colour picture and its text cursor. Every drawing call clips at the edges,
// so shapes may run off the screen.
class Screen {
 public:
  using Pixels = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

  Screen();

  // All pixels to colour 0 and the text cursor home to row 1, column 1.
  void clear();

  void setPoint(int x, int y, int colour);
  // Colour at (x, y); 0 outside the screen.
  int point(int x, int y) const;
  // Both end points included.
  void line(int x1, int y1, int x2, int y2, int colour);
  // Outline only.
  void box(int x1, int y1, int x2, int y2, int colour);
  // An outline that is 8-connected all round, so a 4-connected fill from inside cannot leak.
  void circle(double centreX, double centreY, double radius, int colour);
  // 4-connected flood fill with colour c through every pixel that is not already c.
  void paint(int x, int y, int colour);

  // Copies (x1, y1)-(x2, y2), corners included; off-screen pixels read as 0.
  SavedImage save(int x1, int y1, int x2, int y2) const;
  // Puts a saved image back with its top-left corner at (x, y), pixel for pixel.
  void put(int x, int y, const SavedImage& image);

  // Text cursor, rows 1..30 and columns 1..80.
  void locate(int row, int column);
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  // Prints bytes of the PC character set at the cursor, colour 15 on 0, each cell written whole.
  // Past column 80 the text goes on at column 1 of the next row; row 30 is the last row.
  void print(std::string_view text);
  // locate, then print.
  void printAt(int row, int column, std::string_view text) {
    locate(row, column);
    print(text);
  }
  // A number in the program's format: a blank or minus sign in front, one blank after.
  void printNumber(double value);
  // Cursor to column 1 of the next row.
  void endLine();

  const Pixels& pixels() const { return pixels_; }
  // Grows with every change of the picture, so a host can tell when to show it again.
  std::uint64_t changeCount() const { return changeCount_; }
  // The change count of the last change that drew in pixel row y (0 <= y < 480), so that a host
  // showing the picture of change c need look again only at the rows changed after c.
  std::uint64_t rowChangeCount(int y) const { return rowChanges_[static_cast<std::size_t>(y)]; }

 private:
  void drawGlyph(int row, int column, std::uint8_t code);
  // Rows first..last (clipped) are drawn in by the change under way, the one that makes the
  // change count one more when it ends.
  void touchRows(int first, int last);

  Pixels pixels_{};
  std::array<std::uint64_t, kScreenHeight> rowChanges_{};
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  std::uint64_t changeCount_ = 0;
};

// " 150 ", "-3 ", " 2.5 ": the one number format of every screen.
std::string formatNumber(double value);

}  // namespace fw
