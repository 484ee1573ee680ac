#include "music/listening.h"

#include <algorithm>
#include <cmath>

#include "platform/pitch.h"
#include "shell/clock.h"
#include "shell/latency_setting.h"
#include "shell/program.h"

namespace fw {

double noteFrequency(int note, double a4Hz) {
  return pitch::frequencyHz(note, a4Hz);
}

HeardNote nearestNote(double frequencyHz, double a4Hz) {
  return pitch::nearest(frequencyHz, a4Hz);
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
  lastSoundSeconds_ = nowSeconds_ = program_.host.monotonicSeconds();
}

bool Listening::nothingHeard() const {
  return nowSeconds_ - lastSoundSeconds_ >= kNothingHeardSeconds;
}

std::span<const PitchReading> Listening::next() {
  Host& host = program_.host;
  serveClock(program_);
  host.waitForKey(std::min(host.monotonicSeconds() + kStepSeconds, nextClockDeadline(program_)));
  serveClock(program_);
  readings_.clear();
  onsets_.clear();
  nowSeconds_ = host.monotonicSeconds();
  levelDb_ = peakDb_ = kSilentDb;
  heard_.clear();
  if (!hasInput_) return readings_;
  hasInput_ = host.hear(heard_);
  heardSamples_ += heard_.size();
  heardTimes_.look(host.monotonicSeconds(), host.soundSeconds(), heardSamples_);
  // The plucks first, so that the tracker knows of each before it reads the samples after it.
  onsetDetector_.feed(heard_, onsets_);
  for (const double seconds : onsets_) tracker_.pluck(seconds);
  tracker_.feed(heard_, readings_);
  measureLevel();
  // While our own sound placed ahead (a count-in) plays through a speaker, the host hears silence
  // in its place: that is no news to tell.
  if (!host.hearsWhileSounding() && program_.placedSoundEnd > host.soundSeconds())
    lastSoundSeconds_ = nowSeconds_;
  return readings_;
}

double Listening::playedSeconds(double readingSeconds) const {
  return heardTimes_.soundSecondsOf(readingSeconds) - latencySeconds(program_.settings.latencyMs);
}

void Listening::measureLevel() {
  double sumOfSquares = 0, peak = 0;
  for (const float sample : heard_) {
    const double value = trackableSample(sample);
    sumOfSquares += value * value;
    peak = std::max(peak, std::abs(value));
  }
  const auto dB = [](double amplitude) {
    return amplitude > 1e-6 ? 20.0 * std::log10(amplitude) : kSilentDb;
  };
  levelDb_ = heard_.empty() ? kSilentDb : dB(std::sqrt(sumOfSquares / static_cast<double>(heard_.size())));
  peakDb_ = dB(peak);
  // Heard, by the tracker's own gate: loud enough for a pitch and over the room's noise.
  const PitchTracker::Setup& setup = tracker_.setup();
  if (levelDb_ >= std::max(setup.gateDb, tracker_.noiseFloorDb() + setup.gateOverFloorDb))
    lastSoundSeconds_ = nowSeconds_;
}

}  // namespace fw
