#include "music/listening.h"

#include "platform/pitch.h"
#include "shell/clock.h"
#include "shell/latency_setting.h"
#include "shell/program.h"

namespace fw {

// Against the standard A4 until the program has a setting for another: both then read it.
double noteFrequency(int note) {
  return pitch::frequencyHz(note);
}

HeardNote nearestNote(double frequencyHz) {
  return pitch::nearest(frequencyHz);
}

Listening::Listening(Program& program) : program_(program) {
  // The first call starts the capture, or finds there is none; what it hands over is stale.
  hasInput_ = program_.host.hear(heard_);
  heard_.clear();
}

std::span<const PitchReading> Listening::next() {
  Host& host = program_.host;
  serveClock(program_);
  host.waitForKey(std::min(host.monotonicSeconds() + kStepSeconds, nextClockDeadline(program_)));
  serveClock(program_);
  readings_.clear();
  onsets_.clear();
  lostInput_ = false;
  if (!hasInput_) return readings_;
  heard_.clear();
  hasInput_ = host.hear(heard_);
  lostInput_ = !hasInput_;
  heardSamples_ += heard_.size();
  heardTimes_.look(host.monotonicSeconds(), host.soundSeconds(), heardSamples_);
  tracker_.feed(heard_, readings_);
  onsetDetector_.feed(heard_, onsets_);
  return readings_;
}

double Listening::playedSeconds(double readingSeconds) const {
  return heardTimes_.soundSecondsOf(readingSeconds) - latencySeconds(program_.settings.latencyMs);
}

}  // namespace fw
