#pragma once

#include <cmath>
#include <cstddef>
#include <span>

namespace fw {

// What a timed run's reports and its log record tell of its offsets from the beat (late positive):
// their mean, and the one furthest from the beat with its sign.
struct TimingSummary {
  double meanMs = 0;
  double worstMs = 0;
};

inline TimingSummary summariseTiming(std::span<const double> offsetsMs) {
  TimingSummary summary;
  if (offsetsMs.empty()) return summary;
  double sum = 0;
  for (const double offset : offsetsMs) {
    sum += offset;
    if (std::abs(offset) > std::abs(summary.worstMs)) summary.worstMs = offset;
  }
  summary.meanMs = sum / static_cast<double>(offsetsMs.size());
  return summary;
}

}  // namespace fw
