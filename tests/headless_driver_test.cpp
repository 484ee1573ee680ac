// A scale played through the fretwise-headless binary, as a user of the driver would hear it.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace fw {
namespace {

std::string runDriverScript(const std::string& script) {
  const FixtureFolder folder;
  return runDriver(folder, "", script).output;
}

TEST(HeadlessDriver, PlaysAScaleInQuarterNotesUntilEAndReturnsToTheScalesMenu) {
  const std::string output = runDriverScript("key s\nkey p\nwait 10\nkey e\nwait 1\ntext\n");

  std::vector<std::string> noteTimes;
  std::vector<std::string> tempoTimes;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const auto play = line.find(" play \"");
    if (play == std::string::npos) continue;
    (line.compare(play + 7, 2, "ml") == 0 ? noteTimes : tempoTimes).push_back(line.substr(0, play));
  }
  // Quarter notes at speed 150 from 0 s: the "e" at 10 s lets the note starting then sound, and no other.
  ASSERT_EQ(noteTimes.size(), 26u) << output;
  for (std::size_t i = 0; i < noteTimes.size(); ++i) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%.3f", 0.4 * static_cast<double>(i));
    EXPECT_EQ(noteTimes[i], expected) << output;
  }
  // One tempo string a pass of eight notes.
  EXPECT_EQ(tempoTimes, (std::vector<std::string>{"0.000", "3.200", "6.400", "9.600"})) << output;
  EXPECT_NE(output.find(" m --> Mode:      Ionian "), std::string::npos) << output;
  EXPECT_NE(output.find("11.000 end script\n"), std::string::npos) << output;
}

}  // namespace
}  // namespace fw
