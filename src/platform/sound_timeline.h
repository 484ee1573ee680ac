#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/music_macro.h"

namespace fw {

constexpr int kSampleRateHz = 48000;

// A tone placed on the sample timeline: frames [startFrame, endFrame), sounding up to soundEndFrame.
struct ScheduledTone {
  double frequencyHz = 0;
  std::int64_t startFrame = 0;
  std::int64_t soundEndFrame = 0;
  std::int64_t endFrame = 0;
};

// The one timeline every note is placed on. Piece boundaries come from the exact cumulative length
// since the timeline was last anchored (round(seconds x rate)), never rounded piece by piece, so a
// thousand notes end where the sum of their lengths says. When the timeline has run dry (the
// device is past its end), it is anchored again at the device's position.
class SoundTimeline {
 public:
  explicit SoundTimeline(int sampleRateHz = kSampleRateHz) : sampleRateHz_(sampleRateHz) {}

  // Places the tones after the end of the timeline, or at nowFrame if the timeline ended before it.
  std::vector<ScheduledTone> schedule(std::span<const Tone> tones, std::int64_t nowFrame);
  // Places the tones from startFrame, leaving silence before it; from the end of the timeline or
  // from nowFrame instead when startFrame lies before them.
  std::vector<ScheduledTone> scheduleAt(std::span<const Tone> tones, std::int64_t startFrame,
                                        std::int64_t nowFrame);

  std::int64_t endFrame() const;
  int sampleRateHz() const { return sampleRateHz_; }
  double framesToSeconds(std::int64_t frames) const { return static_cast<double>(frames) / sampleRateHz_; }
  std::int64_t secondsToFrames(double seconds) const;

 private:
  std::int64_t frameAt(long double secondsSinceAnchor) const;
  // Starts the timeline afresh at a frame after its end.
  void anchorAt(std::int64_t frame);
  std::vector<ScheduledTone> append(std::span<const Tone> tones);

  int sampleRateHz_;
  std::int64_t anchorFrame_ = 0;
  long double secondsSinceAnchor_ = 0;
};

// The tones cut to last at most longestSeconds in all: the piece that reaches past it ends there and
// those after it are dropped. A sound placed ahead is cut so that it ends before the next one is due.
std::vector<Tone> cutToLength(std::span<const Tone> tones, double longestSeconds);

}  // namespace fw
