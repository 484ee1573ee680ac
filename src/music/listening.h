#pragma once

#include <span>
#include <vector>

#include "platform/onset_detector.h"
#include "platform/pitch.h"
#include "platform/pitch_tracker.h"
#include "shell/instruments.h"

namespace fw {

struct Program;

// The note nearest a frequency, on the neck's numbering (1 the open low E, 82.41 Hz; a number
// outside the instrument's reach lies off its neck), and how far the frequency is from it in cents.
using HeardNote = pitch::Nearest;
HeardNote nearestNote(double frequencyHz);
// Equal temperament from A4, as the synthesiser sounds note n.
double noteFrequency(int note);
// The lowest pitch listening hears on an instrument: the tracker's floor, or a little under the
// instrument's lowest note where that lies lower (a seven-string's B1, drop C's C2). The floor is
// no lower than it need be: the lower it lies, the more chance a quiet note's window has of a
// longer period that fits it by chance.
double lowestHeardHz(const Instrument& instrument);

// What the program hears, tracked: each call of next() waits a little, or until a key is waiting,
// and hands on the tracker's readings of what came in meanwhile. Made when listening starts, so
// what was heard before is not heard now.
class Listening {
 public:
  // The wait of one call: readings come on the screen 25 times a second, steady enough for a
  // needle to follow. Each wake-up costs the tracker's tables coming back into the cache and a
  // look at the window's events, and fifty a second cost a noticeable part of a core.
  static constexpr double kStepSeconds = 0.04;

  explicit Listening(Program& program);

  // False when there is no capture device: then next() only waits.
  bool hasInput() const { return hasInput_; }
  // The capture device went away during the last next() (removed, its sound server gone): the
  // screen says "No sound input" from then on; the next listening opens the device again.
  bool lostInput() const { return lostInput_; }
  // The note's frequency the player is asked for, 0 for none: the tracker then takes that octave on
  // less evidence, never a pitch it does not hear (PitchTracker::expect).
  void expect(double frequencyHz) { tracker_.expect(frequencyHz); }
  // Waits up to kStepSeconds (less when a key comes), serving the clock, and returns the readings
  // of what was heard meanwhile; valid until the next call.
  std::span<const PitchReading> next();
  // The plucks heard in what the last next() handed on, in the readings' seconds, oldest first.
  // They come from the onset detector, which finds a pluck while the last string still rings,
  // where the tracker's own onset marks on the readings may miss it.
  std::span<const double> onsets() const { return onsets_; }

 private:
  Program& program_;
  PitchTracker tracker_;
  OnsetDetector onsetDetector_;
  std::vector<double> onsets_;
  std::vector<float> heard_;
  std::vector<PitchReading> readings_;
  bool hasInput_ = false;
  bool lostInput_ = false;
};

}  // namespace fw
