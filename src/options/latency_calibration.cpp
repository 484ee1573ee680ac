#include "options/latency_calibration.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/round_trip.h"
#include "shell/latency_setting.h"
#include "shell/program.h"

namespace fw {

namespace {

// A look at the input a fiftieth of a second apart: each tells a little more closely when the input
// heard its samples (HeardTimes), and none lets the input's two seconds run over.
constexpr double kLookSeconds = 0.02;
// After the last click's longest round trip, a moment for the input's last block to come.
constexpr double kAfterSeconds = 0.05;
constexpr std::size_t kEveryLook = 1000;

constexpr const char* kNoInput = "No input device";
constexpr const char* kNotHeard = "Clicks not heard clearly";

}  // namespace

std::string calibrateLatency(Program& program) {
  using Calibration = LatencyCalibration;
  Host& host = program.host;
  std::vector<float> heard;
  // The first look starts the capture; what it hands over was heard before the clicks were asked for.
  if (!host.hear(heard)) return kNoInput;
  heard.clear();
  std::optional<HeardTimes> times;
  const auto look = [&] {
    host.sleepUntil(host.monotonicSeconds() + kLookSeconds);
    if (!host.hear(heard)) return false;
    if (times) times->look(host.monotonicSeconds(), host.soundSeconds(), heard.size());
    return true;
  };
  // The clicks' times are told against the input's samples, so the input has to be running first.
  const double startBy = host.monotonicSeconds() + Calibration::kLongestInputStartSeconds;
  while (heard.empty()) {
    if (!look()) return kNoInput;
    if (host.monotonicSeconds() >= startBy) return kNotHeard;
  }
  // A sound device that has been idle starts again with a clock of its own: woken by a rest first,
  // it has settled by the time the clicks are placed, and the sound clock is the one they sound by.
  MusicMacro macro;
  const std::vector<Tone> rest = macro.parse(Calibration::kWake);
  host.playHeardAt(Calibration::kWake, rest, host.soundSeconds());
  const double settled = host.monotonicSeconds() + Calibration::kWakeSeconds;
  while (host.monotonicSeconds() < settled) {
    if (!look()) return kNoInput;
  }
  // Every look from here on counts: the devices do not drift apart noticeably in a few seconds.
  times.emplace(kInputRateHz, kEveryLook);
  const std::vector<Tone> tones = macro.parse(Calibration::kClick);
  const double first = host.soundSeconds() + Calibration::kQuietSeconds;
  std::vector<double> placed;
  for (int i = 0; i < Calibration::kClicks; ++i) {
    placed.push_back(first + Calibration::clickSeconds(i));
    host.playHeardAt(Calibration::kClick, tones, placed.back());
  }
  const double until = placed.back() + RoundTripSearch::kLongestSeconds + kAfterSeconds;
  // A sound clock that stopped (the device gone) must not keep the calibration waiting for good.
  const double giveUpAt = host.monotonicSeconds() + (until - host.soundSeconds()) + 2;
  while (host.soundSeconds() < until && host.monotonicSeconds() < giveUpAt) {
    if (!look()) return kNoInput;
  }
  if (!times->known()) return kNotHeard;
  // The clicks on the samples' time scale.
  std::vector<double> clicks;
  for (const double at : placed) clicks.push_back(at - times->soundSecondsOf(0));
  const RoundTripFinding finding = findRoundTrip(clicks, heard, kInputRateHz);
  if (finding.verdict != RoundTripFinding::Verdict::measured) return kNotHeard;
  program.settings.latencyMs = kLatencyMsRange.clamp(static_cast<int>(std::lround(finding.seconds * 1000)));
  return "";
}

}  // namespace fw
