#pragma once

// WAV files made by the tests themselves, for the headless driver's "hear".

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace fw {

struct WavLayout {
  int format = 3;  // 1 PCM, 3 float (what the sub-format names when extensible)
  int bits = 32;
  std::uint32_t rateHz = 44100;
  int channels = 1;
  bool extensible = false;  // the format tag 0xFFFE with the true one in its sub-format
};

namespace wav_detail {

inline void put(std::string& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

inline void putSample(std::string& bytes, const WavLayout& layout, double sample) {
  if (layout.format == 3 && layout.bits == 64) {
    std::uint64_t word = 0;
    std::memcpy(&word, &sample, 8);
    put(bytes, word, 8);
  } else if (layout.format == 3) {
    const auto single = static_cast<float>(sample);
    std::uint32_t word = 0;
    std::memcpy(&word, &single, 4);
    put(bytes, word, 4);
  } else if (layout.bits == 8) {
    put(bytes, static_cast<std::uint64_t>(std::lround(sample * 127) + 128), 1);
  } else {
    const double top = std::ldexp(1.0, layout.bits - 1) - 1;
    put(bytes, static_cast<std::uint64_t>(std::llround(sample * top)), layout.bits / 8);
  }
}

}  // namespace wav_detail

// A WAV file of the frames, the first channel holding them and any other -1, with a chunk before
// the data that a reader must step over.
inline std::string wavBytes(const WavLayout& layout, const std::vector<double>& frames) {
  using wav_detail::put;
  std::string data;
  for (const double value : frames)
    for (int c = 0; c < layout.channels; ++c) wav_detail::putSample(data, layout, c == 0 ? value : -1.0);
  const auto frameBytes = static_cast<std::uint32_t>(layout.channels * layout.bits / 8);
  std::string format;
  put(format, layout.extensible ? 0xFFFE : static_cast<std::uint32_t>(layout.format), 2);
  put(format, static_cast<std::uint32_t>(layout.channels), 2);
  put(format, layout.rateHz, 4);
  put(format, layout.rateHz * frameBytes, 4);
  put(format, frameBytes, 2);
  put(format, static_cast<std::uint32_t>(layout.bits), 2);
  if (layout.extensible) {
    put(format, 22, 2);  // the extension's size
    put(format, static_cast<std::uint32_t>(layout.bits), 2);
    put(format, 0, 4);  // no speaker positions
    put(format, static_cast<std::uint32_t>(layout.format), 2);
    format += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  }
  std::string bytes = "RIFF";
  put(bytes, 4 + 8 + format.size() + 14 + 8 + data.size(), 4);
  bytes += "WAVEfmt ";
  put(bytes, format.size(), 4);
  bytes += format;
  bytes += "LIST";
  put(bytes, 5, 4);
  bytes += "abcde";
  bytes += '\0';  // a chunk of odd length is padded
  bytes += "data";
  put(bytes, data.size(), 4);
  return bytes + data;
}

// A sine of the frequency at the rate, `seconds` long.
inline std::vector<double> sineFrames(double hz, double rateHz, double seconds, double level = 0.5) {
  std::vector<double> frames(static_cast<std::size_t>(seconds * rateHz));
  for (std::size_t i = 0; i < frames.size(); ++i)
    frames[i] = level * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rateHz);
  return frames;
}

}  // namespace fw
