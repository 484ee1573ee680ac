#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Reading back what SDL's disk audio driver wrote: its 16-bit samples, and where each sound starts.
// The tests and the benchmarks count onsets the same way, so that their figures agree.
namespace fw::disk_audio {

// A sound starts after at least this many silent samples.
constexpr std::size_t kGapFrames = 64;

inline std::vector<std::int16_t> readSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
  return samples;
}

// Frames where sound starts after at least kGapFrames of silence.
inline std::vector<std::int64_t> onsets(const std::vector<std::int16_t>& samples) {
  std::vector<std::int64_t> found;
  std::size_t silent = kGapFrames;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) {
      ++silent;
      continue;
    }
    if (silent >= kGapFrames) found.push_back(static_cast<std::int64_t>(i));
    silent = 0;
  }
  return found;
}

}  // namespace fw::disk_audio
