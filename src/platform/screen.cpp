#include "platform/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/font.h"

namespace fw {

namespace {

bool onScreen(int x, int y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

// floor(value + 0.5), without a call to the library for each of the thousand points a step of the
// pendulum draws: truncation, one less below zero where it rounded up.
int roundToPixel(double value) {
  const double half = value + 0.5;
  const int truncated = static_cast<int>(half);
  return static_cast<double>(truncated) > half ? truncated - 1 : truncated;
}

struct UnitPoint {
  double cos;
  double sin;
};

// The cosine and sine of each of `samples` angles evenly round a circle. The pendulum draws its bob
// at a few dozen sizes over and over, and working these out afresh was most of what a step of the
// swing cost; the same sums give the same points. Kept for the sizes drawn most recently, a thread's
// own.
const std::vector<UnitPoint>& unitCircle(int samples) {
  static constexpr std::size_t kKeptSizes = 256;
  static constexpr int kLargestKept = 4096;
  thread_local std::unordered_map<int, std::vector<UnitPoint>> kept;
  thread_local std::vector<UnitPoint> unkept;
  std::vector<UnitPoint>* points = &unkept;
  if (samples <= kLargestKept) {
    if (kept.size() >= kKeptSizes && !kept.contains(samples)) kept.clear();
    auto [entry, added] = kept.try_emplace(samples);
    points = &entry->second;
    if (!added) return *points;
  }
  points->resize(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    const double angle = 2 * std::numbers::pi * i / samples;
    (*points)[static_cast<std::size_t>(i)] = {std::cos(angle), std::sin(angle)};
  }
  return *points;
}

}  // namespace

Screen::Screen() {
  clear();
}

void Screen::touchRows(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, kScreenHeight - 1);
  for (int y = first; y <= last; ++y) rowChanges_[static_cast<std::size_t>(y)] = changeCount_ + 1;
}

void Screen::clear() {
  pixels_.fill(kBackgroundColour);
  touchRows(0, kScreenHeight - 1);
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++changeCount_;
}

void Screen::setPoint(int x, int y, int colour) {
  if (!onScreen(x, y)) return;
  pixels_[y * kScreenWidth + x] = static_cast<std::uint8_t>(colour & 15);
  rowChanges_[static_cast<std::size_t>(y)] = ++changeCount_;
}

int Screen::point(int x, int y) const {
  if (!onScreen(x, y)) return 0;
  return pixels_[y * kScreenWidth + x];
}

void Screen::line(int x1, int y1, int x2, int y2, int colour) {
  // Bresenham: every pixel from the first end point to the second, both included.
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int stepX = x1 < x2 ? 1 : -1;
  const int stepY = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  int x = x1;
  int y = y1;
  for (;;) {
    setPoint(x, y, colour);
    if (x == x2 && y == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

void Screen::box(int x1, int y1, int x2, int y2, int colour) {
  line(x1, y1, x2, y1, colour);
  line(x2, y1, x2, y2, colour);
  line(x2, y2, x1, y2, colour);
  line(x1, y2, x1, y1, colour);
}

void Screen::circle(double centreX, double centreY, double radius, int colour) {
  if (radius <= 0) {
    setPoint(roundToPixel(centreX), roundToPixel(centreY), colour);
    return;
  }
  // Points around the circle at most a quarter pixel apart: two neighbours then never differ by
  // more than one pixel in x or y, so the outline is 8-connected and closed all the way round.
  const int samples = static_cast<int>(std::ceil(2 * std::numbers::pi * radius * 4)) + 8;
  // Neighbouring points mostly fall on the same pixel: it is set once.
  int lastX = 0;
  int lastY = 0;
  bool any = false;
  for (const UnitPoint& point : unitCircle(samples)) {
    const int x = roundToPixel(centreX + radius * point.cos);
    const int y = roundToPixel(centreY + radius * point.sin);
    if (any && x == lastX && y == lastY) continue;
    setPoint(x, y, colour);
    lastX = x;
    lastY = y;
    any = true;
  }
}

void Screen::paint(int x, int y, int colour) {
  colour &= 15;
  if (!onScreen(x, y) || point(x, y) == colour) return;
  // Scanline fill with an explicit stack: no recursion, whatever the size of the area. The stack is
  // kept from one fill to the next: the pendulum fills its bob twice a step.
  thread_local std::vector<std::pair<int, int>> pending;
  pending.assign(1, {x, y});
  const auto fillable = [&](int px, int py) { return onScreen(px, py) && point(px, py) != colour; };
  while (!pending.empty()) {
    auto [seedX, seedY] = pending.back();
    pending.pop_back();
    if (!fillable(seedX, seedY)) continue;
    int left = seedX;
    while (fillable(left - 1, seedY)) --left;
    int right = seedX;
    while (fillable(right + 1, seedY)) ++right;
    for (int px = left; px <= right; ++px)
      pixels_[seedY * kScreenWidth + px] = static_cast<std::uint8_t>(colour);
    touchRows(seedY, seedY);
    for (int neighbourY : {seedY - 1, seedY + 1}) {
      bool inRun = false;
      for (int px = left; px <= right; ++px) {
        const bool open = fillable(px, neighbourY);
        if (open && !inRun) pending.emplace_back(px, neighbourY);
        inRun = open;
      }
    }
  }
  ++changeCount_;
}

SavedImage Screen::save(int x1, int y1, int x2, int y2) const {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  SavedImage image;
  image.width = x2 - x1 + 1;
  image.height = y2 - y1 + 1;
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) image.pixels.push_back(static_cast<std::uint8_t>(point(x, y)));
  }
  return image;
}

void Screen::put(int x, int y, const SavedImage& image) {
  touchRows(y, y + image.height - 1);
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      if (onScreen(x + column, y + row)) {
        pixels_[(y + row) * kScreenWidth + x + column] = image.pixels[row * image.width + column];
      }
    }
  }
  ++changeCount_;
}

void Screen::locate(int row, int column) {
  cursorRow_ = row < 1 ? 1 : (row > kTextRows ? kTextRows : row);
  cursorColumn_ = column < 1 ? 1 : (column > kTextColumns ? kTextColumns : column);
}

void Screen::drawGlyph(int row, int column, std::uint8_t code) {
  const Glyph& glyph = screenFont()[code];
  const int left = (column - 1) * kCellWidth;
  const int top = (row - 1) * kCellHeight;
  touchRows(top, top + kCellHeight - 1);
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const bool set = (glyph[y] & (0x80 >> x)) != 0;
      pixels_[(top + y) * kScreenWidth + left + x] = set ? kTextColour : kBackgroundColour;
    }
  }
}

void Screen::print(std::string_view text) {
  for (char c : text) {
    drawGlyph(cursorRow_, cursorColumn_, static_cast<std::uint8_t>(c));
    if (++cursorColumn_ > kTextColumns) endLine();
  }
  ++changeCount_;
}

void Screen::printNumber(double value) {
  print(formatNumber(value));
}

void Screen::endLine() {
  cursorColumn_ = 1;
  if (cursorRow_ < kTextRows) ++cursorRow_;
}

std::string formatNumber(double value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.7g", std::fabs(value));
  std::string text = value < 0 ? "-" : " ";
  text += digits;
  text += ' ';
  return text;
}

}  // namespace fw
