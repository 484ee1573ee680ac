#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "platform/palette.h"
#include "practice/metronome_menu.h"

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

}  // namespace
}  // namespace fw
