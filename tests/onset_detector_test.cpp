#include "platform/onset_detector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "pluck_signal.h"

namespace fw {
namespace {

std::vector<double> onsets(const std::vector<float>& samples) {
  OnsetDetector detector;
  std::vector<double> found;
  detector.feed(samples, found);
  return found;
}

// The plucks of a scale over strings that still ring, at the speeds and with the ringing that listening
// play meets: every pluck is found within 10 ms of where it is, and nothing else is.
TEST(OnsetDetector, FindsEveryPluckWhileTheLastStringStillRings) {
  const std::vector<int> scale{9, 11, 13, 14, 16, 18, 20, 21};
  struct Case {
    const char* name;
    double noteSeconds;
    double ringSeconds;
    int shifted = -1;
    double shiftSeconds = 0;
    double level = 1;
    bool soft = false;
    double noiseLevel = 0;      // white noise of this RMS under the notes
    double attackSeconds = -1;  // how long each note takes to come up; -1: a pluck's none, a soft note's 5 ms
    double fadeSeconds = 0.02;  // how long a pluck takes to be damped
    double scrapeSeconds = 0;   // a pick's scrape, 55 dB down, this long before each pluck
    double withinSeconds = 0.010;
  } cases[] = {
      {"each string damped at the next pluck", 0.5, 0},
      {"ringing 0.1 s into the next", 0.5, 0.1},
      {"ringing 0.2 s into the next", 0.5, 0.2},
      {"legato at 120 a minute, ringing 0.4 s", 0.5, 0.4},
      {"the fifth note 25 ms early", 0.5, 0.2, 4, -0.025},
      {"the fifth note 60 ms late", 0.5, 0.2, 4, 0.06},
      {"0.55 s a note, ringing 0.4 s", 0.55, 0.4},
      {"0.6 s a note, ringing through", 0.6, 0.6},
      {"fast, 0.25 s a note, ringing 0.2 s", 0.25, 0.2},
      {"quiet, 40 dB down", 0.5, 0.2, -1, 0, 0.01},
      {"soft, ringing 0.1 s into the next", 0.5, 0.1, -1, 0, 1, true},
      {"soft, ringing 0.4 s into the next", 0.5, 0.4, -1, 0, 1, true},
      {"soft, the fifth note 25 ms early", 0.5, 0.2, 4, -0.025, 1, true},
      {"soft, 0.55 s a note, ringing through", 0.55, 0.55, -1, 0, 1, true},
      {"ringing 0.2 s, in white noise 20 dB down", 0.5, 0.2, -1, 0, 1, false, 0.01},
      // The string before let go just before the pluck, which comes up slowly (an electric's soft
      // attack): the level dips at the pluck and rises after it.
      {"let go 10 ms before a pluck coming up over 20 ms", 0.3, -0.01, -1, 0, 1, false, 0, 0.02, 0.005},
      {"let go 5 ms before a pluck coming up over 20 ms", 0.3, -0.005, -1, 0, 1, false, 0, 0.02, 0.005},
      // A quiet scrape before each pluck out of silence: the pluck is where the string sounds, and
      // it dates the first note, which every timed grade counts from.
      {"a scrape 12 ms before each pluck out of silence", 0.5, -0.2, -1, 0, 1, false, 0, -1, 0.005, 0.012,
       0.004},
  };
  for (const Case& c : cases) {
    const std::vector<double> starts =
        evenStarts(scale.size(), c.noteSeconds, 0.2, c.shifted, c.shiftSeconds);
    std::vector<float> signal = c.soft ? ringingSoftNotes(scale, starts, c.ringSeconds, 0.6,
                                                          c.attackSeconds < 0 ? 0.005 : c.attackSeconds)
                                       : ringingPlucks(scale, starts, c.ringSeconds, 0.6,
                                                       std::max(0.0, c.attackSeconds), c.fadeSeconds);
    if (c.scrapeSeconds > 0) addScrapes(signal, starts, c.scrapeSeconds, -55);
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.0f, static_cast<float>(c.noiseLevel));
    for (float& sample : signal) sample = sample * static_cast<float>(c.level) + noise(random);
    // The noise coming on with the first sample is a sound beginning too: only what comes after it.
    std::vector<double> found;
    for (const double t : onsets(signal))
      if (t >= 0.1) found.push_back(t);
    std::string listed;
    for (const double t : found) listed += std::to_string(t) + " ";
    EXPECT_EQ(found.size(), starts.size()) << c.name << ": " << listed;
    if (found.size() != starts.size()) continue;
    for (std::size_t k = 0; k < starts.size(); ++k)
      EXPECT_NEAR(found[k], starts[k], c.withinSeconds) << c.name << ", pluck " << k;
  }
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// What is no pluck gives no onset: a string ringing out alone, a steady tone, silence, noise, and a
// string damped (its fall is no rise). Each sound's own start is an onset, and only that.
TEST(OnsetDetector, FindsNoPluckInARingingStringSilenceOrNoise) {
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0.0f, 0.01f);
  std::vector<float> hiss(2 * kInputRateHz);
  for (float& sample : hiss) sample = noise(random);
  std::vector<float> damped = ringingPlucks({1}, {0.2}, 0, 0.5);
  damped.resize(damped.size() + kInputRateHz, 0.0f);
  struct Case {
    const char* name;
    std::vector<float> signal;
    std::size_t onsets;
  } cases[] = {
      {"silence", std::vector<float>(kInputRateHz, 0.0f), 0},
      {"a low E ringing out for 3 s", karplusStrongPluck(noteFrequencyHz(1), 3, 1), 1},
      {"a high E ringing out for 3 s", karplusStrongPluck(noteFrequencyHz(25), 3, 2), 1},
      {"a steady tone", harmonicTone(196, 2), 1},
      {"white noise", hiss, 1},
      {"a string damped, then silence", damped, 1},
  };
  for (const Case& c : cases) {
    std::string listed;
    const std::vector<double> found = onsets(c.signal);
    for (const double t : found) listed += std::to_string(t) + " ";
    EXPECT_EQ(found.size(), c.onsets) << c.name << ": " << listed;
  }
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// With the floor over each bin's noise, soft notes in white noise 20 dB under them are found (the
// detector as it starts out misses three of the eight), as the noise's flicker gives no flux and so
// less flux makes an onset; and the noise alone still gives none.
TEST(OnsetDetector, FindsSoftNotesInNoiseOverItsNoiseFloor) {
  const std::vector<int> scale{9, 11, 13, 14, 16, 18, 20, 21};
  const std::vector<double> starts = evenStarts(scale.size(), 0.5, 0.5);
  std::vector<float> signal = ringingSoftNotes(scale, starts, 0.1);
  addWhiteNoise(signal, 20, 5);
  OnsetDetector::Setup setup;
  setup.noiseFloorOverDb = 6;
  setup.leastFluxDb = 0.85;
  const auto found = [&](const std::vector<float>& samples) {
    OnsetDetector detector(setup);
    std::vector<double> all, after;
    detector.feed(samples, all);
    // The noise coming on with the first sample is a sound beginning too: only what comes after it.
    for (const double t : all)
      if (t >= 0.1) after.push_back(t);
    return after;
  };
  const std::vector<double> onsets = found(signal);
  ASSERT_EQ(onsets.size(), starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k) EXPECT_NEAR(onsets[k], starts[k], 0.015) << k;
  EXPECT_TRUE(found(roomNoise(3, -30, 9)).empty());
}

}  // namespace
}  // namespace fw
