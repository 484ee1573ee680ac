#pragma once

#include <cstddef>
#include <deque>
#include <span>

namespace fw {

// The round trip of the sound: from a sound placed on the sample timeline to the input hearing
// it, the time a sound card, its buffers and the air between speaker and microphone take. A pluck
// played to a beat the player hears is heard that much after the beat was placed, so listening
// takes it off before it grades a note.

// When the input heard its samples, on the sound clock. Each look at the input hands over the
// samples that came in since the one before, the newest of them heard at the latest when the look
// was taken; a device hands them over in blocks, some time after they came in, so the look taken
// soonest after a block tells their times best: of the looks kept, the earliest that any of them
// allows is taken, on the monotonic clock. The sound clock wavers about the monotonic one by a
// device buffer from one look to the next, either way, so it is taken at the middle of how far
// ahead of the monotonic clock it stood at the looks kept. Only the last looks are kept, as the
// input's and the sound's devices drift from the monotonic clock over minutes.
class HeardTimes {
 public:
  // Two seconds of looks taken 25 times a second.
  static constexpr std::size_t kLooksKept = 50;

  explicit HeardTimes(int rateHz, std::size_t looksKept = kLooksKept)
      : rateHz_(rateHz), looksKept_(looksKept) {}

  // A look at the clocks' times, after which `heardSamples` had been handed over in all. A look
  // that brought nothing new says nothing about when samples came: a capture that has just started
  // may not have taken any yet.
  void look(double monotonicSeconds, double soundSeconds, std::size_t heardSamples);
  bool known() const { return !looks_.empty(); }
  // The sound clock's time at which the input heard the moment `sampleSeconds` into its samples.
  double soundSecondsOf(double sampleSeconds) const;

 private:
  struct Look {
    double firstSampleSeconds;  // on the monotonic clock, at the latest
    double soundAheadSeconds;   // the sound clock less the monotonic clock
  };
  int rateHz_;
  std::size_t looksKept_;
  std::size_t lastCount_ = 0;
  std::deque<Look> looks_;
};

// What the input made of the clicks the program played to measure the round trip.
struct RoundTripFinding {
  enum class Verdict {
    measured,  // enough clicks heard, agreeing: `seconds` is their median (perhaps below 0)
    notHeard,  // too few clicks stood clear of the noise
    uneven,    // heard, but at times too far apart to make one round trip of
  };
  Verdict verdict = Verdict::notHeard;
  double seconds = 0;
  int clicksHeard = 0;
};

// The search for clicks in what the input heard. Each click is looked for from kEarliestSeconds
// before the moment it was placed up to kLongestSeconds after it, so clicks are placed further
// apart than the two together; and the input is heard from a little before the first click's
// search, so that the noise it hears without them is known.
struct RoundTripSearch {
  // Longer round trips than this are left to the devices that have them: a player cannot keep time
  // to a beat a third of a second late.
  static constexpr double kLongestSeconds = 0.35;
  // A round trip may come out below nothing: a sound clock that follows what the sound server says
  // is heard runs up to a device buffer behind the sound, so that a sound wired straight back is
  // heard before the clock reaches it.
  static constexpr double kEarliestSeconds = 0.1;
  // A click stands clear when its peak is this far above the noise's RMS (about 22 dB) and above an
  // absolute floor of about -50 dBFS, where nothing else is heard either.
  static constexpr double kLeastPeakOverNoise = 12;
  static constexpr double kLeastPeak = 0.003;
  // A click arrives where the input first rises to this part of its peak, and above the noise's
  // peaks: low on its rise, so that the time does not depend on how fast it rises.
  static constexpr double kArrivalPartOfPeak = 0.1;
  static constexpr double kArrivalOverNoise = 5;
  // Clicks heard, and agreeing within kAgreeSeconds of their median, that a round trip takes.
  static constexpr int kLeastClicks = 4;
  static constexpr double kAgreeSeconds = 0.003;
};

// Finds the round trip from the clicks placed at clickSeconds (on the time scale of the samples:
// seconds from the first of them, oldest first) in the samples heard at rateHz meanwhile.
RoundTripFinding findRoundTrip(std::span<const double> clickSeconds, std::span<const float> heard,
                               int rateHz);

}  // namespace fw
