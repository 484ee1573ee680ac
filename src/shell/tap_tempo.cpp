/*
 * Turns the times of taps into a speed: each tap joins the series or starts a new one, and the
 * median interval gives the beats per minute.
 */
#include "shell/tap_tempo.h"

#include <algorithm>
#include <cmath>

#include "shell/setting_ranges.h"

namespace fw {

namespace {

// Longer than the slowest beat's 1.5 s, with room for a late tap.
constexpr double kSeriesGapSeconds = 2.0;
constexpr std::size_t kTapsKept = 8;

}  // namespace

bool TapTempo::tapping(double seconds) const {
  return !taps_.empty() && seconds - taps_.back() <= kSeriesGapSeconds;
}

std::optional<int> TapTempo::tap(double seconds) {
  // A time earlier than the last tap starts a new series too, as it would give a negative
  // interval.
  if (!tapping(seconds) || seconds < taps_.back()) taps_.clear();
  taps_.push_back(seconds);
  if (taps_.size() > kTapsKept) taps_.erase(taps_.begin());
  if (taps_.size() < static_cast<std::size_t>(kTapsForSpeed)) return std::nullopt;
  std::vector<double> intervals;
  for (std::size_t i = 1; i < taps_.size(); ++i) intervals.push_back(taps_[i] - taps_[i - 1]);
  std::sort(intervals.begin(), intervals.end());
  const std::size_t n = intervals.size();
  // Taps at 0, 0.5, 1 and 1.6 give intervals of 0.5, 0.5 and 0.6: the median 0.5 makes 120 despite
  // the late tap.
  const double median = n % 2 == 1 ? intervals[n / 2] : (intervals[n / 2 - 1] + intervals[n / 2]) / 2;
  // Taps at one and the same time give a median of 0, which has no speed.
  if (!(median > 0)) return std::nullopt;
  return kSpeedRange.clamp(static_cast<int>(std::lround(60.0 / median)));
}

}  // namespace fw
