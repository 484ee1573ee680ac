#include "platform/sound_timeline.h"

#include <cmath>

namespace fw {

std::int64_t SoundTimeline::frameAt(long double secondsSinceAnchor) const {
  return anchorFrame_ + static_cast<std::int64_t>(std::llround(secondsSinceAnchor * sampleRateHz_));
}

std::int64_t SoundTimeline::endFrame() const {
  return frameAt(secondsSinceAnchor_);
}

std::int64_t SoundTimeline::secondsToFrames(double seconds) const {
  return static_cast<std::int64_t>(std::llround(static_cast<long double>(seconds) * sampleRateHz_));
}

std::vector<ScheduledTone> SoundTimeline::schedule(std::span<const Tone> tones, std::int64_t nowFrame) {
  if (endFrame() < nowFrame) {
    // The device has played past everything queued: start afresh where it is now.
    anchorFrame_ = nowFrame;
    secondsSinceAnchor_ = 0;
  }
  std::vector<ScheduledTone> scheduled;
  scheduled.reserve(tones.size());
  for (const Tone& tone : tones) {
    ScheduledTone placed;
    placed.frequencyHz = tone.frequencyHz;
    placed.startFrame = endFrame();
    placed.soundEndFrame = frameAt(secondsSinceAnchor_ + tone.soundingSeconds);
    secondsSinceAnchor_ += tone.durationSeconds;
    placed.endFrame = endFrame();
    scheduled.push_back(placed);
  }
  return scheduled;
}

}  // namespace fw
