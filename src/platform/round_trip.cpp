/*
 * Measures how late played clicks come back in the input, and maps input samples to the sound
 * clock. findRoundTrip() takes the noise level from the samples before the first search, times
 * each click that stands clear of it, and settles on a median of the times that agree. HeardTimes
 * keeps a short run of looks and combines them only when asked for a time.
 */
#include "platform/round_trip.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace fw {

namespace {

// Sorts its own copy, so the caller's order survives. The values must not be empty; both callers
// check that first.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::size_t frameAt(double seconds, int rateHz, std::size_t frames) {
  // Negated so that NaN as well as times before the first sample give 0, ahead of the cast to an
  // unsigned type.
  if (!(seconds > 0)) return 0;
  return std::min(frames, static_cast<std::size_t>(std::ceil(seconds * rateHz)));
}

}  // namespace

void HeardTimes::look(double monotonicSeconds, double soundSeconds, std::size_t heardSamples) {
  if (heardSamples <= lastCount_) return;
  lastCount_ = heardSamples;
  // Taking off the length of all samples so far dates the first one: 48000 samples at 48000 Hz by
  // 10.0 s put it at 9.0 s.
  looks_.push_back(
      {monotonicSeconds - static_cast<double>(heardSamples) / rateHz_, soundSeconds - monotonicSeconds});
  if (looks_.size() > looksKept_) looks_.pop_front();
}

double HeardTimes::soundSecondsOf(double sampleSeconds) const {
  if (looks_.empty()) return sampleSeconds;
  double first = looks_.front().firstSampleSeconds;
  std::vector<double> ahead;
  for (const Look& look : looks_) {
    first = std::min(first, look.firstSampleSeconds);
    ahead.push_back(look.soundAheadSeconds);
  }
  return first + sampleSeconds + median(std::move(ahead));
}

RoundTripFinding findRoundTrip(std::span<const double> clickSeconds, std::span<const float> heard,
                               int rateHz) {
  using Search = RoundTripSearch;
  RoundTripFinding finding;
  if (clickSeconds.empty() || heard.empty() || rateHz <= 0) return finding;
  // The noise: what came in before the first click could have come back.
  const std::size_t quietEnd = frameAt(clickSeconds.front() - Search::kEarliestSeconds, rateHz, heard.size());
  double noiseSquares = 0;
  for (std::size_t i = 0; i < quietEnd; ++i) noiseSquares += static_cast<double>(heard[i]) * heard[i];
  // With no samples before the first search the noise counts as 0, and kLeastPeak alone decides.
  const double noiseRms = quietEnd > 0 ? std::sqrt(noiseSquares / static_cast<double>(quietEnd)) : 0;

  std::vector<double> trips;
  for (const double click : clickSeconds) {
    const std::size_t from = frameAt(click - Search::kEarliestSeconds, rateHz, heard.size());
    const std::size_t to = frameAt(click + Search::kLongestSeconds, rateHz, heard.size());
    double peak = 0;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, static_cast<double>(std::abs(heard[i])));
    if (peak < Search::kLeastPeak || peak < Search::kLeastPeakOverNoise * noiseRms) continue;
    // The first sample to reach the arrival level, the moment between it and the one before
    // worked out from the two: an echo comes after the sound it echoes, however loud.
    const double level = std::max(Search::kArrivalPartOfPeak * peak, Search::kArrivalOverNoise * noiseRms);
    // A sample at the level is bound to turn up, since the level lies below the peak just
    // accepted.
    for (std::size_t i = from; i < to; ++i) {
      const double now = std::abs(heard[i]);
      if (now < level) continue;
      const double before = i > from ? std::abs(heard[i - 1]) : 0.0;
      const double part = now > before ? (level - before) / (now - before) : 1.0;
      // If the level is 0.04, the sample before 0.02 and this one 0.06, part is 0.5 and the
      // arrival i - 0.5.
      const double frame = static_cast<double>(i) - 1 + std::clamp(part, 0.0, 1.0);
      trips.push_back(frame / rateHz - click);
      break;
    }
  }
  finding.clicksHeard = static_cast<int>(trips.size());
  if (finding.clicksHeard < Search::kLeastClicks) return finding;
  const double middle = median(trips);
  std::vector<double> agreeing;
  for (const double trip : trips) {
    if (std::abs(trip - middle) <= Search::kAgreeSeconds) agreeing.push_back(trip);
  }
  if (static_cast<int>(agreeing.size()) < Search::kLeastClicks) {
    finding.verdict = RoundTripFinding::Verdict::uneven;
    return finding;
  }
  finding.verdict = RoundTripFinding::Verdict::measured;
  // Trips of 0.050, 0.051, 0.052, 0.053 and 0.120 s have the median 0.052; the last is dropped,
  // and the other four give 0.0515.
  finding.seconds = median(agreeing);
  return finding;
}

}  // namespace fw
