#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "shell/screen_layout.h"

namespace fw {

struct Program;
class Listening;

// What a listening screen says when it hears nothing to read.
enum class InputNotice { none, nothingHeard, noDevice };
InputNotice inputNotice(const Listening& listening);
// "No sound heard", "No input device", or nothing.
std::string_view noticeText(InputNotice notice);

// The input's level while a screen listens: a bar under the staff's box, right of the neck, where
// no screen draws. It shows the RMS of what the last step heard in green, its peak as a yellow line
// (red near full scale) and the noise floor the tracker's gate follows as a white one, from -80 to
// 0 dB of full scale, and the RMS as a number beside it. Made when listening starts; the strip is
// blank again when it goes.
class InputMeter {
 public:
  static constexpr int kRow = 28;
  static constexpr int kLabelColumn = 39;
  static constexpr int kLevelColumn = 66;
  static constexpr int kBarLeft = 352, kBarTop = 434, kBarRight = 513, kBarBottom = 445;
  static constexpr double kLowestDb = -80;
  static constexpr double kPixelsPerDb = 2;

  explicit InputMeter(Program& program);
  ~InputMeter();
  InputMeter(const InputMeter&) = delete;
  InputMeter& operator=(const InputMeter&) = delete;

  // Brings the bar up to what the listening heard in its last step; drawn only where it changed.
  void show(const Listening& listening);
  // Draws the whole strip again, on a screen drawn afresh beneath it.
  void redraw();

 private:
  void drawBar(int levelX, int peakX, int floorX, bool clipping);

  Program& program_;
  int levelX_ = -1, peakX_ = -1, floorX_ = -1;
  bool clipping_ = false;
  std::string levelText_;
};

// A listening screen's notice, printed at its place in a field of its own width (centred there,
// or after `indent` blanks), and taken off again when the notice goes: the screen then draws what
// belongs there.
class NoticeField {
 public:
  static constexpr int kCentred = -1;
  NoticeField(TextPlace place, std::size_t width, int indent)
      : place_(place), width_(width), indent_(indent) {}
  // True when what the field shows changed (to a notice, or back to blanks).
  bool show(Program& program, InputNotice notice);
  InputNotice shown() const { return shown_; }
  // Prints the notice shown again (after the screen was drawn over).
  void redraw(Program& program);

 private:
  TextPlace place_;
  std::size_t width_;
  int indent_;
  InputNotice shown_ = InputNotice::none;
};

}  // namespace fw
