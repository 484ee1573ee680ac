#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "platform/palette.h"
#include "practice/metronome_menu.h"
#include "shell/beat_grid.h"

namespace fw {
namespace {

// The first tick of a run comes this long after "p": the lead it is placed with.
constexpr double kFirstTickAfter = 0.1;

bool showsMetronomeMenu(const HeadlessRun& run) {
  return run.text(14, 30, 12) == " n --> Note:" && run.text(16, 30, 11) == " e --> Exit";
}
bool showsMetronomePanel(const HeadlessRun& run) {
  return run.text(12, 63, 6) == "Speed:" && run.text(18, 63, 11) == " e --> Exit";
}

// Start times of the strings sent, and of the ticks among them.
std::vector<double> startTimes(const HeadlessHost& host, const std::string& macro) {
  std::vector<double> times;
  for (const auto& sound : host.sounds()) {
    if (sound.macro == macro) times.push_back(sound.startSeconds);
  }
  return times;
}

TEST(MetronomeMenu, KeysAndTheirEffects) {
  struct Case {
    std::string name;
    int keyshift;
    std::vector<std::string> keys;
    bool returns;
    std::string note;  // metronomeNote after the keys
    int row, column;   // where the screen shows `shown`
    std::string shown;
  } cases[] = {
      {"shows the tick's note", 0, {}, false, "c", 14, 48, "c"},
      {"e returns", 0, {"e"}, true, "c", 15, 30, " p --> Play"},
      {"Escape returns", 0, {keys::escape}, true, "c", 14, 30, " n --> Note:"},
      {"other keys draw the menu again",
       0,
       {"x", "E", "N", "P", keys::enter},
       false,
       "c",
       16,
       30,
       " e --> Exit"},
      {"n opens the keyshift dialog", 0, {"n"}, false, "c", 20, 25, "Enter keyshift:"},
      {"n, 6: F sharp", 0, {"n", "6", keys::enter}, false, "f+", 14, 48, "f+"},
      {"n, 11: B",
       7,
       {"n", keys::backspace, keys::backspace, "1", "1", keys::enter},
       false,
       "b",
       14,
       48,
       "b "},
      {"n, Escape: the note of the keyshift", 4, {"n", keys::escape}, false, "e", 14, 48, "e "},
      {"p runs the metronome", 0, {"p"}, false, "c", 12, 63, "Speed:"},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.program.settings.keyshift = c.keyshift;
    run.host.pressKeys(c.keys);
    run.host.advance(0.5);
    bool returned = false;
    try {
      metronomeMenu(run.program);
      returned = true;
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.reason, ProgramEnd::Reason::scriptEnded) << c.name;
    }
    EXPECT_EQ(returned, c.returns) << c.name;
    EXPECT_EQ(run.program.metronomeNote, c.note) << c.name;
    EXPECT_EQ(run.program.settings.keyshift, c.keyshift) << c.name << ": the keyshift is kept";
    EXPECT_EQ(run.text(c.row, c.column, static_cast<int>(c.shown.size())), c.shown) << c.name;
  }
}

TEST(Metronome, TicksTheChosenNoteFromTheMainMenuAndTheKeyshiftStays) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"m", "n", "6", keys::enter, "p"});
  run.host.advance(1);
  run.host.pressKeys({"e"});
  run.host.then([&] { EXPECT_TRUE(showsMetronomeMenu(run)); });
  run.host.pressKeys({"e"});
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  EXPECT_EQ(startTimes(run.host, "o5 mlf+16").size(), 3u);  // at 0.1, 0.5 and 0.9 s
  EXPECT_EQ(run.host.sounds().size(), 3u);
  EXPECT_EQ(run.program.settings.keyshift, 0);
  EXPECT_EQ(run.text(13, 30, 22), " s --> Scales Practice");
}

TEST(Metronome, OnlyEEndsTheRunWithTheClockHeld) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"m", "p"});
  run.host.advance(0.5);
  for (const std::string& key : {std::string("x"), std::string("E"), keys::escape, std::string("q"),
                                 std::string(" "), std::string("s"), keys::up}) {
    run.host.pressKeys({key});
    run.host.advance(0.1);
  }
  run.host.then([&] {
    EXPECT_TRUE(showsMetronomePanel(run));
    EXPECT_EQ(run.program.clockInMetronome, 1);
    EXPECT_EQ(run.program.clock.state, ClockState::running);
    EXPECT_EQ(run.text(11, 63, 15), "Time:  12:00:01");
    EXPECT_EQ(run.text(12, 69, 5), " 150 ");
    EXPECT_EQ(run.text(13, 70, 8), "Vivace  ");
    EXPECT_EQ(run.text(14, 70, 1), "N");
    EXPECT_EQ(run.text(17, 63, 14), " o --> Options");
  });
  run.host.pressKeys({"e"});
  run.host.then([&] {
    EXPECT_TRUE(showsMetronomeMenu(run));
    EXPECT_EQ(run.program.clockInMetronome, 0);
    EXPECT_EQ(run.program.clock.state, ClockState::held);
    EXPECT_EQ(run.program.modeKey, "m");
  });
  run.host.advance(3);
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  // Ticks every 0.4 s from 0.1 s until "e" at 1.2 s; the one at 1.3 s was already placed, none
  // comes after it.
  const std::vector<double> ticks = startTimes(run.host, "o5 mlc16");
  const std::vector<double> expected{0.1, 0.5, 0.9, 1.3};
  ASSERT_EQ(ticks.size(), expected.size());
  for (std::size_t k = 0; k < ticks.size(); ++k) EXPECT_NEAR(ticks[k], expected[k], 1e-4) << k;
}

// The ticks of a run, its speed and the tempo the player was last given: every tick on the beat
// grid of 60 / speed from the first, to well under a millisecond.
TEST(Metronome, TicksLieOnTheBeatGrid) {
  struct Case {
    int speed;
    const char* lastTempo;
    double seconds;
  } cases[] = {{40, nullptr, 120}, {150, nullptr, 120}, {240, nullptr, 120},
               {97, nullptr, 600}, {240, "t 40", 60},   {60, "t 240", 60}};
  for (const Case& c : cases) {
    const std::string name =
        std::to_string(c.speed) + (c.lastTempo ? std::string(" after ") + c.lastTempo : "");
    HeadlessRun run;
    if (c.lastTempo) run.program.music.parse(c.lastTempo);
    run.startAtMainMenu();
    run.host.then([&run, speed = c.speed] { run.program.settings.speed = speed; });
    run.host.pressKeys({"m", "p"});
    run.host.advance(c.seconds);
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << name;
    const std::vector<double> ticks = startTimes(run.host, "o5 mlc16");
    const double beat = 60.0 / c.speed;
    // Every beat up to the end, and the one placed ahead of it.
    ASSERT_EQ(ticks.size(), static_cast<std::size_t>(std::floor((c.seconds - kFirstTickAfter) / beat)) + 2)
        << name;
    EXPECT_NEAR(ticks[0], kFirstTickAfter, 1e-4) << name;
    double worst = 0;
    for (std::size_t k = 0; k < ticks.size(); ++k)
      worst = std::max(worst, std::fabs(ticks[k] - ticks[0] - static_cast<double>(k) * beat));
    EXPECT_LT(worst, 1.5 / kSampleRateHz) << name << ": to the sample";
  }
}

TEST(Metronome, OptionsHoldTheClockAndTheRunStartsAfreshAtTheNewSpeed) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"m", "p"});
  run.host.advance(1);
  run.host.pressKeys({"o"});
  run.host.then([&] {
    EXPECT_EQ(run.text(20, 30, 11), " e --> Exit") << "the options menu";
    EXPECT_EQ(run.program.clock.state, ClockState::held);
    run.program.settings.speed = 60;
  });
  run.host.advance(2);
  run.host.pressKeys({keys::escape});
  run.host.then([&] {
    EXPECT_TRUE(showsMetronomePanel(run));
    EXPECT_EQ(run.text(12, 69, 4), " 60 ");
    EXPECT_EQ(run.text(13, 70, 8), "--      ");
  });
  run.host.advance(5);
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  // A beat of 0.4 s until "o" at 1.0 s, then a beat of 1 s from the Escape at 3 s to the end at
  // 8 s, with the beat placed ahead of it.
  const std::vector<double> ticks = startTimes(run.host, "o5 mlc16");
  const std::vector<double> expected{0.1, 0.5, 0.9, 3.1, 4.1, 5.1, 6.1, 7.1, 8.1};
  ASSERT_EQ(ticks.size(), expected.size());
  for (std::size_t k = 0; k < ticks.size(); ++k) EXPECT_NEAR(ticks[k], expected[k], 1e-4) << k;
}

// When the bob shows light cyan on its track, sampled every 2 ms.
std::vector<double> flashTimes(const std::string& mute, std::vector<double>& ticks, bool& anySound) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.then([&run, mute] { run.program.settings.mute = mute; });
  run.host.pressKeys({"m", "p"});
  std::vector<double> flashes;
  bool shown = false;
  for (int i = 0; i < 1000; ++i) {
    run.host.advance(0.002);
    run.host.then([&] {
      bool flashing = false;
      for (int x = 161; x < 480; ++x)
        flashing = flashing || run.program.screen.point(x, 348) == colour::lightCyan;
      if (flashing && !shown) flashes.push_back(run.host.now());
      shown = flashing;
    });
  }
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  ticks = startTimes(run.host, "o5 mlc16");
  anySound = !run.host.sounds().empty();
  return flashes;
}

TEST(Metronome, FlashesAtEachEndWithinHalfAStepOfItsTickAndMutedWithoutSound) {
  std::vector<double> ticks;
  bool anySound = false;
  const std::vector<double> flashes = flashTimes("N", ticks, anySound);
  ASSERT_EQ(flashes.size(), 5u);                // 0.1 s to 1.7 s of 2 s
  ASSERT_EQ(ticks.size(), flashes.size() + 1);  // and the tick placed ahead at 2.1 s
  // Within half a step of the tick, either side, as far as sampling every 2 ms can tell: a step
  // at speed 150 turns the pendulum by 150 / 2.3 tenths of a degree, in a cycle of 0.8 s.
  const double halfStep = (150 / 2.3) * 3.14 / 1800 / (2 * std::numbers::pi) * 0.8 / 2;
  for (std::size_t k = 0; k < flashes.size(); ++k) EXPECT_NEAR(flashes[k], ticks[k], halfStep + 0.002) << k;
  std::vector<double> mutedTicks;
  bool mutedSound = true;
  EXPECT_EQ(flashTimes("Y", mutedTicks, mutedSound), flashes);
  EXPECT_FALSE(mutedSound);
}

// The frames of sound clock times, as the host places them.
std::int64_t frameOf(double seconds) {
  return std::llround(seconds * kSampleRateHz);
}

// A run from the main menu with the metronome's settings given, the keys pressed at their times
// from "p", sampled every 2 ms for `seconds`: when the bob shows light cyan (the flashes), and the
// strings sent.
struct SampledRun {
  std::vector<double> flashes;
  std::vector<HeadlessHost::SoundRecord> sounds;
  int speed = 0;
  std::string speedShown, panelRow10, panelRow13, panelRow15;
};
SampledRun sampledRun(const MetronomeSettings& settings,
                      const std::vector<std::pair<double, std::string>>& keys, double seconds) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.then([&run, settings] { run.program.settings.metronome = settings; });
  run.host.pressKeys({"m", "p"});
  SampledRun result;
  bool shown = false;
  std::size_t nextKey = 0;
  const int samples = static_cast<int>(std::lround(seconds / 0.002));
  for (int i = 0; i < samples; ++i) {
    run.host.advance(0.002);
    while (nextKey < keys.size() && keys[nextKey].first <= (i + 1) * 0.002 + 1e-9) {
      run.host.pressKeys({keys[nextKey++].second});
    }
    run.host.then([&] {
      bool flashing = false;
      for (int x = 161; x < 480; ++x)
        flashing = flashing || run.program.screen.point(x, 348) == colour::lightCyan;
      if (flashing && !shown) result.flashes.push_back(run.host.now());
      shown = flashing;
    });
  }
  run.host.then([&] {
    result.speed = run.program.settings.speed;
    result.speedShown = run.text(12, 69, 5);
    result.panelRow10 = run.text(10, 63, 15);
    result.panelRow13 = run.text(13, 63, 15);
    result.panelRow15 = run.text(15, 63, 15);
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  result.sounds = run.host.sounds();
  return result;
}

// Half a step of the swing at a speed, the most a flash may lie from its tick either side.
double halfStepSeconds(int speed) {
  return (speed / 2.3) * 3.14 / 1800 / (2 * std::numbers::pi) * (120.0 / speed) / 2;
}

// "+" and "-" while it swings: the ticks already placed stay on the old grid, the next beat is the
// first of a new grid (on the old grid's frame of that beat, to the sample), and the swing takes
// the new pace at that end, its flashes within half a step of their ticks.
TEST(Metronome, SpeedKeysChangeTheSpeedFromTheNextBeat) {
  struct Case {
    const char* name;
    double at;
    std::string key;
    int presses;
    double changeBeat;  // the first beat on the new grid
    int speed;
    int subdivision = 0;
  } cases[] = {
      {"+ at the right end", 1.05, "+", 1, 1.3, 151},
      {"+ at the left end", 1.45, "+", 1, 1.7, 151},
      {"- three times", 1.45, "-", 3, 1.7, 147},
      {"+ in triplets", 1.05, "+", 1, 1.3, 151, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<double, std::string>> keys;
    for (int i = 0; i < c.presses; ++i) keys.push_back({c.at + 0.001 * i, c.key});
    const MetronomeSettings settings{0, c.subdivision, 0, 0};
    const int perBeat = subdivisionOf(settings).ticksPerBeat;
    const SampledRun run = sampledRun(settings, keys, 4);
    EXPECT_EQ(run.speed, c.speed) << c.name;
    EXPECT_EQ(run.speedShown, " " + std::to_string(c.speed) + " ") << c.name;
    std::vector<double> ticks, beats;
    for (std::size_t k = 0; k < run.sounds.size(); ++k) {
      EXPECT_EQ(run.sounds[k].macro, k % perBeat == 0 ? "o5 mlc16" : "o5 mlc64") << c.name;
      ticks.push_back(run.sounds[k].startSeconds);
      if (k % perBeat == 0) beats.push_back(run.sounds[k].startSeconds);
    }
    const double newTick = 60.0 / c.speed * kSampleRateHz / perBeat;
    std::size_t changed = 0;
    for (std::size_t k = 0; k < ticks.size(); ++k) {
      if (ticks[k] < c.changeBeat - 1e-6) {
        EXPECT_EQ(frameOf(ticks[k]), frameOf(0.1) + std::llround(static_cast<double>(k) * 19200.0 / perBeat))
            << c.name << " " << k;
        changed = k + 1;
      } else {
        EXPECT_EQ(frameOf(ticks[k]),
                  frameOf(c.changeBeat) + std::llround(static_cast<double>(k - changed) * newTick))
            << c.name << ": tick " << k << " on the new grid";
      }
    }
    ASSERT_GT(ticks.size(), changed + 4) << c.name;
    EXPECT_EQ(changed % perBeat, 0u) << c.name << ": the new grid starts at a beat";
    EXPECT_EQ(frameOf(ticks[changed]), frameOf(c.changeBeat)) << c.name;
    // Every beat up to the end of the sampling has its flash, each within half a step.
    std::size_t flashed = 0;
    for (double beat : beats) flashed += beat < 4 - 0.02;
    ASSERT_EQ(run.flashes.size(), flashed) << c.name;
    for (std::size_t k = 0; k < run.flashes.size(); ++k) {
      const int speed = beats[k] < c.changeBeat - 1e-6 ? 150 : c.speed;
      EXPECT_NEAR(run.flashes[k], beats[k], halfStepSeconds(speed) + 0.002) << c.name << " " << k;
    }
  }
}

// A meter and a subdivision: the bar's first beat an octave up, the groups' first beats of an
// eighth meter an octave up and shorter, softer ticks between the beats, all on one grid of frames.
TEST(Metronome, MetersAndSubdivisionsTickOnOneGridWithTheirAccents) {
  struct Case {
    MetronomeSettings settings;
    std::vector<std::string> firstTicks;
    std::string panel;
  } cases[] = {
      {{2, 2, 0, 0},
       {"o6 mlc16", "o5 mlc64", "o5 mlc64", "o5 mlc16", "o5 mlc64", "o5 mlc64", "o5 mlc16", "o5 mlc64",
        "o5 mlc64", "o6 mlc16"},
       "3/4 Triplets   "},
      {{5, 0, 0, 0},
       {"o6 mlc16", "o5 mlc16", "o5 mlc16", "o6 mlc32", "o5 mlc16", "o5 mlc16", "o6 mlc16"},
       "6/8            "},
      {{0, 3, 0, 0}, {"o5 mlc16", "o5 mlc64", "o5 mlc64", "o5 mlc64", "o5 mlc16"}, "Sixteenths     "},
  };
  for (const MetronomeSettings& settings : {cases[0].settings, cases[1].settings, cases[2].settings}) {
    const auto& c = *std::find_if(std::begin(cases), std::end(cases),
                                  [&](const Case& x) { return x.settings == settings; });
    const SampledRun run = sampledRun(c.settings, {}, 3);
    EXPECT_EQ(run.panelRow15, c.panel);
    ASSERT_GE(run.sounds.size(), c.firstTicks.size());
    for (std::size_t k = 0; k < c.firstTicks.size(); ++k)
      EXPECT_EQ(run.sounds[k].macro, c.firstTicks[k]) << k;
    const int perBeat = subdivisionOf(c.settings).ticksPerBeat;
    const double interval = 60.0 / 150 * kSampleRateHz / perBeat;
    EXPECT_GT(run.sounds.back().startSeconds, 3.0 - 0.4 / perBeat) << "ticking to the end";
    for (std::size_t k = 0; k < run.sounds.size(); ++k)
      EXPECT_EQ(frameOf(run.sounds[k].startSeconds),
                frameOf(run.sounds[0].startSeconds) + std::llround(static_cast<double>(k) * interval))
          << k;
    // The pendulum flashes at the beats only.
    EXPECT_EQ(run.flashes.size(), 8u);
  }
}

// The gap trainer: a bar of 2/4 ticking, a bar silent, the pendulum swinging and flashing on.
TEST(Metronome, TheGapTrainerKeepsItsBarsSilentWhileThePendulumSwings) {
  const SampledRun run = sampledRun({1, 0, 1, 1}, {}, 4);
  EXPECT_EQ(run.panelRow10, "Gap:   1+1     ");
  EXPECT_EQ(run.panelRow15, "2/4            ");
  std::vector<double> ticks;
  for (const auto& sound : run.sounds) ticks.push_back(sound.startSeconds);
  const std::vector<double> expected{0.1, 0.5, 1.7, 2.1, 3.3, 3.7};
  ASSERT_EQ(ticks.size(), expected.size());
  for (std::size_t k = 0; k < ticks.size(); ++k) EXPECT_NEAR(ticks[k], expected[k], 1e-9) << k;
  EXPECT_EQ(run.flashes.size(), 10u) << "a flash every beat, silent or not";
}

// Four taps of "t" at a speed, timed by the tests' clock, set it to within a bpm, while it swings
// (the taps counted in the tempo's place until the series ends) and in the menu alike.
TEST(Metronome, TapTempoInTheRunAndInTheMenu) {
  for (const int speed : {40, 63, 97, 150, 201, 240}) {
    const double beat = 60.0 / speed;
    std::vector<std::pair<double, std::string>> keys;
    for (int k = 0; k < 4; ++k) keys.push_back({1.0 + k * beat, "t"});
    const SampledRun run = sampledRun({}, keys, 1.0 + 3 * beat + 0.05);
    EXPECT_LE(std::abs(run.speed - speed), 1) << speed;
    EXPECT_EQ(run.speedShown.substr(0, std::to_string(run.speed).size() + 1), " " + std::to_string(run.speed))
        << speed;
    EXPECT_EQ(run.panelRow13, "Tempo: Tap 4   ") << speed;

    HeadlessRun menu;
    menu.startAtMainMenu();
    menu.host.pressKeys({"m"});
    for (int k = 0; k < 4; ++k) {
      menu.host.advance(k == 0 ? 0.5 : beat);
      menu.host.pressKeys({"t"});
    }
    menu.host.then([&] {
      std::string shown = std::to_string(menu.program.settings.speed) + " (4)";
      shown.resize(10, ' ');
      EXPECT_EQ(menu.text(10, 48, 10), shown);
    });
    // Once the series is over, the menu drawn again shows the speed alone.
    menu.host.advance(3);
    menu.host.pressKeys({"x"});
    menu.host.then([&] {
      std::string shown = std::to_string(menu.program.settings.speed);
      shown.resize(10, ' ');
      EXPECT_EQ(menu.text(10, 48, 10), shown);
    });
    EXPECT_EQ(menu.run().reason, ProgramEnd::Reason::scriptEnded);
    EXPECT_LE(std::abs(menu.program.settings.speed - speed), 1) << speed << " in the menu";
  }
}

// "m" and "s" step through the meters and the subdivisions and back to none; "g" takes the gap
// trainer's bars typed in place, "2+1" or "2 1", and anything short of two numbers turns it off.
TEST(MetronomeMenu, MeterSubdivisionAndGapKeys) {
  struct Case {
    std::string name;
    std::vector<std::string> keys;
    MetronomeSettings after;
    int row;
    std::string shown;  // from column 30, 28 cells
  } cases[] = {
      {"shown off", {}, {}, 11, " m --> Meter:     off       "},
      {"m once", {"m"}, {1, 0, 0, 0}, 11, " m --> Meter:     2/4       "},
      {"m to 12/8",
       {"m", "m", "m", "m", "m", "m", "m", "m"},
       {8, 0, 0, 0},
       11,
       " m --> Meter:     12/8      "},
      {"m round to none",
       {"m", "m", "m", "m", "m", "m", "m", "m", "m"},
       {},
       11,
       " m --> Meter:     off       "},
      {"s to sixteenths", {"s", "s", "s"}, {0, 3, 0, 0}, 12, " s --> Subdivide: Sixteenths"},
      {"s round to none", {"s", "s", "s", "s"}, {}, 12, " s --> Subdivide: off       "},
      {"g 2+1", {"g", "2", "+", "1", keys::enter}, {0, 0, 2, 1}, 13, " g --> Gap bars:  2+1       "},
      {"g 4 2", {"g", "4", " ", "2", keys::enter}, {0, 0, 4, 2}, 13, " g --> Gap bars:  4+2       "},
      {"g 40+1 kept to 16",
       {"g", "4", "0", "+", "1", keys::enter},
       {0, 0, 16, 1},
       13,
       " g --> Gap bars:  16+1      "},
      {"g 3 alone is off", {"g", "3", keys::enter}, {}, 13, " g --> Gap bars:  off       "},
      {"g 0+2 is off", {"g", "0", "+", "2", keys::enter}, {}, 13, " g --> Gap bars:  off       "},
      {"g, Escape keeps it",
       {"g", "2", "+", "1", keys::enter, "g", "5", keys::escape},
       {0, 0, 2, 1},
       13,
       " g --> Gap bars:  2+1       "},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.host.pressKeys(c.keys);
    run.host.advance(0.5);
    try {
      metronomeMenu(run.program);
    } catch (const ProgramEnd&) {
    }
    EXPECT_EQ(run.program.settings.metronome, c.after) << c.name;
    EXPECT_EQ(run.text(c.row, 30, 28), c.shown) << c.name;
  }
}

}  // namespace
}  // namespace fw
