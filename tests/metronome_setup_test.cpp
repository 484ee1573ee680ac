// The metronome's lines in the setup file: written only when off their defaults, read back as
// written, and refused when they hold what the metronome cannot take.

#include <gtest/gtest.h>

#include <string>

#include "options/setup_extras.h"
#include "options/setup_file.h"

namespace fw {
namespace {

TEST(MetronomeSetupLines, WrittenOnlyWhenSetAndReadBack) {
  struct Case {
    const char* name;
    MetronomeSettings metronome;
    std::string lines;
  } cases[] = {
      {"defaults: no line", {}, ""},
      {"a meter", {5, 0, 0, 0}, "\"Meter\",\"6/8\"\r\n"},
      {"a subdivision", {0, 2, 0, 0}, "\"Subdivision\",\"Triplets\"\r\n"},
      {"the gap trainer", {0, 0, 2, 1}, "\"Gap trainer\",\"2+1\"\r\n"},
      {"all three",
       {8, 3, 16, 4},
       "\"Meter\",\"12/8\"\r\n\"Subdivision\",\"Sixteenths\"\r\n\"Gap trainer\",\"16+4\"\r\n"},
  };
  const std::string nine = setupFileText(Settings{});
  for (const Case& c : cases) {
    Settings settings;
    settings.metronome = c.metronome;
    const std::string text = setupFileText(settings);
    EXPECT_EQ(text, nine + c.lines) << c.name;
    Settings back;
    back.metronome = {3, 1, 1, 1};  // a file without the lines gives the defaults
    EXPECT_TRUE(readSetupFields(text, back).valid) << c.name;
    EXPECT_EQ(back, settings) << c.name;
  }
}

TEST(MetronomeSetupLines, ValuesTheMetronomeCannotTakeAreRefused) {
  const std::string nine = setupFileText(Settings{});
  for (const std::string line :
       {"\"Meter\",\"6/4\"", "\"Meter\",4", "\"Subdivision\",\"Quintuplets\"", "\"Gap trainer\",\"2\"",
        "\"Gap trainer\",\"0+1\"", "\"Gap trainer\",\"17+1\"", "\"Gap trainer\",\"2+x\"",
        "\"Gap trainer\",2"}) {
    Settings settings;
    EXPECT_FALSE(readSetupFields(nine + line + "\r\n", settings).valid) << line;
    EXPECT_EQ(settings.metronome, MetronomeSettings{}) << line;
  }
  Settings settings;
  EXPECT_TRUE(readSetupFields(nine + "\"Meter\",\"off\"\r\n\"Gap trainer\",\"off\"\r\n", settings).valid);
  EXPECT_EQ(settings.metronome, MetronomeSettings{});
}

}  // namespace
}  // namespace fw
