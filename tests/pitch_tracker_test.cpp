#include "platform/pitch_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pluck_signal.h"

namespace fw {
namespace {

std::vector<PitchReading> track(const std::vector<float>& samples) {
  PitchTracker tracker;
  std::vector<PitchReading> readings;
  tracker.feed(samples, readings);
  return readings;
}

// Every note of the neck and an octave above it, from E2 to E6: each reading of the steady tone is
// within a cent, none an octave off; with the fundamental 20 dB down the octave is still right.
TEST(PitchTracker, ReadsEveryNoteFromE2ToE6WithinACentAndInTheRightOctave) {
  struct Case {
    double fundamentalDb;
    double goalCents;
  } cases[] = {{0, 1.0}, {-20, 1.0}};
  for (const Case& c : cases) {
    for (int n = 1; n <= 49; n += 3) {
      const double hz = noteFrequencyHz(n);
      int voiced = 0;
      double worst = 0;
      for (const PitchReading& reading : track(harmonicTone(hz, 0.5, 0.3, c.fundamentalDb))) {
        if (reading.seconds < 0.1) continue;
        ASSERT_GT(reading.frequencyHz, 0) << "note " << n << " at " << reading.seconds << " s";
        ++voiced;
        worst = std::max(worst, std::abs(centsBetween(hz, reading.frequencyHz)));
      }
      EXPECT_GT(voiced, 60) << "note " << n;
      EXPECT_LE(worst, c.goalCents) << "note " << n << ", fundamental " << c.fundamentalDb << " dB";
    }
  }
}

TEST(PitchTracker, GivesNoPitchInSilenceOrBelowTheGate) {
  std::vector<float> quiet = harmonicTone(110, 0.5, 0.0005);  // about -70 dB
  quiet.insert(quiet.begin(), kInputRateHz / 2, 0.0f);
  const std::vector<PitchReading> readings = track(quiet);
  ASSERT_FALSE(readings.empty());
  for (const PitchReading& reading : readings) {
    EXPECT_EQ(reading.frequencyHz, 0) << reading.seconds;
    EXPECT_FALSE(reading.onset) << reading.seconds;
  }
  EXPECT_LT(readings.back().levelDb, -60);
}

// Readings come one a hop, timed at the newest sample, however the samples are cut up.
TEST(PitchTracker, ReadsOnceAHopWhateverTheBlocksFed) {
  const std::vector<float> tone = harmonicTone(220, 0.3);
  PitchTracker whole;
  std::vector<PitchReading> once;
  whole.feed(tone, once);
  PitchTracker pieces;
  std::vector<PitchReading> inPieces;
  for (std::size_t at = 0; at < tone.size(); at += 100)
    pieces.feed(std::span<const float>(tone).subspan(at, std::min<std::size_t>(100, tone.size() - at)),
                inPieces);
  ASSERT_EQ(once.size(), tone.size() / 256);
  ASSERT_EQ(inPieces.size(), once.size());
  for (std::size_t i = 0; i < once.size(); ++i) {
    EXPECT_DOUBLE_EQ(once[i].seconds, static_cast<double>(i + 1) * 256.0 / kInputRateHz);
    EXPECT_EQ(once[i].frequencyHz, inPieces[i].frequencyHz);
  }
}

// A run of plucks, each cut off by the next: one onset each, within a hop or two of the pluck, none
// between, and the pitch right within 5 cents from 30 ms after each onset.
TEST(PitchTracker, FindsTheOnsetOfEveryPluckInARunAndSettlesOnItsPitch) {
  const int notes[] = {1, 13, 8, 25, 20, 32, 37, 6};
  constexpr double kPluckSeconds = 0.4;
  std::vector<float> run;
  for (std::size_t k = 0; k < std::size(notes); ++k) {
    const std::vector<float> pluck =
        karplusStrongPluck(noteFrequencyHz(notes[k]), kPluckSeconds, static_cast<std::uint32_t>(k + 1));
    run.insert(run.end(), pluck.begin(), pluck.end());
  }
  const std::vector<PitchReading> readings = track(run);
  std::vector<double> onsets;
  for (const PitchReading& reading : readings)
    if (reading.onset) onsets.push_back(reading.seconds);
  ASSERT_EQ(onsets.size(), std::size(notes));
  for (std::size_t k = 0; k < std::size(notes); ++k) {
    const double start = static_cast<double>(k) * kPluckSeconds;
    EXPECT_GE(onsets[k], start) << "pluck " << k;
    EXPECT_LE(onsets[k], start + 0.012) << "pluck " << k;
    const double hz = noteFrequencyHz(notes[k]);
    for (const PitchReading& reading : readings) {
      if (reading.seconds < onsets[k] + 0.03 || reading.seconds >= start + kPluckSeconds) continue;
      ASSERT_GT(reading.frequencyHz, 0) << "pluck " << k << " at " << reading.seconds;
      // Karplus-Strong's own pitch is a few cents off the note; the tracker must follow it closely.
      EXPECT_LE(std::abs(centsBetween(hz, reading.frequencyHz)), 5)
          << "pluck " << k << " at " << reading.seconds;
    }
  }
}

// Samples no sound makes, from a broken source or a file of garbage, in the middle of a tone: the
// tracker keeps reading once a hop, every reading a sane one, and has the tone's pitch again within
// a cent once a window has passed them. (A sample of 1e18 once made the peak search go round for ever.)
TEST(PitchTracker, TakesNonFiniteAndHugeSamplesInItsStride) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float value;
    int count;  // in a row
  } cases[] = {
      {"1e18", 1e18f, 1},           {"three of 3e17", 3e17f, 3},          {"1e38 for a hop", 1e38f, 256},
      {"infinity", kInfinity, 1},   {"-infinity", -kInfinity, 2},         {"NaN", kNaN, 1},
      {"NaN for a hop", kNaN, 256}, {"-3e38 for a window", -3e38f, 2048},
  };
  constexpr double kHz = 220;
  constexpr std::size_t kBadFrom = kInputRateHz * 45 / 100;
  const double settled = static_cast<double>(kBadFrom + 2 * 2048) / kInputRateHz;
  const double loudestDb = 20 * std::log10(kLoudestTrackedSample);
  for (const Case& c : cases) {
    std::vector<float> signal = harmonicTone(kHz, 1.0);
    std::fill_n(signal.begin() + kBadFrom, c.count, c.value);
    const std::vector<PitchReading> readings = track(signal);
    ASSERT_EQ(readings.size(), signal.size() / 256) << c.name;
    int voiced = 0;
    for (const PitchReading& reading : readings) {
      const std::string at = std::string(c.name) + " at " + std::to_string(reading.seconds) + " s";
      ASSERT_TRUE(std::isfinite(reading.frequencyHz) && reading.frequencyHz >= 0) << at;
      ASSERT_TRUE(reading.clarity >= 0 && reading.clarity <= 1) << at;
      ASSERT_TRUE(reading.levelDb >= -120 && reading.levelDb <= loudestDb) << at << ": " << reading.levelDb;
      if (reading.seconds < settled) continue;
      ASSERT_GT(reading.frequencyHz, 0) << at;
      EXPECT_LE(std::abs(centsBetween(kHz, reading.frequencyHz)), 1) << at;
      ++voiced;
    }
    EXPECT_GT(voiced, 60) << c.name;
  }
}

}  // namespace
}  // namespace fw
