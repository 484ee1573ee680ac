#include "music/listening.h"

#include <cmath>

#include "shell/clock.h"
#include "shell/program.h"

namespace fw {

namespace {

constexpr double kLowEHz = 82.406889228;  // note 1

}  // namespace

double noteFrequency(int note) {
  return kLowEHz * std::pow(2.0, (note - 1) / 12.0);
}

HeardNote nearestNote(double frequencyHz) {
  HeardNote heard;
  if (!(frequencyHz > 0)) return heard;
  const double semitones = 12.0 * std::log2(frequencyHz / kLowEHz);
  heard.note = static_cast<int>(std::lround(semitones)) + 1;
  heard.cents = 100.0 * (semitones - (heard.note - 1));
  return heard;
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
  lostInput_ = false;
  if (!hasInput_) return readings_;
  heard_.clear();
  hasInput_ = host.hear(heard_);
  lostInput_ = !hasInput_;
  tracker_.feed(heard_, readings_);
  return readings_;
}

}  // namespace fw
