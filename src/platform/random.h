#pragma once

#include <cstdint>

namespace fw {

// A generator of numbers in [0, 1) with a fixed start, so its sequence is the same at every run.
class Random {
 public:
  double next() {
    // xorshift64*: fast, good enough for picking notes, and reproducible everywhere.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t bits = state_ * 0x2545F4914F6CDD1DULL;
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

}  // namespace fw
