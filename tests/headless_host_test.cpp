#include "platform/headless_host.h"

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

}  // namespace
}  // namespace fw
