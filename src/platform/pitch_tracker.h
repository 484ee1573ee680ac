#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/host.h"

namespace fw {

// One reading of the tracker, made every hop from the window of samples that ends there.
struct PitchReading {
  double seconds = 0;      // the time of the window's newest sample, from the first sample fed
  double frequencyHz = 0;  // 0 when there is no pitch: silence, or no period clear enough
  double clarity = 0;      // how periodic the window is, 0..1 (the height of the chosen peak)
  double levelDb = -120;   // the window's RMS level in dB of full scale
  bool onset = false;      // a note began in this hop
};

// The pitch and onset tracker: samples in, readings out. Pure code, no clock of its own: time is
// counted in samples fed.
//
// Before anything else, mains hum is taken out: the mean of the signal over each period of 50 Hz
// and of 60 Hz, learnt over a second or so, is hum (and its harmonics) and nothing else, since a
// string's partials do not hold their phase against the mains for that long; the means subtracted
// leave a note 1.7 Hz from the hum (a seven-string's B1 by 60 Hz) whole.
//
// Pitch is found by McLeod's normalised square difference (the autocorrelation of the window over
// the energy of the two parts it compares, taken through an FFT), whose first peak within a fraction
// of the highest one is the period. That first peak can be the octave above when the fundamental
// is weak (a low steel string's is 25 dB under its second partial): a peak at twice or three times
// its lag clearly higher than it says the odd partials are there and the period is the longer
// one; where the caller expects that longer period, higher at all is enough. The period is then measured
// again on the signal through a low-pass filter at twice the last pitch, so that the lower partials set it
// and a stiff string's upper partials, which run sharp, do not pull it; a parabola through three points gives
// the lag between samples.
//
// After a pluck that an onset detector tells of (pluck()), the notes that may still ring are taken
// out of the window by combs, so that the new note is read while the old ones sound on.
//
// A window quieter than the gate gives no pitch, so silence never reads as a note: the gate
// follows the quietest level heard lately (the room's noise, what hum is left) a few dB over it,
// and is never lower than a fixed floor.
//
class PitchTracker {
 public:
  struct Setup {
    int sampleRateHz = kInputRateHz;
    int windowFrames = 2048;          // reaches E2 with room; a power of two
    int hopFrames = 256;              // a reading every 5.8 ms
    double gateDb = -65;              // quieter windows give no pitch, whatever the noise floor
    double gateOverFloorDb = 8;       // nor windows less than this over the noise floor
    double floorRiseDbPerSecond = 2;  // how fast the floor may rise (it falls at once)
    double humSeconds = 0.1;          // the time the hum's means are learnt over, between notes
    double lowestHz =
        70;  // below the low E of a drop-D tuning; listening sets it lower where the instrument reaches lower
    double highestHz = 1500;        // above the twelfth fret of the high E string
    double peakFraction = 0.9;      // the first peak at least this fraction of the highest wins
    double leastClarity = 0.8;      // a window less periodic than this gives no pitch
    double onsetRatio = 4;          // a hop's HF energy over the mean of the hops before it (6 dB)
    double onsetGapSeconds = 0.05;  // the least time between two onsets
  };

  PitchTracker() : PitchTracker(Setup{}) {}
  explicit PitchTracker(Setup setup);

  // Appends a reading for every hop that the samples complete. Any float may come in: each is
  // made trackable (trackableSample) first.
  void feed(std::span<const float> samples, std::vector<PitchReading>& readings);
  // Forgets everything fed; time starts again from 0.
  void reset();
  // The pitch the caller listens for (the note a player is asked for), 0 for none: a longer period
  // near it is taken on less evidence of its odd partials, though never unless the window holds it
  // better than the shorter one, so that it gives no pitch the window does not hold.
  void expect(double hz) { expectedHz_ = hz; }
  // A pluck at `seconds` (from the first sample fed), found by an onset detector; it may come before
  // the samples that hold it are fed, or a little after. The note that rang until then (the pitch
  // read most just before it) may ring on under the new one for a while, and the notes before it
  // too, and together they show no clear period. Till the window alone reads a new note clearly,
  // what came since the pluck is also read through combs, x[n] - x[n - P] over the period P of
  // each note ringing, which take out that note and every harmonic of it and leave the new
  // note's period whole. That reading stands where the window gives none, or a ringing note's;
  // never one at a ringing note's pitch or a harmonic of it, so that a string plucked again, or a
  // pluck that brings no new note, reads as it did.
  void pluck(double seconds);

  const Setup& setup() const { return setup_; }
  // The noise floor the gate follows, in dB of full scale (-120 before anything is heard).
  double noiseFloorDb() const { return floorDb_; }

 private:
  PitchReading analyse();
  // From `length` samples (the newest of the window, or of the window through the combs: `combed`),
  // none from samples quieter than gateDb.
  PitchReading analyse(const float* samples, std::size_t length, double gateDb, bool combed);
  bool onsetInHop(std::span<const float> hop);
  // A note that rang at a pluck, and the pluck.
  struct Ringing {
    double hz;
    std::int64_t sinceFrame;
  };
  // The window since the last pluck through the combs of notes ringing: a reading of the new one.
  PitchReading analyseUnderRinging(std::span<const Ringing> ringing);
  // Whether a pitch lies at one of the ringing notes or a low harmonic of one (the `lowest`-th to the
  // `highest`-th; the first is the note itself).
  static bool ringingHarmonic(std::span<const Ringing> ringing, double hz, int lowest = 1, int highest = 4);
  // Whether a pitch has one of the ringing notes as a low harmonic.
  static bool ringingSubharmonic(std::span<const Ringing> ringing, double hz);
  // The pluck waiting to be reached, and the one reached: the pitch read just before it is the note
  // that rings on.
  void reachPluck();
  // The spectrum of a real signal of fftSize_ samples, through a complex FFT of half that size:
  // bins 0..`bins` (at most fftSize_/2) into real_/imag_.
  void realSpectrum(const std::vector<float>& signal, std::size_t bins);
  // The complex FFT of zReal_/zImag_ in place, their data already in bit-reversed order.
  void halfTransform();

  // Takes a sample's hum out and runs it through the low-pass filter: both windows' next sample.
  void takeSample(float sample, float& clean, float& low);
  // Whether a reading says the hop held nothing but hum, or noise.
  bool heardOnlyHum(const PitchReading& reading) const;
  // The hum's means learn from a hop of raw samples, the first of them fed as frame firstFrame.
  void teachHum(std::span<const float> hop, std::int64_t firstFrame);
  // Sets the low-pass filter's corner, where it moves far enough to matter.
  void setLowPass(double cornerHz);
  // The normalised square difference of the low-passed window's newest `length` samples at a lag.
  double lowDifference(std::size_t length, std::size_t lag) const;

  Setup setup_;
  double expectedHz_ = 0;
  std::int64_t pendingPluckFrame_ = -1;
  std::int64_t pluckFrame_ = -1000000000;
  std::vector<Ringing> ringing_;  // the notes that may still ring, oldest first
  struct Voiced {
    std::int64_t frame;
    double hz;
  };
  std::vector<Voiced> voiced_;  // the last hops' pitches read, oldest first
  std::vector<float> combed_;
  // The last analysis took a longer period than the first clear peak's: a weak fundamental, or, while
  // notes ring, the partials of an old note lining up with the new one's.
  bool longerTaken_ = false;
  int clearHops_ = 0;             // hops in a row the window alone read a note none ringing explains
  bool combsRest_ = false;        // till the next pluck
  bool ringingNow_ = false;       // notes may ring on under the one being read, and the combs are at work
  int combHops_ = 0;              // hops the combs were wanted in since the pluck
  PitchReading underRinging_;     // what they read last
  std::vector<float> window_;     // the newest windowFrames samples, hum taken out, oldest first
  std::vector<float> lowWindow_;  // the same through the low-pass filter
  // The hum: the mean of the signal over each period of the mains, one for 50 and one for 60 Hz.
  struct HumMean {
    std::vector<double> mean;
    std::size_t at = 0;
    double rate = 0;  // how much of the mean each period's sample moves
  };
  HumMean hum50_, hum60_;
  // Two second-order sections of a fourth-order Butterworth low-pass, transposed direct form II.
  struct Section {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
  };
  Section lowPass_[2];
  double lowPassHz_ = 0;
  std::int64_t lowPassSetFrame_ = 0;  // when the corner last moved
  int unvoicedHops_ = 0;
  // The hops the hum's means may learn from, raw, the newest kept where heardHops_ points.
  std::vector<float> rawHops_;
  std::size_t heardHops_ = 0;
  int quietHops_ = 0;          // hops in a row heard as hum alone, less a wait after an onset
  double floorDb_ = -120;      // the noise floor: the quietest window lately
  std::size_t filledHop_ = 0;  // samples of the current hop fed so far
  std::int64_t framesFed_ = 0;
  float lastSample_ = 0;
  std::vector<double> hopEnergies_;  // high-frequency energy of the last hops, oldest first
  std::int64_t lastOnsetFrame_ = -1000000000;

  // FFT of twice the window, so the autocorrelation does not wrap round. The complex transform of
  // half that size keeps real and imaginary parts apart, and each stage's turns in a row of their
  // own, so that its inner loop runs over neighbouring numbers.
  std::size_t fftSize_ = 0;
  std::vector<float> stageTurnsReal_, stageTurnsImag_;  // stage of half h from h - 1
  std::vector<float> splitTurnsReal_, splitTurnsImag_;  // e^(-2 pi i k / fftSize_)
  std::vector<std::uint32_t> bitReversed_;
  std::vector<float> zReal_, zImag_;  // the half-size transform's data
  std::vector<float> real_, imag_;    // the spectrum, bins 0..fftSize_/2
  std::vector<float> padded_;         // the window, then zeros; later the power spectrum, mirrored
  std::vector<float> centred_;        // the samples analysed, less their mean
  std::vector<float> nsdf_;
};

// The loudest sample the tracker takes, in either direction: full scale is 1, and a hot input or
// feeds that add up go somewhat past it, but a sample far beyond it (a broken source's 1e17, or an
// infinity) is held here and a NaN taken as silence, before anything is summed. Every host's
// samples come in through feed(), so each is covered.
inline constexpr float kLoudestTrackedSample = 4.0f;
float trackableSample(float sample);

// Cents from a reference frequency to a frequency: 1200 log2(f / reference).
double centsBetween(double referenceHz, double frequencyHz);

}  // namespace fw
