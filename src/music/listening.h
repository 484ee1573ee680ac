#pragma once

#include <span>
#include <vector>

#include "platform/onset_detector.h"
#include "platform/pitch.h"
#include "platform/pitch_tracker.h"
#include "platform/round_trip.h"
#include "shell/instruments.h"

namespace fw {

struct Program;

// The note nearest a frequency, on the neck's numbering (1 the open low E, 82.41 Hz from the
// standard A4; a number outside the instrument's reach lies off its neck), and how far the
// frequency is from it in cents, the notes tuned from the given A4.
using HeardNote = pitch::Nearest;
HeardNote nearestNote(double frequencyHz, double a4Hz = pitch::kStandardA4Hz);
// Equal temperament from A4, as the synthesiser sounds note n.
double noteFrequency(int note, double a4Hz = pitch::kStandardA4Hz);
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

  // False when there is no capture device: then next() only waits. It turns false when the device
  // goes away (removed, its sound server gone) and stays so, the screen saying "No input device"
  // from then on; the next listening opens the device again.
  bool hasInput() const { return hasInput_; }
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
  // The samples themselves that the last next() handed on, for a check of its own (a strummed
  // chord's); silence where the program's own sound played.
  std::span<const float> samples() const { return heard_; }
  // When the moment `readingSeconds` of the readings (or onsets) was played, on the sound clock:
  // when the input heard it, less the sound's round trip that the latency calibration measured.
  // A pluck played to a beat the player hears is heard that round trip after the beat was placed,
  // so this is the time of the beat it was played on.
  double playedSeconds(double readingSeconds) const;

  // The input level over what the last next() handed on, in dB of full scale (-120 for nothing or
  // digital silence): its RMS and its peak; and the noise floor the tracker's gate follows.
  double levelDb() const { return levelDb_; }
  double peakDb() const { return peakDb_; }
  double noiseFloorDb() const { return tracker_.noiseFloorDb(); }
  // Nothing louder than the tracker's gate has come in for kNothingHeardSeconds of the host's clock
  // (a device that hands over no samples at all counts as silent too), or since listening started;
  // the time the input is silenced for our own sound placed ahead does not count.
  static constexpr double kNothingHeardSeconds = 0.7;
  bool nothingHeard() const;

 private:
  Program& program_;
  PitchTracker tracker_;
  OnsetDetector onsetDetector_;
  std::vector<double> onsets_;
  std::vector<float> heard_;
  std::vector<PitchReading> readings_;
  HeardTimes heardTimes_{kInputRateHz};
  std::size_t heardSamples_ = 0;  // handed to the tracker so far
  bool hasInput_ = false;
  double levelDb_ = kSilentDb;
  double peakDb_ = kSilentDb;
  double lastSoundSeconds_ = 0;  // host's clock: when a block last came over the gate
  double nowSeconds_ = 0;        // host's clock at the last next()
  static constexpr double kSilentDb = -120;
  void measureLevel();
};

}  // namespace fw
