// The sound files a headless script feeds into the input.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless_script.h"
#include "platform/host.h"

namespace fw {
namespace {

// Writes the low byte first, as WAV files hold their numbers: 16 in four bytes becomes 10 00 00 00
// in hexadecimal.
void put(std::string& bytes, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A WAV file of `frames` frames: format 1 (PCM) or 3 (float), with a chunk before the data that a
// reader must step over.
std::string wav(int format, int channels, int bits, std::uint32_t rate, const std::vector<float>& frames) {
  std::string data;
  for (const float value : frames) {
    for (int c = 0; c < channels; ++c) {
      // The value -1 is in none of the test frames, so a reader that mixed the channels or took
      // the wrong one would miss the expected samples.
      const float sample = c == 0 ? value : -1.0f;  // the other channels hold something else
      if (format == 1) {
        // The product is cut toward zero and a negative value is kept as its low 16 bits: -0.25
        // gives -8191, written as 0xE001.
        put(data, static_cast<std::uint32_t>(static_cast<std::int16_t>(sample * 32767.0f)) & 0xFFFF, 2);
      } else {
        std::uint32_t word = 0;
        std::memcpy(&word, &sample, 4);
        put(data, word, 4);
      }
    }
  }
  std::string bytes = "RIFF";
  // The size counts all that follows it: 4 for "WAVE", 24 for the format chunk, 14 for LIST with
  // its padding, 8 for the data header, then the samples.
  put(bytes, static_cast<std::uint32_t>(4 + 24 + 14 + 8 + data.size()), 4);
  bytes += "WAVEfmt ";
  put(bytes, 16, 4);
  put(bytes, static_cast<std::uint32_t>(format), 2);
  put(bytes, static_cast<std::uint32_t>(channels), 2);
  put(bytes, rate, 4);
  put(bytes, rate * static_cast<std::uint32_t>(channels * bits / 8), 4);
  put(bytes, static_cast<std::uint32_t>(channels * bits / 8), 2);
  put(bytes, static_cast<std::uint32_t>(bits), 2);
  bytes += "LIST";
  // The size leaves out the padding byte. A reader that steps over 5 bytes instead of 6 lands on
  // the padding and misses the data chunk.
  put(bytes, 5, 4);
  bytes += "abcde";
  bytes += '\0';  // a chunk of odd length is padded
  bytes += "data";
  put(bytes, static_cast<std::uint32_t>(data.size()), 4);
  return bytes + data;
}

TEST(InputSoundFile, ReadsWavAndRawSamplesAndRefusesWhatItCannotHear) {
  const std::vector<float> frames{0.0f, 0.5f, -0.25f, 0.75f};
  const auto raw = [&] {
    std::string bytes(frames.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), frames.data(), bytes.size());
    return bytes;
  };
  // The name is also the file's name in the temporary folder, so its ending matters. The 8-bit
  // case has no frames because the writer above makes only 16-bit and float samples; its header
  // alone must bring the refusal.
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
    const char* error;
  } cases[] = {
      {"pcm16_mono.wav", wav(1, 1, 16, kInputRateHz, frames), true, ""},
      {"float_stereo.wav", wav(3, 2, 32, kInputRateHz, frames), true, ""},
      {"pcm16_48k.wav", wav(1, 1, 16, 48000, frames), false, "its rate is 48000 Hz, not 44100"},
      {"pcm8.wav", wav(1, 1, 8, kInputRateHz, {}), false,
       "only 16-bit PCM and 32-bit float samples are read"},
      {"text.wav", "not a sound", false, "not a WAV file"},
      {"samples.raw", raw(), true, ""},
  };
  const std::filesystem::path folder = ::testing::TempDir();
  for (const Case& c : cases) {
    const std::filesystem::path path = folder / c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::vector<float> samples;
    std::string error;
    EXPECT_EQ(readInputSound(path, samples, error), c.read) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    if (c.read) {
      // The sizes must agree before the loop indexes both lists. The tolerance there leaves room
      // for 16-bit rounding: 0.5 is stored as 16383, about 0.00003 too low.
      ASSERT_EQ(samples.size(), frames.size()) << c.name;
      for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_NEAR(samples[i], frames[i], 1e-4) << c.name << " " << i;
    }
    std::filesystem::remove(path);
  }
  std::vector<float> samples;
  std::string error;
  // This device never ends, so a reader that took it for a file and read to its end would not
  // return.
  EXPECT_FALSE(readInputSound("/dev/zero", samples, error));
  EXPECT_EQ(error, "not a plain file");
}

}  // namespace
}  // namespace fw
