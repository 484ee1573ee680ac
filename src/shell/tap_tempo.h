#pragma once

#include <optional>
#include <vector>

namespace fw {

// The speed from a key tapped in time: from the fourth tap on, 60 over the median of the intervals
// between the taps (the last eight of them), so one tap early or late does not move it. A pause
// longer than the slowest beat starts a new series.
class TapTempo {
 public:
  // A tap at `seconds` of a steady clock; the speed found so far, none before the fourth tap.
  std::optional<int> tap(double seconds);
  // Taps of the series so far.
  int taps() const { return static_cast<int>(taps_.size()); }
  // Whether a series is going on at `seconds`: its last tap no longer ago than a series allows.
  bool tapping(double seconds) const;
  void clear() { taps_.clear(); }

  static constexpr int kTapsForSpeed = 4;

 private:
  std::vector<double> taps_;
};

}  // namespace fw
