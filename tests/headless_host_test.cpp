#include "headless_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/program_end.h"

namespace fw {
namespace {

TEST(HeadlessHost, KeepsAKeyboardBufferOfKeysAndDropsTheRest) {
  HeadlessHost host;
  std::vector<std::string> pressed;
  for (char c = 'a'; c < 'a' + 20; ++c) pressed.emplace_back(1, c);
  host.pressKeys(pressed);
  host.pressKeys({"z"});  // a later press finds room again

  std::vector<std::string> taken;
  try {
    for (;;) {
      std::string key = host.pollKey();
      if (!key.empty()) taken.push_back(std::move(key));
    }
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason, ProgramEnd::Reason::scriptEnded);
  }
  std::vector<std::string> expected(pressed.begin(), pressed.begin() + kKeyBufferSize);
  expected.push_back("z");
  EXPECT_EQ(taken, expected);
}

TEST(HeadlessHost, AStepCanAddStepsThatRunBeforeTheScriptEnds) {
  HeadlessHost host;
  bool reached = false;
  host.then([&] {
    host.advance(2);
    host.pressKeys({"b"});
    host.then([&] { reached = true; });
  });
  std::vector<std::string> taken;
  try {
    for (;;) {
      std::string key = host.pollKey();
      if (!key.empty()) taken.push_back(std::move(key));
      host.waitForKey(kNoDeadline);
    }
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason, ProgramEnd::Reason::scriptEnded);
  }
  EXPECT_EQ(taken, std::vector<std::string>{"b"});
  EXPECT_TRUE(reached);
  EXPECT_EQ(host.now(), 2);
}

// A feed is heard from the program time its step ran, each sample once, silence around it; what
// is heard since a look during which the program's own tone sounded is silence, all of it as in
// the window and the page, unless the host listens through headphones.
TEST(HeadlessHost, HearsWhatIsFedAtItsTimeAndSilenceWhileItSounds) {
  for (const bool headphones : {false, true}) {
    HeadlessHost host;
    host.hearWhileSounding = headphones;
    const std::vector<float> ones(kInputRateHz, 1.0f);  // one second
    host.advance(1);
    host.then([&] { host.feedInput(ones); });
    host.advance(100);
    host.then([] {});  // the script's end is far off
    std::vector<float> heard;
    ASSERT_TRUE(host.hear(heard));  // starts the capture at time 0: nothing before it
    EXPECT_TRUE(heard.empty());
    host.sleepUntil(0.5);
    ASSERT_TRUE(host.hear(heard));
    ASSERT_EQ(heard.size(), kInputRateHz / 2u);
    EXPECT_EQ(heard.back(), 0.0f);
    host.sleepUntil(1.25);
    ASSERT_TRUE(host.hear(heard));
    ASSERT_EQ(heard.size(), kInputRateHz * 5u / 4u);
    EXPECT_EQ(heard[kInputRateHz - 1], 0.0f);
    EXPECT_EQ(heard[kInputRateHz], 1.0f);
    EXPECT_EQ(heard.back(), 1.0f);

    // A quarter of a second of the program's own tone, from 1.25 s.
    const Tone tone{440.0, 0.25, 0.25};
    host.play("a", std::span<const Tone>(&tone, 1));
    heard.clear();
    ASSERT_TRUE(host.hear(heard));
    ASSERT_EQ(heard.size(), kInputRateHz / 4u);
    EXPECT_EQ(heard[kInputRateHz / 8], headphones ? 1.0f : 0.0f) << "during the tone";
    host.sleepUntil(2.5);
    heard.clear();
    ASSERT_TRUE(host.hear(heard));
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kInputRateHz));
    EXPECT_EQ(heard.front(), 1.0f) << "after the tone";
    EXPECT_EQ(heard.back(), 0.0f) << "after the feed";

    // The tone again, from 2.5 s, and one look over it and the second after it: the look's span
    // held the tone, so none of it is the guitar's.
    host.feedInput(ones);
    host.play("a", std::span<const Tone>(&tone, 1));
    host.sleepUntil(3.75);
    heard.clear();
    ASSERT_TRUE(host.hear(heard));
    ASSERT_EQ(heard.size(), kInputRateHz * 5u / 4u);
    EXPECT_EQ(heard[kInputRateHz / 8], headphones ? 1.0f : 0.0f) << "during the tone";
    EXPECT_EQ(heard[kInputRateHz / 2], headphones ? 1.0f : 0.0f) << "after the tone, in the same look";
  }
}

TEST(HeadlessHost, KeepsOnlyTheLastSecondsHeardAndCanHaveNoCaptureDevice) {
  HeadlessHost host;
  host.advance(100);
  host.then([] {});
  std::vector<float> heard;
  ASSERT_TRUE(host.hear(heard));
  host.sleepUntil(10);
  ASSERT_TRUE(host.hear(heard));
  EXPECT_EQ(heard.size(), static_cast<std::size_t>(kHeardSecondsKept * kInputRateHz));
  HeadlessHost deaf;
  deaf.hasCaptureDevice = false;
  deaf.advance(1);
  deaf.then([] {});
  EXPECT_FALSE(deaf.hear(heard));
}

}  // namespace
}  // namespace fw
