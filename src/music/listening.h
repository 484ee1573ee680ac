#pragma once

#include <span>
#include <vector>

#include "platform/pitch_tracker.h"

namespace fw {

struct Program;

// The note nearest a frequency, on the neck's numbering (1 the open low E, 82.41 Hz; a number
// outside the instrument's reach lies off its neck), and how far the frequency is from it.
struct HeardNote {
  int note = 0;
  double cents = 0;  // from the note to the frequency: + sharp, - flat
};
HeardNote nearestNote(double frequencyHz);
// Equal temperament, A = 440 Hz, as the synthesiser sounds note n.
double noteFrequency(int note);

// What the program hears, tracked: each call of next() waits a little, or until a key is waiting,
// and hands on the tracker's readings of what came in meanwhile. Made when listening starts, so
// what was heard before is not heard now.
class Listening {
 public:
  // The wait of one call: readings come on the screen fifty times a second.
  static constexpr double kStepSeconds = 0.02;

  explicit Listening(Program& program);

  // False when there is no capture device: then next() only waits.
  bool hasInput() const { return hasInput_; }
  // Waits up to kStepSeconds (less when a key comes), serving the clock, and returns the readings
  // of what was heard meanwhile; valid until the next call.
  std::span<const PitchReading> next();

 private:
  Program& program_;
  PitchTracker tracker_;
  std::vector<float> heard_;
  std::vector<PitchReading> readings_;
  bool hasInput_ = false;
};

}  // namespace fw
