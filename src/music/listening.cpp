#include "music/listening.h"

#include "platform/pitch.h"
#include "shell/clock.h"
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
  // The plucks first, so that the tracker knows of each before it reads the samples after it.
  onsetDetector_.feed(heard_, onsets_);
  for (const double seconds : onsets_) tracker_.pluck(seconds);
  tracker_.feed(heard_, readings_);
  return readings_;
}

}  // namespace fw
