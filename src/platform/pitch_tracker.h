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
// Pitch is found by McLeod's normalised square difference (the autocorrelation of the window over
// the energy of the two parts it compares, taken through an FFT), whose first peak within a fraction
// of the highest one is the period; that "first peak near the top" choice is what keeps a weak
// fundamental or a loud second harmonic from reading an octave off. The peak is refined by a
// parabola through three points. A window quieter than the gate gives no pitch, so silence or hum
// never reads as a note.
//
// An onset is a jump of the high-frequency energy of one hop (the energy of the signal's first
// difference, which a pluck's attack fills and a ringing string does not) over the hops before it.
class PitchTracker {
 public:
  struct Setup {
    int sampleRateHz = kInputRateHz;
    int windowFrames = 2048;        // reaches E2 with room; a power of two
    int hopFrames = 256;            // a reading every 5.8 ms
    double gateDb = -50;            // quieter windows give no pitch
    double lowestHz = 70;           // below the low E of a drop-D tuning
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

  const Setup& setup() const { return setup_; }

 private:
  PitchReading analyse();
  // From the newest `length` samples of the window.
  PitchReading analyse(std::size_t length);
  bool onsetInHop(std::span<const float> hop);
  // The spectrum of a real signal of fftSize_ samples, through a complex FFT of half that size:
  // bins 0..`bins` (at most fftSize_/2) into real_/imag_.
  void realSpectrum(const std::vector<float>& signal, std::size_t bins);
  // The complex FFT of zReal_/zImag_ in place, their data already in bit-reversed order.
  void halfTransform();

  Setup setup_;
  std::vector<float> window_;  // the newest windowFrames samples, oldest first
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
