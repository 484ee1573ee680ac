#pragma once

// The sound files a headless script feeds into the input, read into samples at kInputRateHz.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace fw {

// The most a sound file may hold, in bytes and in time: far more than any script plays, and a
// bound on what a name typed by mistake can make the driver hold.
inline constexpr std::uintmax_t kLargestInputFileBytes = 256ull << 20;
inline constexpr double kLongestInputSeconds = 20 * 60;

// The sample rates of WAV files read; each is resampled to kInputRateHz.
inline constexpr int kInputFileRatesHz[] = {8000,  11025, 16000, 22050,  32000, 44100,
                                            48000, 88200, 96000, 176400, 192000};

// A WAV file's samples from its bytes: PCM of 8, 16, 24 or 32 bits or float of 32 or 64 bits (also
// as the extensible format), at any of kInputFileRatesHz, mono or the first channel of several.
// `raw` for the other form, 32-bit floats in the machine's order, mono, at kInputRateHz. False with
// the reason in `error` when the bytes cannot be read so.
bool decodeInputSound(std::string_view bytes, bool raw, std::vector<float>& samples, std::string& error);

// Samples at rateHz (one of kInputFileRatesHz) at kInputRateHz instead, by a band-limited
// interpolation (a Kaiser-windowed sinc, one table row a phase of the two rates' ratio): what the
// rate lower of the two can carry passes unchanged in pitch and level, what lies above it is taken
// out rather than folded down.
std::vector<float> resampleToInputRate(std::span<const float> samples, int rateHz);

// Reads a sound file for the input: decodeInputSound of its bytes, `raw` for a name ending in
// ".raw". Only a plain file is read (not a device, a pipe or a folder, which could be read for ever
// or not at all), never beyond the size its file system gives nor kLargestInputFileBytes. False with
// the reason in `error` when it cannot.
bool readInputSound(const std::filesystem::path& path, std::vector<float>& samples, std::string& error);

// The sound files of one script: a file heard again, under its own name or another, is read once
// and its samples shared.
class InputSoundFiles {
 public:
  // The file's samples, or null with the reason in `error`.
  std::shared_ptr<const std::vector<float>> read(const std::filesystem::path& path, std::string& error);

 private:
  // Device, inode, size and time of the last change (the same file, unchanged), and whether it is
  // read as raw samples (a second name may end otherwise).
  using Identity = std::tuple<std::uintmax_t, std::uintmax_t, std::intmax_t, std::intmax_t, long, bool>;
  std::map<Identity, std::shared_ptr<const std::vector<float>>> read_;
};

}  // namespace fw
