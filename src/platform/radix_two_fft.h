#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fw {

// The plain radix-2 transform the onset detector and the chord check both take their spectra by:
// the tables made once, the butterflies run in place on data already in bit-reversed order.

// i with its lowest log2(size) bits reversed, for every i below size (a power of two).
std::vector<std::uint32_t> bitReversedIndices(std::size_t size);

// e^(-2 pi i k / period) for k below period / 2: the turns of a transform of `period` points.
std::vector<std::complex<float>> transformTurns(std::size_t period);

// The butterflies of a transform of data.size() points (a power of two), the data in bit-reversed
// order. `turns` are transformTurns(2 * turns.size()); a transform shorter than 2 * turns.size()
// (a real window taken two samples at a time) steps through them further apart.
void radixTwoButterflies(std::span<std::complex<float>> data, std::span<const std::complex<float>> turns);

}  // namespace fw
