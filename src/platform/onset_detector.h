#pragma once

#include <complex>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/host.h"

namespace fw {

// The onset detector: samples in, the times of plucks out. Pure code, no clock of its own: time is
// counted in samples fed.
//
// A pluck is found as a peak of spectral flux: every hop, the log-magnitude spectrum of the newest
// window is compared with the one two hops before (so that an attack spread over a few
// milliseconds still rises at once), and the rises of every bin are summed. A pluck adds
// partials where the string that still rings had none, so its rise shows over the old note however
// loud that is; a fading or stopping string only falls, and a steady one barely moves. A peak counts
// when it stands over the median of the flux of the hops around it by a margin (the threshold
// follows the music, so noise or a busy spectrum does not fire it) and the window is louder than the
// gate. The peak's hop only says roughly where the pluck is; its time is then taken from the
// samples, as the first moment their high-frequency envelope rises towards the attack's peak.
class OnsetDetector {
 public:
  struct Setup {
    int sampleRateHz = kInputRateHz;
    int windowFrames = 1024;   // a power of two; 23 ms
    int hopFrames = 256;       // a flux value every 5.8 ms
    int lagHops = 2;           // each spectrum is set against the one this many hops before
    double floorDb = -90;      // each bin's log magnitude is at least this (of full scale)
    double leastFluxDb = 1.5;  // mean rise per bin over the running median that makes an onset
    int medianHops = 12;       // the hops of flux the median runs over
    double gateDb = -65;       // quieter windows give no onset
    double gapSeconds = 0.05;  // the least time between two onsets
    // Over 0: each bin's log magnitude is also at least this far over the bin's own noise, learnt
    // as the samples come (its level most of the time), so that the flicker of a steady noise
    // gives no flux and a pluck 10 dB over white noise still stands out. 0 leaves it out.
    double noiseFloorOverDb = 0;
  };

  OnsetDetector() : OnsetDetector(Setup{}) {}
  explicit OnsetDetector(Setup setup);

  // Appends the time of every onset that the samples complete, in seconds from the first sample
  // fed. An onset is reported a hop or two after it, once the flux has peaked.
  void feed(std::span<const float> samples, std::vector<double>& onsetSeconds);
  // Forgets everything fed; time starts again from 0.
  void reset();

  const Setup& setup() const { return setup_; }

 private:
  void analyseHop(std::vector<double>& onsetSeconds);
  double flux();
  // Where in the newest samples the attack begins, in frames fed; nothing where they show no jump.
  std::optional<std::int64_t> attackFrame() const;

  Setup setup_;
  std::vector<float> samples_;  // the newest samples, oldest first: a window and a hop
  std::size_t filledHop_ = 0;
  std::int64_t framesFed_ = 0;
  std::vector<float> hann_;
  std::vector<std::complex<float>> turns_;  // e^(-2 pi i k / windowFrames), k < windowFrames / 2
  std::vector<std::uint32_t> bitReversed_;
  std::vector<std::complex<float>> spectrum_;          // the half-length transform
  std::vector<std::complex<float>> bins_;              // the window's spectrum, bins 0..windowFrames / 2
  std::vector<std::vector<float>> pastLogMagnitudes_;  // the last lagHops spectra, in dB
  std::vector<float> noiseDb_;                         // each bin's noise, where noiseFloorOverDb > 0
  std::size_t oldestPast_ = 0;
  std::size_t lowestBin_ = 1, highestBin_ = 1;
  std::vector<double> fluxes_;  // the last hops' flux, oldest first
  std::vector<double> sorted_;
  double lastFlux_ = 0, lastThreshold_ = 0;
  bool lastLoud_ = false;
  bool lastLouder_ = false;     // the hop before was louder than the one lagHops before it
  std::vector<double> levels_;  // the last hops' levels in dB, oldest first
  bool rising_ = false;
  std::int64_t lastOnsetFrame_ = -1000000000;
  std::int64_t hopsSeen_ = 0;
};

}  // namespace fw
