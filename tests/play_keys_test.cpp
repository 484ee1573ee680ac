#include "music/play_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace fw {

// For the failure messages; found beside the types.
std::ostream& operator<<(std::ostream& out, PlayKeyState state) {
  const char* names[] = {"proceed", "paused", "stop", "restart"};
  return out << names[static_cast<int>(state)];
}

std::ostream& operator<<(std::ostream& out, const PlayKeyStep& step) {
  return out << "{" << step.next << (step.openOptions ? ", options" : "") << (step.waitForKey ? ", wait" : "")
             << "}";
}

namespace {

// Every state the keys are handled in, every kind of key, in both play modes.
TEST(PlayKeys, TheWholeMatrixOfStatesAndKeys) {
  using S = PlayKeyState;
  constexpr bool step = true;
  constexpr bool continuous = false;
  const PlayKeyStep handBack{S::proceed, false, false};
  const PlayKeyStep stop{S::stop, false, false};
  const PlayKeyStep restart{S::restart, false, false};
  const PlayKeyStep options{S::restart, true, false};
  const PlayKeyStep pause{S::paused, false, true};
  const PlayKeyStep staysPaused{S::paused, false, true};
  const PlayKeyStep awaitCommand{S::proceed, false, true};

  // Keys that are no command: none at all, other letters, capitals, Escape, Enter, an arrow.
  const std::vector<std::string> noCommands{"", "x", "E", "O", "R", keys::escape, keys::enter, keys::up};

  struct Case {
    S state;
    std::string key;
    bool stepPlay;
    PlayKeyStep expected;
  };
  std::vector<Case> cases{
      {S::proceed, "e", continuous, stop},
      {S::paused, "e", continuous, stop},
      {S::proceed, "e", step, stop},
      {S::proceed, "r", continuous, restart},
      {S::paused, "r", continuous, restart},
      {S::proceed, "r", step, restart},
      {S::proceed, "o", continuous, options},
      {S::paused, "o", continuous, options},
      {S::proceed, "o", step, options},
      {S::proceed, " ", continuous, pause},
      {S::paused, " ", continuous, handBack},
      {S::proceed, " ", step, handBack},
      // Step play never pauses; a space there still moves on.
      {S::paused, " ", step, handBack},
      {S::paused, "e", step, stop},
  };
  for (const std::string& key : noCommands) {
    cases.push_back({S::proceed, key, continuous, handBack});
    cases.push_back({S::paused, key, continuous, staysPaused});
    cases.push_back({S::proceed, key, step, awaitCommand});
    cases.push_back({S::paused, key, step, staysPaused});
  }
  for (const Case& c : cases) {
    EXPECT_EQ(playKeyStep(c.state, c.key, c.stepPlay), c.expected)
        << c.state << " key \"" << c.key << "\"" << (c.stepPlay ? " step play" : " continuous");
  }
}

}  // namespace
}  // namespace fw
