/*
 * Lays tones end to end on a line of sample frames. The end is held as an anchor frame plus the
 * seconds added since, and scheduling moves the anchor forward only if the end has fallen behind
 * the wanted start. Appending then advances the seconds tone by tone, so calls must come in
 * playing order.
 */
#include "platform/sound_timeline.h"

#include <algorithm>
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

void SoundTimeline::anchorAt(std::int64_t frame) {
  anchorFrame_ = frame;
  secondsSinceAnchor_ = 0;
}

std::vector<ScheduledTone> SoundTimeline::schedule(std::span<const Tone> tones, std::int64_t nowFrame) {
  // The device has played past everything queued: start afresh where it is now.
  if (endFrame() < nowFrame) anchorAt(nowFrame);
  return append(tones);
}

std::vector<ScheduledTone> SoundTimeline::scheduleAt(std::span<const Tone> tones, std::int64_t startFrame,
                                                     std::int64_t nowFrame) {
  // With the end at 1000 and now at 800, a start of 500 is placed at 1000, while a start of 1200
  // leaves 200 silent frames.
  const std::int64_t start = std::max(startFrame, nowFrame);
  // A start after the end leaves silence before it; one before the end waits for it.
  if (endFrame() < start) anchorAt(start);
  return append(tones);
}

std::vector<ScheduledTone> SoundTimeline::append(std::span<const Tone> tones) {
  std::vector<ScheduledTone> scheduled;
  scheduled.reserve(tones.size());
  for (const Tone& tone : tones) {
    ScheduledTone placed;
    placed.frequencyHz = tone.frequencyHz;
    placed.startFrame = endFrame();
    // Sounding time counts from the tone's start, so this must come before the sum moves on.
    placed.soundEndFrame = frameAt(secondsSinceAnchor_ + tone.soundingSeconds);
    secondsSinceAnchor_ += tone.durationSeconds;
    // The next tone's startFrame is rounded from this same sum, so no gap or overlap can arise.
    placed.endFrame = endFrame();
    scheduled.push_back(placed);
  }
  return scheduled;
}

std::vector<Tone> cutToLength(std::span<const Tone> tones, double longestSeconds) {
  std::vector<Tone> cut;
  double start = 0;
  for (const Tone& tone : tones) {
    const double room = longestSeconds - start;
    if (room <= 0) break;
    Tone piece = tone;
    piece.durationSeconds = std::min(piece.durationSeconds, room);
    piece.soundingSeconds = std::min(piece.soundingSeconds, room);
    cut.push_back(piece);
    // The uncut length is added, so a shortened piece ends the loop: with a limit of 1.0, the
    // second of two 0.6 s tones gets 0.4 s.
    start += tone.durationSeconds;
  }
  return cut;
}

}  // namespace fw
