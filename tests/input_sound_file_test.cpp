// The sound files a headless script feeds into the input.

#include "input_sound_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_files.h"
#include "headless_script.h"
#include "platform/host.h"
#include "platform/pitch_tracker.h"
#include "wav_bytes.h"

namespace fw {
namespace {

std::vector<float> readOrFail(const std::filesystem::path& path) {
  std::vector<float> samples;
  std::string error;
  EXPECT_TRUE(readInputSound(path, samples, error)) << path << ": " << error;
  return samples;
}

TEST(InputSoundFile, ReadsWavAndRawSamplesAndRefusesWhatItCannotHear) {
  const std::vector<double> frames{0.0, 0.5, -0.25, 0.75};
  const auto raw = [&] {
    std::string bytes;
    for (const double frame : frames) {
      const auto value = static_cast<float>(frame);
      bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    return bytes;
  };
  const std::string unknownFormat =
      "only PCM samples of 8, 16, 24 or 32 bits and float samples of 32 or 64 bits are read";
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
    std::string error;
    double within = 1e-4;
  } cases[] = {
      {"pcm16_mono.wav", wavBytes({.format = 1, .bits = 16}, frames), true, ""},
      {"float_stereo.wav", wavBytes({.format = 3, .bits = 32, .channels = 2}, frames), true, ""},
      {"pcm8_mono.wav", wavBytes({.format = 1, .bits = 8}, frames), true, "", 1.0 / 127},
      {"pcm24_stereo.wav", wavBytes({.format = 1, .bits = 24, .channels = 2}, frames), true, ""},
      {"pcm32_mono.wav", wavBytes({.format = 1, .bits = 32}, frames), true, ""},
      {"double_mono.wav", wavBytes({.format = 3, .bits = 64}, frames), true, ""},
      {"extensible_pcm24.wav", wavBytes({.format = 1, .bits = 24, .channels = 2, .extensible = true}, frames),
       true, ""},
      {"extensible_float.wav", wavBytes({.format = 3, .bits = 32, .extensible = true}, frames), true, ""},
      {"pcm12.wav", wavBytes({.format = 1, .bits = 12}, frames), false, unknownFormat},
      {"adpcm.wav", wavBytes({.format = 2, .bits = 4}, {}), false, unknownFormat},
      {"float16.wav", wavBytes({.format = 3, .bits = 16}, {}), false, unknownFormat},
      {"rate_12345.wav", wavBytes({.rateHz = 12345}, frames), false,
       "its rate is 12345 Hz; the rates read are 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, "
       "96000, "
       "176400 and 192000 Hz"},
      {"text.wav", "not a sound", false, "not a WAV file"},
      {"no_data.wav", wavBytes({}, frames).substr(0, 44), false, "no sound data in it"},
      {"samples.raw", raw(), true, ""},
      {"empty.raw", "", false, "it is empty"},
      {"empty.wav", "", false, "it is empty"},
  };
  const FixtureFolder folder(kNoFixtures);
  for (const Case& c : cases) {
    folder.write(c.name, c.bytes);
    std::vector<float> samples;
    std::string error;
    EXPECT_EQ(readInputSound(folder / c.name, samples, error), c.read) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    if (c.read) {
      ASSERT_EQ(samples.size(), frames.size()) << c.name;
      for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_NEAR(samples[i], frames[i], c.within) << c.name << " " << i;
    }
  }
  // Twenty minutes and a little of 8 kHz, 8-bit: the header is enough to tell.
  folder.write("long.wav", wavBytes({.format = 1, .bits = 8, .rateHz = 8000},
                                    std::vector<double>(static_cast<std::size_t>(1201 * 8000), 0.0)));
  std::vector<float> samples;
  std::string error;
  EXPECT_FALSE(readInputSound(folder / "long.wav", samples, error));
  EXPECT_EQ(error, "longer than 20 minutes");
}

// Only a plain file is read, and only as far as it goes: a device, a pipe or a file of the system
// could be read for ever, wait for a writer or fail half-way. Each is refused at once with its reason.
TEST(InputSoundFile, ReadsOnlyPlainFilesOfABoundedSize) {
  const FixtureFolder folder(kNoFixtures);
  ASSERT_EQ(::mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
  // A file as large as the limit allows and one byte more, with nothing on the disk.
  {
    std::ofstream(folder / "huge.raw");
    std::filesystem::resize_file(folder / "huge.raw", kLargestInputFileBytes + 1);
  }
  struct Case {
    std::filesystem::path path;
    std::string error;
  } cases[] = {
      {"/dev/zero", "not a plain file"},
      {folder.path(), "not a plain file"},
      {folder / "pipe.wav", "not a plain file"},
      {"/proc/self/mem", "it is empty"},
      {folder / "huge.raw", "larger than 256 MiB"},
      {folder / "nothing-here.wav", "cannot open it: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::vector<float> samples;
    std::string error;
    EXPECT_FALSE(readInputSound(c.path, samples, error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_TRUE(samples.empty()) << c.path;
  }
}

// One recording heard on many lines of a script, under one name or another, is read once and held
// once; another file, or the same one changed, is read for itself.
TEST(InputSoundFile, AFileHeardAgainIsSharedNotCopied) {
  const FixtureFolder folder(kNoFixtures);
  folder.write("take.wav", wavBytes({}, sineFrames(440, kInputRateHz, 0.1)));
  folder.write("other.wav", wavBytes({}, sineFrames(220, kInputRateHz, 0.1)));
  std::filesystem::create_symlink(folder / "take.wav", folder / "link.wav");
  std::string script;
  for (int i = 0; i < 12; ++i) script += "hear " + (folder / "take.wav").string() + "\nwait 1\n";
  script += "hear " + (folder / "link.wav").string() + "\nhear " + (folder / "other.wav").string() + "\n";
  std::istringstream lines(script);
  const ScriptParse parsed = parseScript(lines);
  ASSERT_EQ(parsed.error, "");
  std::vector<const std::vector<float>*> heard;
  for (const ScriptCommand& command : parsed.commands)
    if (command.kind == ScriptCommand::Kind::hear) heard.push_back(command.samples.get());
  ASSERT_EQ(heard.size(), 14u);
  ASSERT_NE(heard[0], nullptr);
  for (std::size_t i = 1; i < 13; ++i) EXPECT_EQ(heard[i], heard[0]) << "line " << i;
  EXPECT_NE(heard[13], heard[0]) << "another file";

  InputSoundFiles files;
  std::string error;
  const auto before = files.read(folder / "take.wav", error);
  folder.write("take.wav", wavBytes({}, sineFrames(440, kInputRateHz, 0.2)));
  const auto after = files.read(folder / "take.wav", error);
  ASSERT_TRUE(before && after) << error;
  EXPECT_NE(before, after);
  EXPECT_EQ(after->size(), before->size() * 2) << "the file as it is now";
}

// The lower of the two rates, as a fraction of its own: what passes (below 0.414 of it) and what is
// taken out (above 0.486), about 80 dB down.
constexpr double kPassedFraction = 0.41;
constexpr double kStoppedFraction = 0.49;

double rms(const std::vector<double>& values) {
  double sum = 0;
  for (const double value : values) sum += value * value;
  return std::sqrt(sum / static_cast<double>(values.size()));
}

// Every common rate is read as the sound it holds, at the input rate: a low and a high sine within
// the band come out as the same sines sampled at 44.1 kHz, and at the rates above it a sine beyond
// what 44.1 kHz carries is taken out rather than folded down into the band.
TEST(InputSoundFile, ReadsEveryCommonRateAsTheSameSoundAtTheInputRate) {
  const FixtureFolder folder(kNoFixtures);
  constexpr double kSeconds = 0.5;
  // The filter reaches this far into each end: there the file's silence beyond it is heard too.
  constexpr std::size_t kEdgeFrames = 400;
  for (const int rate : kInputFileRatesHz) {
    SCOPED_TRACE(std::to_string(rate) + " Hz");
    const double lower = std::min(rate, kInputRateHz);
    const double lowHz = 440, highHz = kPassedFraction * lower;
    std::vector<double> frames = sineFrames(lowHz, rate, kSeconds, 0.25);
    const std::vector<double> high = sineFrames(highHz, rate, kSeconds, 0.25);
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] += high[i];
    folder.write("in_band.wav", wavBytes({.rateHz = static_cast<std::uint32_t>(rate)}, frames));
    const std::vector<float> samples = readOrFail(folder / "in_band.wav");
    const auto expectedFrames =
        (frames.size() * kInputRateHz + static_cast<std::size_t>(rate) - 1) / static_cast<std::size_t>(rate);
    ASSERT_EQ(samples.size(), expectedFrames);
    std::vector<double> errors;
    for (std::size_t i = kEdgeFrames; i + kEdgeFrames < samples.size(); ++i) {
      const double t = static_cast<double>(i) / kInputRateHz;
      const double ideal =
          0.25 * (std::sin(2 * std::numbers::pi * lowHz * t) + std::sin(2 * std::numbers::pi * highHz * t));
      errors.push_back(samples[i] - ideal);
    }
    EXPECT_LT(20 * std::log10(rms(errors) / (0.25 / std::sqrt(2.0))), -70);

    if (rate <= kInputRateHz) continue;
    // Halfway between what is stopped and the file's own highest.
    const double beyondHz = 0.5 * (kStoppedFraction * kInputRateHz + 0.5 * rate);
    folder.write("beyond.wav", wavBytes({.rateHz = static_cast<std::uint32_t>(rate)},
                                        sineFrames(beyondHz, rate, kSeconds, 0.5)));
    const std::vector<float> folded = readOrFail(folder / "beyond.wav");
    const std::vector<double> middle(folded.begin() + kEdgeFrames, folded.end() - kEdgeFrames);
    EXPECT_LT(20 * std::log10(rms(middle) / (0.5 / std::sqrt(2.0))), -70) << beyondHz << " Hz";
  }
}

// The tracker reads a sine the same from a file of 48 kHz or of 22.05 kHz as from one at the input
// rate, within a cent, reading by reading.
TEST(InputSoundFile, ASineReadsTheSamePitchWhateverTheFilesRate) {
  const FixtureFolder folder(kNoFixtures);
  const auto pitches = [&](double hz, std::uint32_t rate) {
    folder.write("sine.wav", wavBytes({.format = 1, .bits = 16, .rateHz = rate}, sineFrames(hz, rate, 0.6)));
    PitchTracker tracker;
    std::vector<PitchReading> readings;
    tracker.feed(readOrFail(folder / "sine.wav"), readings);
    return readings;
  };
  for (const double hz : {82.41, 196.0, 440.0, 1318.5}) {
    const std::vector<PitchReading> reference = pitches(hz, kInputRateHz);
    for (const std::uint32_t rate : {48000u, 22050u}) {
      const std::vector<PitchReading> readings = pitches(hz, rate);
      ASSERT_EQ(readings.size(), reference.size()) << hz << " Hz at " << rate;
      int compared = 0;
      for (std::size_t i = 0; i < readings.size(); ++i) {
        if (readings[i].seconds < 0.1 || readings[i].seconds > 0.55) continue;
        ASSERT_GT(reference[i].frequencyHz, 0) << hz << " Hz at " << readings[i].seconds << " s";
        ASSERT_GT(readings[i].frequencyHz, 0)
            << hz << " Hz at " << rate << ", " << readings[i].seconds << " s";
        EXPECT_LE(std::abs(centsBetween(reference[i].frequencyHz, readings[i].frequencyHz)), 1)
            << hz << " Hz at " << rate << ", " << readings[i].seconds << " s";
        EXPECT_LE(std::abs(centsBetween(hz, readings[i].frequencyHz)), 1) << hz << " Hz at " << rate;
        ++compared;
      }
      EXPECT_GT(compared, 60) << hz << " Hz at " << rate;
    }
  }
}

}  // namespace
}  // namespace fw
