/*
 * Computes a discrete Fourier transform in place from two tables. The caller puts its samples in
 * the order bitReversedIndices() gives, then radixTwoButterflies() joins transforms of one point
 * into pairs, fours and so on, taking its factors from transformTurns().
 */
#include "platform/radix_two_fft.h"

#include <cmath>
#include <numbers>

namespace fw {

std::vector<std::uint32_t> bitReversedIndices(std::size_t size) {
  int bits = 0;
  while ((std::size_t{1} << bits) < size) ++bits;
  std::vector<std::uint32_t> indices(size);
  for (std::size_t i = 0; i < size; ++i) {
    // For size 8, index 3 (011) becomes 6 (110).
    std::uint32_t reversed = 0;
    for (int b = 0; b < bits; ++b)
      if (i & (std::size_t{1} << b)) reversed |= std::uint32_t{1} << (bits - 1 - b);
    indices[i] = reversed;
  }
  return indices;
}

std::vector<std::complex<float>> transformTurns(std::size_t period) {
  std::vector<std::complex<float>> turns(period / 2);
  for (std::size_t k = 0; k < period / 2; ++k)
    turns[k] = std::polar(1.0f, static_cast<float>(-2 * std::numbers::pi * static_cast<double>(k) /
                                                   static_cast<double>(period)));
  return turns;
}

void radixTwoButterflies(std::span<std::complex<float>> data, std::span<const std::complex<float>> turns) {
  const std::size_t size = data.size();
  for (std::size_t half = 1; half < size; half *= 2) {
    // With 8 turns and half 2 the stride is 4, so turns 0 and 4 are used.
    const std::size_t stride = turns.size() / half;
    for (std::size_t group = 0; group < size; group += 2 * half)
      for (std::size_t k = 0; k < half; ++k) {
        const std::complex<float> odd = turns[k * stride] * data[group + k + half];
        // The difference is stored first, as the next line overwrites data[group + k].
        data[group + k + half] = data[group + k] - odd;
        data[group + k] += odd;
      }
  }
}

}  // namespace fw
