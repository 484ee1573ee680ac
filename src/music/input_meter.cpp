/*
 * Draws the input's level on a strip of the screen, and prints the notice for a missing device or
 * for silence. Levels in dB become pixel columns, and the meter keeps the columns last drawn, so
 * that show paints only when a column, the clipping state or the number's text differs. redraw
 * empties the strip and resets that memory with it, which is also how the constructor starts.
 * NoticeField likewise remembers its notice and prints it in a field of fixed width.
 */
#include "music/input_meter.h"

#include <algorithm>
#include <cmath>

#include "music/listening.h"
#include "platform/palette.h"
#include "shell/program.h"

namespace fw {

namespace {

// A peak this near full scale is clipping, or about to.
constexpr double kClippingDb = -1;
constexpr std::string_view kLabel = "Input";
constexpr std::size_t kLevelWidth = 7;  // "-80 dB" and a cell to spare

// Where a level lies in the bar: from its left inner edge (the lowest level and below) to its right.
int barX(double db) {
  const double shown = std::clamp(db, InputMeter::kLowestDb, 0.0);
  // At two pixels a dB, -80 gives 353, -40 gives 353 + 80 - 1 = 432 and 0 gives 512, which the
  // subtracted pixel keeps inside the frame. A level just above -80 can come out at 352, on the
  // frame itself; drawBar treats that as empty.
  return InputMeter::kBarLeft + 1 +
         static_cast<int>(std::lround((shown - InputMeter::kLowestDb) * InputMeter::kPixelsPerDb)) -
         (shown > InputMeter::kLowestDb ? 1 : 0);
}

std::string levelText(double db) {
  if (db <= InputMeter::kLowestDb) return "";
  std::string text = std::to_string(std::lround(db)) + " dB";
  text.resize(kLevelWidth, ' ');
  return text;
}

}  // namespace

InputNotice inputNotice(const Listening& listening) {
  if (!listening.hasInput()) return InputNotice::noDevice;
  if (listening.nothingHeard()) return InputNotice::nothingHeard;
  return InputNotice::none;
}

std::string_view noticeText(InputNotice notice) {
  switch (notice) {
    case InputNotice::nothingHeard:
      return "No sound heard";
    case InputNotice::noDevice:
      return "No input device";
    case InputNotice::none:
      break;
  }
  return "";
}

InputMeter::InputMeter(Program& program) : program_(program) {
  redraw();
}

InputMeter::~InputMeter() {
  Screen& screen = program_.screen;
  screen.printAt(kRow, kLabelColumn, std::string(kLabel.size(), ' '));
  screen.printAt(kRow, kLevelColumn, std::string(kLevelWidth, ' '));
  for (int y = kBarTop; y <= kBarBottom; ++y) screen.line(kBarLeft, y, kBarRight, y, colour::black);
}

void InputMeter::redraw() {
  Screen& screen = program_.screen;
  screen.printAt(kRow, kLabelColumn, kLabel);
  screen.box(kBarLeft, kBarTop, kBarRight, kBarBottom, colour::cyan);
  const int lowest = kBarLeft + 1;
  drawBar(lowest, lowest, lowest, false);
  levelText_ = "";
  screen.printAt(kRow, kLevelColumn, std::string(kLevelWidth, ' '));
  // These must match the empty bar just drawn, or show could take a level for one already on the
  // screen and skip it.
  levelX_ = peakX_ = floorX_ = lowest;
  clipping_ = false;
}

void InputMeter::show(const Listening& listening) {
  const int levelX = barX(listening.levelDb());
  const int peakX = barX(listening.peakDb());
  const int floorX = barX(listening.noiseFloorDb());
  const bool clipping = listening.peakDb() >= kClippingDb;
  // Clipping is compared by itself because the peak can cross the limit within one pixel: -1.2 and
  // -1 dB both land on 510, yet the line changes colour.
  if (levelX != levelX_ || peakX != peakX_ || floorX != floorX_ || clipping != clipping_) {
    drawBar(levelX, peakX, floorX, clipping);
    levelX_ = levelX;
    peakX_ = peakX;
    floorX_ = floorX;
    clipping_ = clipping;
  }
  const std::string text = levelText(listening.levelDb());
  if (text != levelText_) {
    std::string field = text;
    field.resize(kLevelWidth, ' ');
    program_.screen.printAt(kRow, kLevelColumn, field);
    levelText_ = text;
  }
}

void InputMeter::drawBar(int levelX, int peakX, int floorX, bool clipping) {
  Screen& screen = program_.screen;
  const int top = kBarTop + 1, bottom = kBarBottom - 1;
  const int left = kBarLeft + 1, right = kBarRight - 1;
  // The level fills from the left; at the lowest level and below the bar is empty.
  for (int y = top; y <= bottom; ++y) {
    if (levelX > left) screen.line(left, y, levelX, y, colour::lightGreen);
    if (levelX < right) screen.line(std::max(left, levelX + 1), y, right, y, colour::black);
  }
  // Drawn after the fill, which wipes the old lines; the peak comes last and so covers the floor
  // where they share a column.
  if (floorX > left) screen.line(floorX, top, floorX, bottom, colour::white);
  if (peakX > left) screen.line(peakX, top, peakX, bottom, clipping ? colour::lightRed : colour::yellow);
}

bool NoticeField::show(Program& program, InputNotice notice) {
  if (notice == shown_) return false;
  shown_ = notice;
  redraw(program);
  return true;
}

void NoticeField::redraw(Program& program) {
  const std::string_view text = noticeText(shown_);
  // The min keeps the unsigned subtraction from wrapping when the text is wider than the field.
  // Centred, 14 letters in 17 cells leave 3, so one blank goes in front.
  std::size_t indent = indent_ == kCentred ? (width_ - std::min(width_, text.size())) / 2
                                           : static_cast<std::size_t>(std::max(0, indent_));
  if (text.empty()) indent = 0;
  std::string field(indent, ' ');
  field += text;
  field.resize(width_, ' ');
  program.screen.printAt(place_.row, place_.column, field);
}

}  // namespace fw
