#include "music/listening.h"

#include <algorithm>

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

double lowestHeardHz(const Instrument& instrument) {
  // Two semitones under the lowest open string: it may be tuned down a little, and its reading
  // bends flat as it settles.
  return std::min(PitchTracker::Setup{}.lowestHz, noteFrequency(instrument.lowestNote() - 2));
}

namespace {

PitchTracker::Setup trackerSetup(Program& program) {
  PitchTracker::Setup setup;
  setup.lowestHz = lowestHeardHz(instrumentOf(program));
  return setup;
}

}  // namespace

Listening::Listening(Program& program) : program_(program), tracker_(trackerSetup(program)) {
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
