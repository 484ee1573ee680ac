#include "options/latency_calibration.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "headless_fixture.h"
#include "music/listening.h"
#include "music/scale_construction.h"
#include "options/setup_extras.h"
#include "options/setup_file.h"
#include "platform/own_sound_watch.h"
#include "platform/round_trip.h"
#include "pluck_signal.h"

namespace fw {
namespace {

// ---- Finding the clicks in what the input heard ----

constexpr int kRate = kInputRateHz;

// How the input heard the calibration's six clicks, the first at 0.25 s: each `trip` late (plus its own
// `jitter`, alternately early and late), `level` peak, echoed where asked, under noise and hum.
struct HeardClicks {
  double trip = 0.03;
  double level = 0.3;
  std::vector<int> missing;
  double jitter = 0;
  struct Echo {
    double after, gain;
  };
  std::vector<Echo> echoes;
  double noiseDb = -200;  // RMS, dB of full scale
  double humLevel = 0;
};

std::vector<double> clickTimes() {
  std::vector<double> times;
  for (int i = 0; i < LatencyCalibration::kClicks; ++i)
    times.push_back(LatencyCalibration::kQuietSeconds + LatencyCalibration::clickSeconds(i));
  return times;
}

// A click as a speaker and microphone give it back: a 2 kHz burst of 20 ms, rising over 1 ms.
void addClick(std::vector<float>& signal, double at, double level) {
  const auto first = static_cast<std::size_t>(std::llround(at * kRate));
  const auto length = static_cast<std::size_t>(0.02 * kRate);
  for (std::size_t i = 0; i < length && first + i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double rise = std::min(1.0, t / 0.001);
    signal[first + i] += static_cast<float>(level * rise * std::sin(2 * std::numbers::pi * 2000 * t));
  }
}

std::vector<float> heardClicks(const HeardClicks& c) {
  const std::vector<double> times = clickTimes();
  std::vector<float> signal(static_cast<std::size_t>((times.back() + 0.5) * kRate), 0.0f);
  for (std::size_t k = 0; k < times.size(); ++k) {
    if (std::find(c.missing.begin(), c.missing.end(), static_cast<int>(k)) != c.missing.end()) continue;
    const double at = times[k] + c.trip + (k % 2 == 0 ? c.jitter : -c.jitter);
    addClick(signal, at, c.level);
    for (const HeardClicks::Echo& echo : c.echoes) addClick(signal, at + echo.after, c.level * echo.gain);
  }
  if (c.noiseDb > -200) {
    const std::vector<float> noise = roomNoise(static_cast<double>(signal.size()) / kRate, c.noiseDb, 5);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] += noise[i];
  }
  if (c.humLevel > 0) addHum(signal, 50, c.humLevel);
  return signal;
}

TEST(RoundTrip, FindsTheClicksOrSaysWhyNot) {
  using Verdict = RoundTripFinding::Verdict;
  const struct Case {
    const char* what;
    HeardClicks heard;  // trip, level, missing, jitter, echoes, noise dB, hum
    Verdict verdict;
    double seconds;  // when measured
    double within;
  } cases[] = {
      {"clean, 30 ms", {0.03, 0.3, {}, 0, {}, -200, 0}, Verdict::measured, 0.030, 0.0003},
      {"clean, 2 ms", {0.002, 0.3, {}, 0, {}, -200, 0}, Verdict::measured, 0.002, 0.0003},
      {"clean, 300 ms", {0.3, 0.3, {}, 0, {}, -200, 0}, Verdict::measured, 0.3, 0.0003},
      {"heard 12 ms before the clock reached it",
       {-0.012, 0.3, {}, 0, {}, -200, 0},
       Verdict::measured,
       -0.012,
       0.0003},
      {"white noise 26 dB under the clicks' peak",
       {0.045, 0.3, {}, 0, {}, -36.5, 0},
       Verdict::measured,
       0.045,
       0.0015},
      {"mains hum 20 dB under", {0.045, 0.3, {}, 0, {}, -200, 0.03}, Verdict::measured, 0.045, 0.0015},
      {"quiet, -40 dBFS, in a quiet room", {0.07, 0.01, {}, 0, {}, -75, 0}, Verdict::measured, 0.07, 0.0015},
      {"two clicks missing", {0.02, 0.3, {1, 4}, 0, {}, -200, 0}, Verdict::measured, 0.02, 0.0003},
      {"each echoed twice, nearly as loud and louder",
       {0.02, 0.3, {}, 0, {{0.025, 0.9}, {0.06, 1.4}}, -200, 0},
       Verdict::measured,
       0.02,
       0.0003},
      {"a little jitter, within the agreement",
       {0.05, 0.3, {}, 0.001, {}, -200, 0},
       Verdict::measured,
       0.05,
       0.0012},
      {"three clicks missing", {0.03, 0.3, {0, 2, 5}, 0, {}, -200, 0}, Verdict::notHeard, 0, 0},
      {"none at all", {0.03, 0.3, {0, 1, 2, 3, 4, 5}, 0, {}, -200, 0}, Verdict::notHeard, 0, 0},
      {"too quiet: -56 dBFS", {0.03, 0.0015, {}, 0, {}, -200, 0}, Verdict::notHeard, 0, 0},
      {"noise as loud as the clicks", {0.03, 0.3, {}, 0, {}, -12, 0}, Verdict::notHeard, 0, 0},
      {"later than the longest round trip", {0.4, 0.3, {}, 0, {}, -200, 0}, Verdict::notHeard, 0, 0},
      {"earlier than the earliest", {-0.12, 0.3, {}, 0, {}, -200, 0}, Verdict::notHeard, 0, 0},
      {"heard at times 20 ms apart", {0.1, 0.3, {}, 0.01, {}, -200, 0}, Verdict::uneven, 0, 0},
  };
  const std::vector<double> clicks = clickTimes();
  for (const Case& c : cases) {
    const std::vector<float> heard = heardClicks(c.heard);
    const RoundTripFinding finding = findRoundTrip(clicks, heard, kRate);
    EXPECT_EQ(finding.verdict, c.verdict) << c.what << ", " << finding.clicksHeard << " heard";
    if (c.verdict == Verdict::measured) {
      EXPECT_NEAR(finding.seconds, c.seconds, c.within) << c.what;
    }
  }
  EXPECT_EQ(findRoundTrip(clicks, {}, kRate).verdict, Verdict::notHeard) << "nothing heard";
}

// When the input heard its samples: a device hands them over in blocks some time after they came
// in, and the look soonest after a block tells it best; the sound clock wavers about the monotonic
// one either way, and its middle counts.
TEST(RoundTrip, TellsWhenTheInputHeardItsSamplesFromTheLooksAtIt) {
  const struct Case {
    const char* what;
    std::vector<std::array<double, 3>> looks;  // monotonic, sound clock, samples handed over in all
    std::optional<double> start;               // the sound clock's time of the first sample
  } cases[] = {
      {"no look", {}, std::nullopt},
      {"looks that brought nothing", {{1.0, 1.0, 0}, {1.02, 1.02, 0}}, std::nullopt},
      {"every sample up to the look", {{1.0, 1.0, 0}, {1.5, 1.5, 22050}, {2.0, 2.0, 44100}}, 1.0},
      {"blocks handed over late, the earliest counts",
       {{1.0, 1.0, 0}, {1.23, 1.23, 8820}, {1.43, 1.43, 17640}, {1.61, 1.61, 26460}},
       1.01},
      {"a look that brought nothing new says nothing", {{1.0, 1.0, 4410}, {1.3, 1.3, 4410}}, 0.9},
      {"a sound clock 3 s ahead, wavering by 10 ms",
       {{1.0, 4.0, 0}, {1.2, 4.21, 8820}, {1.4, 4.39, 17640}, {1.6, 4.6, 26460}, {1.8, 4.81, 35280}},
       4.0},
      {"only the last three looks are kept, as the devices drift",
       {{1.0, 1.0, 0}, {1.5, 1.5, 22491}, {2.0, 2.0, 44100}, {2.5, 2.5, 66150}, {3.0, 3.0, 88200}},
       1.0},
  };
  for (const Case& c : cases) {
    HeardTimes times(kRate, 3);
    for (const auto& [monotonic, sound, count] : c.looks)
      times.look(monotonic, sound, static_cast<std::size_t>(count));
    ASSERT_EQ(times.known(), c.start.has_value()) << c.what;
    if (c.start) {
      EXPECT_NEAR(times.soundSecondsOf(0), *c.start, 1e-9) << c.what;
      EXPECT_NEAR(times.soundSecondsOf(0.5), *c.start + 0.5, 1e-9) << c.what;
    }
  }
}

// Sound placed for the input to hear is not silenced while it ends the timeline; sound before it
// and sound after it are, as always. Frames as in the rule's own table: the device stood at
// `before` at the last look and at `played` now.
TEST(RoundTrip, OurSoundPlacedToBeHeardIsNotSilenced) {
  const struct Case {
    const char* what;
    std::vector<std::pair<std::int64_t, std::int64_t>> heard;  // placed: timeline end before, after
    std::int64_t before, played, end;
    bool silenced;
  } cases[] = {
      {"a click sounding", {{0, 5000}}, 1000, 2000, 5000, false},
      {"several clicks queued", {{0, 5000}, {5000, 9000}, {9000, 13000}}, 1000, 2000, 13000, false},
      {"a tone before the clicks, still sounding", {{3000, 8000}}, 1000, 2000, 8000, true},
      {"a tone before the clicks, over by the last look", {{3000, 8000}}, 4000, 6000, 8000, false},
      {"a tone between two clicks", {{0, 5000}, {7000, 9000}}, 6000, 6500, 9000, true},
      {"a tone placed after the clicks", {{0, 5000}}, 1000, 2000, 9000, true},
  };
  for (const Case& c : cases) {
    OwnSoundWatch watch;
    watch.look(c.before, 0, 0);
    for (const auto& [endBefore, heardEnd] : c.heard) watch.placedHeard(endBefore, heardEnd);
    EXPECT_EQ(watch.look(c.played, c.end, 0), c.silenced) << c.what;
  }
}

// ---- The headless host's known round trip ----

// The first frame from `from` on whose sample is not silence.
std::optional<std::size_t> firstSound(const std::vector<float>& samples, std::size_t from = 0) {
  for (std::size_t i = from; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > 1e-4f) return i;
  }
  return std::nullopt;
}

TEST(HeadlessHost, WiredBackHearsItsOwnSoundAndWhatIsFedTheDelayLate) {
  const Tone tone{1000.0, 0.1, 0.1};
  for (const bool placedToBeHeard : {false, true}) {
    HeadlessHost host;
    host.loopBack = true;
    host.inputDelaySeconds = 0.04;
    host.advance(100);
    host.then([] {});
    std::vector<float> heard;
    ASSERT_TRUE(host.hear(heard));  // the capture starts at 0
    if (placedToBeHeard) {
      host.playHeardAt("x", std::span<const Tone>(&tone, 1), 0.5);
    } else {
      host.playAt("x", std::span<const Tone>(&tone, 1), 0.5);
    }
    host.sleepUntil(1);
    ASSERT_TRUE(host.hear(heard));
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kInputRateHz));
    if (placedToBeHeard) {
      // The synthesiser's attack starts from silence on the tone's first frame.
      EXPECT_NEAR(static_cast<double>(firstSound(heard).value_or(0)), 0.54 * kInputRateHz, 1.5)
          << "40 ms after its place";
      EXPECT_FALSE(firstSound(heard, static_cast<std::size_t>(0.65 * kInputRateHz))) << "and over";
    } else {
      EXPECT_FALSE(firstSound(heard)) << "silenced, as every host silences its own sound";
    }
  }
  // What is fed comes the delay late too.
  HeadlessHost host;
  host.loopBack = true;
  host.inputDelaySeconds = 0.04;
  host.advance(100);
  host.then([] {});
  std::vector<float> heard;
  ASSERT_TRUE(host.hear(heard));
  host.sleepUntil(0.5);
  host.feedInput(std::vector<float>(100, 0.5f));
  host.sleepUntil(1);
  ASSERT_TRUE(host.hear(heard));
  EXPECT_EQ(firstSound(heard), static_cast<std::size_t>(0.54 * kInputRateHz));
}

// The driver's --latency: the same wiring, for a user trying the calibration.
TEST(HeadlessDriver, LatencyWiresTheOutputToTheInputWithTheDelayAsked) {
  const FixtureFolder folder;
  const DriverResult result = runDriver(folder, "--latency 37", "key o p l\nwait 5\ntext\n");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("18                     ? ?       l --> Latency:   37 ms"), std::string::npos)
      << result.output;
  for (const char* refused : {"--latency", "--latency -1", "--latency 1001", "--latency 2.5", "--latency x"})
    EXPECT_EQ(runDriver(folder, refused, "").status, 2) << refused;
}

// ---- Calibrating from the practice tools menu ----

struct CalibrationRun : HeadlessRun {
  explicit CalibrationRun(std::optional<double> latencySeconds) {
    if (latencySeconds) {
      host.loopBack = true;
      host.inputDelaySeconds = *latencySeconds;
    }
    startAtMainMenu();
    script("key o p l\nwait 5\n");
  }
  std::string latencyShown() const { return text(18, 30, 25); }
  std::string message() const { return text(21, 30, 26); }
};

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(LatencyCalibration, KeepsTheRoundTripOfTheClicksItHears) {
  for (const int ms : {0, 1, 12, 37, 250, 349}) {
    CalibrationRun run(ms / 1000.0);
    std::string shown, message;
    run.host.then([&] {
      shown = run.latencyShown();
      message = run.message();
    });
    run.run();
    EXPECT_EQ(run.program.settings.latencyMs, ms);
    EXPECT_EQ(shown, padded(" l --> Latency:   " + std::to_string(ms) + " ms", 25)) << ms;
    EXPECT_EQ(message, std::string(26, ' ')) << ms;
    // A rest that wakes the device, six clicks, and nothing else.
    std::vector<std::string> sounds;
    for (const std::string& sound : run.heard()) sounds.push_back(sound.substr(6));
    EXPECT_EQ(sounds,
              (std::vector<std::string>{"t120 p8", "t120 ms o6 b64", "t120 ms o6 b64", "t120 ms o6 b64",
                                        "t120 ms o6 b64", "t120 ms o6 b64", "t120 ms o6 b64"}))
        << ms;
  }
}

TEST(LatencyCalibration, RefusesWhatItCannotHearAndKeepsTheValueItHad) {
  const struct Case {
    const char* what;
    std::optional<double> latency;
    bool captureDevice;
    double noiseDb;  // a room fed meanwhile; 0 for none
    const char* said;
  } cases[] = {
      {"no capture device", 0.02, false, 0, "No input device"},
      {"the output does not reach the input", std::nullopt, true, 0, "Clicks not heard clearly"},
      {"longer than it looks for", 0.4, true, 0, "Clicks not heard clearly"},
      {"a room louder than the clicks", 0.02, true, -3, "Clicks not heard clearly"},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    if (c.latency) {
      run.host.loopBack = true;
      run.host.inputDelaySeconds = *c.latency;
    }
    run.host.hasCaptureDevice = c.captureDevice;
    run.startAtMainMenu();
    run.host.then([&] {
      run.program.settings.latencyMs = 23;
      if (c.noiseDb < 0) run.host.feedInput(roomNoise(6, c.noiseDb, 3));
    });
    run.script("key o p l\nwait 5\n");
    std::string message, shown;
    run.host.then([&] {
      message = run.text(21, 30, 26);
      shown = run.text(18, 48, 7);
    });
    // The next key's action takes the message away.
    run.script("key c\n");
    std::string afterwards;
    run.host.then([&] { afterwards = run.text(21, 30, 26); });
    run.run();
    EXPECT_EQ(message, padded(c.said, 26)) << c.what;
    EXPECT_EQ(shown, "23 ms  ") << c.what;
    EXPECT_EQ(run.program.settings.latencyMs, 23) << c.what;
    EXPECT_EQ(afterwards, std::string(26, ' ')) << c.what;
  }
}

TEST(LatencyCalibration, TheMenuSaysNotSetUntilMeasured) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.script("key o p\n");
  std::string shown;
  run.host.then([&] { shown = run.text(18, 30, 25); });
  run.run();
  EXPECT_EQ(shown, " l --> Latency:   Not set");
}

// ---- The setting line ----

TEST(LatencyCalibration, TheSetupFileHoldsALineOnlyOnceMeasured) {
  const std::string nine = setupFileText(Settings{});
  const struct Case {
    const char* what;
    int latencyMs;
    std::string extra;
  } cases[] = {
      {"not measured", kLatencyUnset, ""},
      {"measured", 37, "\"Latency\",37\r\n"},
      {"measured as nothing at all", 0, "\"Latency\",0\r\n"},
      {"measured below nothing", -8, "\"Latency\",-8\r\n"},
      {"the longest", 1000, "\"Latency\",1000\r\n"},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.latencyMs = c.latencyMs;
    EXPECT_EQ(setupFileText(settings), nine + c.extra) << c.what;
    Settings back;
    back.latencyMs = 500;  // a file without the line is read as not measured
    const SetupFileRead read = readSetupFields(nine + c.extra, back);
    EXPECT_TRUE(read.complete && read.valid) << c.what;
    EXPECT_EQ(back.latencyMs, c.latencyMs) << c.what;
  }
  for (const char* refused : {"\"Latency\",1001\r\n", "\"Latency\",-101\r\n", "\"Latency\",2.5\r\n"}) {
    Settings back;
    back.latencyMs = 40;
    EXPECT_FALSE(readSetupFields(nine + refused, back).valid) << refused;
    EXPECT_EQ(back.latencyMs, 40) << refused << ": as before the reading";
  }
}

TEST(LatencyCalibration, WIsWhatWritesTheMeasuredLatency) {
  CalibrationRun run(0.045);
  run.script("key e w enter\n");
  run.run();
  EXPECT_EQ(run.folder.read("fretw.sup"), setupFileText(Settings{}) + "\"Latency\",45\r\n");
}

// ---- Listening takes it off ----

// With a known round trip measured, a pluck heard that long after it was played is dated when it
// was played; without the measurement, when it was heard.
TEST(LatencyCalibration, ListeningDatesAPluckWhenItWasPlayed) {
  for (const bool calibrated : {false, true}) {
    HeadlessRun run;
    run.host.loopBack = true;
    run.host.inputDelaySeconds = 0.06;
    run.startAtMainMenu();
    if (calibrated) run.script("key o p l\nwait 5\nkey e e\n");
    run.script("wait 1\n");
    std::optional<double> pluckedAt, datedAt;
    run.host.then([&] {
      Listening listening(run.program);
      for (int i = 0; i < 10; ++i) listening.next();
      pluckedAt = run.program.host.soundSeconds();
      run.host.feedInput(karplusStrongPluck(noteFrequencyHz(8), 1.0, 3));
      for (int i = 0; i < 30 && !datedAt; ++i) {
        listening.next();
        if (!listening.onsets().empty()) datedAt = listening.playedSeconds(listening.onsets().front());
      }
    });
    // Room for the listening above: the script's end lies beyond it.
    run.host.advance(100);
    run.host.then([] {});
    run.run();
    ASSERT_TRUE(datedAt) << calibrated;
    EXPECT_EQ(run.program.settings.latencyMs, calibrated ? 60 : kLatencyUnset);
    // The onset detector's own lag is the same either way; what differs is the round trip.
    EXPECT_NEAR(*datedAt - *pluckedAt, calibrated ? 0.0 : 0.06, 0.012) << calibrated;
  }
}

// The whole way: calibrated on a sound card with a 60 ms round trip, a timed scale whose fifth note
// comes 60 ms late is graded as on a card with none: the others on the beat, that one late by 60.
TEST(LatencyCalibration, ATimedScaleIsGradedAtItsPlucksAfterCalibrating) {
  Settings settings;
  Random random;
  const ScaleSteps steps = *findScaleSteps("Ionian");
  const ScalePass scale = nextPass(steps, scaleRange(settings, steps), settings, random);
  std::vector<float> plucks;
  for (std::size_t k = 0; k < scale.size(); ++k) {
    // A quarter at speed 150 is 0.4 s; the pluck before the fifth rings 60 ms longer.
    const std::vector<float> pluck =
        karplusStrongPluck(noteFrequencyHz(scale[k]), k == 3 ? 0.46 : 0.4, static_cast<std::uint32_t>(k + 7));
    plucks.insert(plucks.end(), pluck.begin(), pluck.end());
  }
  HeadlessRun run;
  run.host.loopBack = true;
  run.host.inputDelaySeconds = 0.06;
  run.startAtMainMenu();
  run.script("key o p l\nwait 5\nkey e e\nkey s\nkey l\nkey t\nwait 0.1\n");
  run.host.then([&] { run.host.feedInput(plucks); });
  run.script("wait 5\n");
  std::vector<std::string> lines;
  run.host.then([&] {
    for (int r = 12; r < 18; ++r) lines.push_back(run.text(r, 26, 32));
  });
  run.run();
  EXPECT_EQ(run.program.settings.latencyMs, 60);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(0, 17), "Notes:          8");
  EXPECT_EQ(lines[1].substr(0, 17), "Wrong notes:    0");
  int late = -1;
  ASSERT_EQ(std::sscanf(lines[5].c_str(), "Furthest off:   late %d ms", &late), 1) << lines[5];
  EXPECT_NEAR(late, 60, 12);
}

}  // namespace
}  // namespace fw
