#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "platform/sound_timeline.h"

namespace fw {

// Turns tones placed on the sample timeline into PCM: the speaker's square wave, band-limited so
// that even the top notes carry no aliases, at a moderate level.
//
// One oscillator plays everything. Its phase is a fractional accumulator that keeps running from
// one piece to the next, so legato pieces of one pitch are one unbroken tone and a change of pitch
// joins without a step. Each edge of the square is drawn as a band-limited step at the edge's exact
// time; a sum of such steps holds nothing above the band, however the edges are spaced, so a change
// of pitch switches nothing and leaves nothing above the harmonics. The step is symmetric about its
// edge, so the oscillator runs 320 frames (6.7 ms) ahead of the sound, on the tones already queued:
// a tone queued less far ahead than that while something still sounds changes the pitch up to that
// much after its startFrame (its envelope still starts on time; from silence it starts exactly).
// Sound fades in over a short attack that starts exactly at a tone's startFrame and fades out over
// a short release wherever nothing sounds, also when nothing further has been queued yet, so no
// edge of the sound clicks.
//
// Not thread safe: the owner locks around add() and render(). Rendering allocates nothing.
class SquareSynth {
 public:
  static constexpr double kAttackSeconds = 0.002;
  static constexpr double kReleaseSeconds = 0.005;
  // Level of the fundamental's square (full scale is 1); with the band-limited wave's ripple the
  // peaks reach about 0.3.
  static constexpr double kAmplitude = 0.25;
  // The edge of the band, well under the Nyquist frequency of 48 kHz: harmonics up to 250 Hz
  // below it sound at their full level, none from 250 Hz above it on.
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
  class BandLimitedStep;

  // One sample, advancing the oscillator and the envelope by one frame.
  double next(std::int64_t frame);
  // How many of the `frames` from `frame` on are plain silence, nothing sounding nor fading (at
  // most `frames`), with the tones that end in them dropped as next() would drop them.
  std::size_t quietFrames(std::int64_t frame, std::size_t frames);
  // The pitch the oscillator takes at `frame`: the tone sounding there, or else the last one.
  void followQueue(std::int64_t frame);
  // One frame of the oscillator, drawing the edges it passes.
  void advanceOscillator();
  // Draws an edge of the square that lies `delay` frames (0..1) before `frame`: a step of
  // `height` there, band-limited over the frames around it.
  void addEdge(std::int64_t frame, double delay, double height);
  std::size_t index(std::int64_t frame) const;  // into steps_ and ripple_

  int sampleRateHz_;
  double attackStep_;
  double releaseStep_;
  std::shared_ptr<const BandLimitedStep> step_;  // shared by every synthesiser at this rate

  std::deque<ScheduledTone> queue_;  // from the tone sounding now on
  double gain_ = 0;                  // the envelope's linear ramp, 0..1

  // The oscillator, ahead of the sound: oscillatorFrame_ is the next frame it steps from.
  std::int64_t oscillatorFrame_ = 0;
  std::size_t oscillatorTone_ = 0;  // into queue_: the first tone not ended at oscillatorFrame_
  std::int64_t followedUntil_ = 0;  // followQueue has nothing to change before this frame
  double phase_ = 0;                // in periods, 0 <= phase_ < 1; the square is high in the first half
  double phaseStep_ = 0;
  double frequencyHz_ = 0;  // the pitch the oscillator runs at, 0 before the first tone

  // What the oscillator has drawn for the frames from firstAheadFrame_ on: the naive square's
  // steps, and what the band-limited edges add to it.
  std::int64_t firstAheadFrame_ = 0;
  std::vector<float> steps_;
  std::vector<float> ripple_;
  double level_ = 0;  // the naive square at the frame being rendered, +1 or -1
};

}  // namespace fw
