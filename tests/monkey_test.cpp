// The monkey: a long run of random keys from a fixed seed, weighted towards the keys of whatever
// screen is showing, with short random waits, checking after every key what must always hold.
// FRETWISE_MONKEY_KEYS sets the length (make fuzz runs a million).

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "program_invariants.h"

namespace fw {
namespace {

struct WeightedKey {
  std::string key;
  int weight;
};

// How the monkey knows a screen, and the keys it leans towards there. A new screen is one entry.
struct ScreenKind {
  std::string_view name;
  int row;
  int column;
  std::string_view text;  // shown at (row, column) on this screen and no other
  bool neckShown;
  std::vector<WeightedKey> keys;
  std::string wayOut;  // towards the main menu, to end the run
};

const std::vector<ScreenKind>& screenKinds() {
  static const std::vector<ScreenKind> kinds = {
      {"main menu",
       13,
       30,
       " s --> Scales Practice",
       false,
       {{"s", 8}, {"a", 1}, {"q", 1}, {"p", 1}, {"t", 1}, {"m", 1}, {"o", 1}, {"x", 1}, {keys::escape, 1}},
       "q"},
      // Never "y" here before the end: the run is to end by a quit the monkey asks for.
      {"quit confirmation", 14, 33, "Are you sure?", false, {{"n", 3}, {keys::escape, 1}, {"q", 1}}, "y"},
      {"about",
       12,
       25,
       "  Fretwise 2.1",
       false,
       {{keys::space, 1}, {keys::enter, 1}, {keys::function(1), 1}},
       " "},
      {"scales menu",
       14,
       30,
       " m --> Mode:",
       false,
       {{"p", 4}, {"s", 4}, {"m", 2}, {"e", 1}, {keys::escape, 1}, {"x", 1}},
       "e"},
      {"style menu",
       13,
       27,
       "i -> Ionian",
       false,
       {{"i", 1},
        {"d", 1},
        {"p", 1},
        {"l", 1},
        {"y", 1},
        {"x", 1},
        {"e", 1},
        {"j", 1},
        {"n", 1},
        {"b", 1},
        {"a", 1},
        {"r", 2},
        {keys::escape, 1},
        {"z", 1}},
       keys::escape},
      {"practice screen",
       4,
       62,
       " o:  ->Options",
       true,
       {{keys::space, 6}, {"e", 2}, {"r", 1}, {"o", 1}, {"x", 1}, {"E", 1}, {keys::up, 1}},
       "e"},
      {"options menu", 20, 30, " e --> Exit", false, {{"e", 2}, {keys::escape, 1}, {"x", 1}}, "e"},
  };
  return kinds;
}

const std::vector<WeightedKey> kAnyScreenKeys = {
    {keys::escape, 2}, {keys::enter, 1}, {keys::space, 1}, {"e", 2}, {"q", 1}, {"n", 1}, {"x", 1}};

struct Monkey {
  explicit Monkey(long length) : keysToPress(length) {
    run.startAtMainMenu();
    run.host.then([this] { step(); });
  }

  const ScreenKind* screenShown() const {
    for (const ScreenKind& kind : screenKinds())
      if (run.text(kind.row, kind.column, static_cast<int>(kind.text.size())) == kind.text) return &kind;
    return nullptr;
  }

  std::string pick(const std::vector<WeightedKey>& choices) {
    int total = 0;
    for (const WeightedKey& choice : choices) total += choice.weight;
    int draw = std::uniform_int_distribution<int>(0, total - 1)(random);
    for (const WeightedKey& choice : choices) {
      if (draw < choice.weight) return choice.key;
      draw -= choice.weight;
    }
    return choices.back().key;
  }

  void step() {
    const double now = run.host.now();
    if (now < lastSeconds) finding = "program time went back from " + std::to_string(lastSeconds);
    lastSeconds = now;
    const ScreenKind* screen = screenShown();
    ++visits[screen ? std::string(screen->name) : "a screen the monkey does not know"];
    if (finding.empty()) finding = brokenInvariant(run.program, screen != nullptr && screen->neckShown);
    if (!finding.empty()) {
      finding += " after key " + std::to_string(keysPressed);
      return;  // no further steps: the script ends here
    }

    std::string key;
    if (keysPressed < keysToPress) {
      key = pick(screen ? screen->keys : kAnyScreenKeys);
    } else if (++keysHome > 100) {
      finding = "no way back to the main menu";
      return;
    } else {
      key = screen ? screen->wayOut : keys::escape;
    }
    ++keysPressed;
    // Half the keys follow at once, the others after up to a second and a half.
    const double wait = std::bernoulli_distribution(0.5)(random)
                            ? 0.0
                            : std::uniform_real_distribution<double>(0.0, 1.5)(random);
    const double at = std::max(scriptSeconds, now) + wait;
    run.host.advance(at - scriptSeconds);
    scriptSeconds = at;
    run.host.pressKeys({key});
    run.host.then([this] { step(); });
  }

  long keysToPress;
  HeadlessRun run;
  std::mt19937 random{20240611};
  long keysPressed = 0;
  int keysHome = 0;
  double scriptSeconds = 0;
  double lastSeconds = 0;
  std::string finding;
  std::map<std::string, long> visits;
};

long monkeyKeys() {
  const char* length = std::getenv("FRETWISE_MONKEY_KEYS");
  return length != nullptr ? std::atol(length) : 20000;
}

TEST(Monkey, RandomKeysOnEveryScreenKeepTheProgramSound) {
  Monkey monkey(monkeyKeys());
  const ProgramEnd end = monkey.run.run();
  EXPECT_EQ(monkey.finding, "");
  EXPECT_EQ(end.reason, ProgramEnd::Reason::quit) << end.message;
  EXPECT_GE(monkey.keysPressed, monkey.keysToPress);
  EXPECT_GT(monkey.run.host.now(), 0);
  for (const ScreenKind& kind : screenKinds()) {
    if (kind.name == "options menu") continue;  // not reachable from the menus yet
    EXPECT_GT(monkey.visits[std::string(kind.name)], 0) << "never saw the " << kind.name;
  }
  std::cout << "monkey: " << monkey.keysPressed << " keys, " << monkey.run.host.now()
            << " s of program time, " << monkey.run.host.sounds().size() << " sounds\n";
  for (const auto& [name, count] : monkey.visits) std::cout << "  " << name << ": " << count << "\n";
}

}  // namespace
}  // namespace fw
