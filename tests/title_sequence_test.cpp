#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"

namespace fw {
namespace {

// Program time from the start: the title's picture is built by 3.6 s, its six strings take 0.5 s
// each, and the swing's steps follow every 0.03 s from 6.6 s.
constexpr double kStringsStart = 3.6;
constexpr double kSwingStart = 6.6;

bool showsMainMenu(const HeadlessRun& run) {
  return run.text(13, 30, 22) == " s --> Scales Practice" && run.text(19, 30, 11) == " q --> Quit";
}

TEST(TitleSequence, AnyKeyEndsItAndIsTakenBeforeTheMainMenu) {
  struct Case {
    const char* name;
    double pressedAt;
    std::string key;
  } cases[] = {
      {"a key while the strings are drawn", kStringsStart + 0.6, "s"},
      {"Escape with the first string", 0, keys::escape},
      {"e in the swing", kSwingStart + 1, "e"},
      {"o in the swing", kSwingStart + 2, "o"},
      {"q in the swing", kSwingStart + 3, "q"},
      {"an arrow in the swing", kSwingStart + 4, keys::up},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.host.advance(c.pressedAt);
    run.host.pressKeys({c.key});
    double endedAt = -1;
    run.host.then([&] { endedAt = run.host.now(); });
    run.host.advance(2);
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
    EXPECT_TRUE(showsMainMenu(run)) << c.name;
    EXPECT_EQ(run.program.modeKey, "") << c.name << ": the main menu never saw the key";
    EXPECT_EQ(run.program.clock.state, ClockState::held) << c.name;
    EXPECT_EQ(run.program.clockInMetronome, 0) << c.name;
    EXPECT_TRUE(run.host.sounds().empty()) << c.name << ": the title is silent";
    if (c.pressedAt < kSwingStart) {
      EXPECT_LT(endedAt, kSwingStart) << c.name << ": ended before the swing";
      EXPECT_GE(endedAt, c.pressedAt) << c.name;
    } else {
      EXPECT_LE(endedAt, c.pressedAt + 0.03 + 1e-9) << c.name << ": ended within a step";
    }
  }
}

TEST(TitleSequence, TheSwingUncoversTheTitleLineAsTheBobPassesAndTheWayBackWipesIt) {
  struct Case {
    double at;
    const char* uncovered;  // from column 32
    int blankFrom;          // this column to 48 is blank: not uncovered yet, or wiped again
  } cases[] = {
      {kSwingStart + 0.4, "", 32},
      {kSwingStart + 0.765, "F", 37},          // the bob at column 274
      {kSwingStart + 1.005, "F r e t w", 45},  // at 335
      {kSwingStart + 3.105, "", 32},           // back at 233, on its way to the left end
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.host.advance(c.at);
    run.host.then([&] {
      const std::string line = run.row(22);
      const std::string uncovered = c.uncovered;
      EXPECT_EQ(line.substr(31, uncovered.size()), uncovered) << c.at;
      EXPECT_EQ(line.substr(c.blankFrom - 1, 49 - c.blankFrom), std::string(49 - c.blankFrom, ' ')) << c.at;
      EXPECT_EQ(run.text(4, 28, 26), "hit any key to continue...") << c.at;
    });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  }
  // At the right end the whole line shows, the note sign last.
  HeadlessRun run;
  run.host.advance(kSwingStart + 1.305);
  run.host.then([&] { EXPECT_EQ(run.row(22).substr(31, 19), "F r e t w i s e \u266B"); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

}  // namespace
}  // namespace fw
