#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/sound_timeline.h"

namespace fw {

// Turns tones placed on the sample timeline into PCM: the speaker's square wave, band-limited so
// that even the top notes carry no aliases, at a moderate level.
//
// One oscillator plays everything. Its phase is a fractional accumulator that keeps running from
// one piece to the next, so legato pieces of one pitch are one unbroken tone and a change of pitch
// joins without a step. Sound fades in over a short attack that starts exactly at a tone's
// startFrame and fades out over a short release wherever nothing sounds, also when nothing further
// has been queued yet, so no edge of the sound clicks.
//
// Not thread safe: the owner locks around add() and render().
class SquareSynth {
 public:
  static constexpr double kAttackSeconds = 0.002;
  static constexpr double kReleaseSeconds = 0.005;
  // Level of the fundamental's square (full scale is 1); with the band-limited wave's ripple the
  // peaks reach about 0.3.
  static constexpr double kAmplitude = 0.25;
  // Harmonics are kept below this, well under the Nyquist frequency of 48 kHz.
  static constexpr double kHighestHarmonicHz = 20000;

  explicit SquareSynth(int sampleRateHz = kSampleRateHz);

  // Queues tones in timeline order. A tone's part that lies before the next frame to render is
  // not heard.
  void add(std::span<const ScheduledTone> tones);
  // Drops everything queued: from the next rendered frame on the sound fades out.
  void stopAll();

  // Renders the frames [firstFrame, firstFrame + out.size()). Calls are expected to follow one
  // another frame by frame, as an audio device asks for them.
  void render(std::int64_t firstFrame, std::span<float> out);
  // The same as 16-bit signed samples.
  void render(std::int64_t firstFrame, std::span<std::int16_t> out);

  int sampleRateHz() const { return sampleRateHz_; }
  // True when nothing is queued and the last release has ended.
  bool silent() const { return queue_.empty() && gain_ <= 0; }

 private:
  static constexpr int kTableSize = 2048;
  static constexpr int kMaxOddHarmonics = 170;  // enough for every note from about 60 Hz up

  // One sample, advancing the oscillator and the envelope by one frame.
  double next(std::int64_t frame);
  // Index of the wave table with the most harmonics that all stay below kHighestHarmonicHz.
  std::size_t tableFor(double frequencyHz) const;

  int sampleRateHz_;
  double attackStep_;
  double releaseStep_;
  // waveTables_[n - 1] holds one period of a square made of its first n odd harmonics, with one
  // extra sample at the end for interpolation.
  std::vector<std::vector<float>> waveTables_;

  std::deque<ScheduledTone> queue_;
  double phase_ = 0;  // in periods, 0 <= phase_ < 1
  double phaseStep_ = 0;
  double frequencyHz_ = 0;  // the pitch the oscillator runs at, 0 before the first tone
  double gain_ = 0;         // the envelope's linear ramp, 0..1
  std::size_t table_ = 0;   // into waveTables_, for frequencyHz_
};

}  // namespace fw
