/*
 * Checks how a key becomes an event, and how a state, an event and a play mode together give the
 * next step. The first test runs sample keys through playKeyEvent. The second compares playKeyStep
 * with a table written out by hand, then holds that table against the program's own lists of
 * states, events and modes, so that it cannot fall behind them. The stream operators only make
 * failures readable.
 */
#include "music/play_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace fw {

// For the failure messages; found beside the types.
std::ostream& operator<<(std::ostream& out, PlayKeyState state) {
  // Indexed by the enumerator's value, so the names must stand in the order of PlayKeyState, one
  // for each; the cast checks nothing.
  const char* names[] = {"proceed", "paused", "stop", "restart"};
  return out << names[static_cast<int>(state)];
}

// The state prints through the operator above, and a flag shows only when set: the step for a
// pause reads {paused, wait}.
std::ostream& operator<<(std::ostream& out, const PlayKeyStep& step) {
  return out << "{" << step.next << (step.openOptions ? ", options" : "") << (step.waitForKey ? ", wait" : "")
             << "}";
}

std::ostream& operator<<(std::ostream& out, PlayKeyEvent event) {
  const char* names[] = {"stop", "restart", "options", "pauseOrNext", "other"};
  return out << names[static_cast<int>(event)];
}

std::ostream& operator<<(std::ostream& out, PlayKeyMode mode) {
  return out << (mode == PlayKeyMode::step ? "step play" : "continuous");
}

namespace {

// Each kind of key the players may be given, and what it asks for.
TEST(PlayKeys, EveryKeyIsOneEvent) {
  using E = PlayKeyEvent;
  // A letter counts only in lower case and as the whole key: "e" stops, while "E" and "ee" are
  // other.
  const struct {
    std::string key;
    E event;
  } cases[] = {
      {"e", E::stop},          {"r", E::restart},    {"o", E::options},
      {" ", E::pauseOrNext},   {"", E::other},       {"x", E::other},
      {"E", E::other},         {"R", E::other},      {"O", E::other},
      {"s", E::other},         {"p", E::other},      {keys::escape, E::other},
      {keys::enter, E::other}, {keys::up, E::other}, {keys::function(1), E::other},
      {"ee", E::other},
  };
  for (const auto& c : cases) EXPECT_EQ(playKeyEvent(c.key), c.event) << "key \"" << c.key << "\"";
}

// Every state a key is read in, every event, in every play mode: one row a cell.
TEST(PlayKeys, TheWholeMatrixOfStatesEventsAndModes) {
  using S = PlayKeyState;
  using E = PlayKeyEvent;
  constexpr PlayKeyMode step = PlayKeyMode::step;
  constexpr PlayKeyMode continuous = PlayKeyMode::continuous;
  const PlayKeyStep handBack{S::proceed, false, false};
  const PlayKeyStep stop{S::stop, false, false};
  const PlayKeyStep restart{S::restart, false, false};
  // The options key also gives restart as its state; only the openOptions flag tells it from the
  // restart key.
  const PlayKeyStep options{S::restart, true, false};
  const PlayKeyStep pause{S::paused, false, true};
  const PlayKeyStep staysPaused{S::paused, false, true};
  // The state stays proceed but a key is still awaited, so in step play a key without a meaning
  // does not move on to the next note.
  const PlayKeyStep awaitCommand{S::proceed, false, true};

  struct Cell {
    S state;
    E event;
    PlayKeyMode mode;
    PlayKeyStep expected;
  };
  // Two states by five events by two modes make 20 rows. The modes differ only in state proceed,
  // for pauseOrNext and other.
  const std::vector<Cell> cells{
      {S::proceed, E::stop, continuous, stop},
      {S::proceed, E::restart, continuous, restart},
      {S::proceed, E::options, continuous, options},
      {S::proceed, E::pauseOrNext, continuous, pause},
      {S::proceed, E::other, continuous, handBack},
      {S::paused, E::stop, continuous, stop},
      {S::paused, E::restart, continuous, restart},
      {S::paused, E::options, continuous, options},
      {S::paused, E::pauseOrNext, continuous, handBack},
      {S::paused, E::other, continuous, staysPaused},
      {S::proceed, E::stop, step, stop},
      {S::proceed, E::restart, step, restart},
      {S::proceed, E::options, step, options},
      {S::proceed, E::pauseOrNext, step, handBack},
      {S::proceed, E::other, step, awaitCommand},
      // Step play never pauses of itself; were it paused, a space still moves on.
      {S::paused, E::stop, step, stop},
      {S::paused, E::restart, step, restart},
      {S::paused, E::options, step, options},
      {S::paused, E::pauseOrNext, step, handBack},
      {S::paused, E::other, step, staysPaused},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(playKeyStep(c.state, c.event, c.mode), c.expected)
        << c.state << " " << c.event << " " << c.mode;
  }
  // A state, an event or a mode added to the program needs its rows here.
  for (S state : kKeyReadingStates) {
    for (E event : kPlayKeyEvents) {
      for (PlayKeyMode mode : kPlayKeyModes) {
        // The loop above visits only the rows that are there, so a forgotten cell would pass
        // unseen. Here it counts 0 and a doubled one 2, and both fail.
        const auto listed = std::count_if(cells.begin(), cells.end(), [&](const Cell& c) {
          return c.state == state && c.event == event && c.mode == mode;
        });
        EXPECT_EQ(listed, 1) << state << " " << event << " " << mode;
      }
    }
  }
}

}  // namespace
}  // namespace fw
