#include "options/ear_setup_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "options/setup_extras.h"
#include "options/setup_file.h"

namespace fw {
namespace {

// The ear training's settings: each written on a line of its own only when off its default, so a
// file of defaults stays the nine lines; each reads back as written.
TEST(EarSetupLines, EachSettingOffItsDefaultIsALineThatReadsBack) {
  const std::string nine = setupFileText(Settings{});
  const struct {
    const char* name;
    void (*change)(EarSettings&);
    std::string lines;
  } cases[] = {
      {"the defaults", [](EarSettings&) {}, ""},
      {"every interval turned on again", [](EarSettings& e) { e.intervals = (1 << kEarIntervals) - 1; }, ""},
      {"three intervals", [](EarSettings& e) { e.intervals = (1 << 2) | (1 << 3) | (1 << 6); },
       "\"Ear intervals\",\"m3 M3 P5\"\r\n"},
      {"the tritone and the octave", [](EarSettings& e) { e.intervals = (1 << 5) | (1 << 11); },
       "\"Ear intervals\",\"TT P8\"\r\n"},
      {"two chords", [](EarSettings& e) { e.chords = (1 << 0) | (1 << 4); }, "\"Ear chords\",\"maj 7\"\r\n"},
      {"falling", [](EarSettings& e) { e.direction = EarDirection::falling; },
       "\"Ear direction\",\"falling\"\r\n"},
      {"mixed", [](EarSettings& e) { e.direction = EarDirection::mixed; }, "\"Ear direction\",\"mixed\"\r\n"},
      {"the key of B", [](EarSettings& e) { e.key = 11; }, "\"Ear key\",11\r\n"},
      {"all four, in the table's order",
       [](EarSettings& e) {
         e.key = 2, e.direction = EarDirection::together, e.chords = 1 << 6, e.intervals = 1;
       },
       "\"Ear intervals\",\"m2\"\r\n\"Ear chords\",\"m7\"\r\n\"Ear direction\",\"together\"\r\n\"Ear "
       "key\",2\r\n"},
  };
  for (const auto& c : cases) {
    Settings settings;
    c.change(settings.ear);
    const std::string text = setupFileText(settings);
    EXPECT_EQ(text, nine + c.lines) << c.name;
    Settings back;
    back.ear.key = 5;  // a file without the line reads as the default
    const SetupFileRead read = readSetupFields(text, back);
    EXPECT_TRUE(read.complete && read.valid) << c.name;
    EXPECT_TRUE(back == settings) << c.name << ": reads back as written";
  }
}

// A value the setting may not take leaves it as it was and the file is reported as corrupt.
TEST(EarSetupLines, AValueNotTakenLeavesTheSettingAsItWas) {
  const struct {
    const char* line;
    bool valid;
    int intervals;
    int key;
  } cases[] = {
      {"\"Ear intervals\",\"P5 P4\"", true, (1 << 6) | (1 << 4), 3},
      {"\"Ear intervals\",\"  m2   P8 \"", true, 1 | (1 << 11), 3},
      {"\"Ear intervals\",\"\"", false, 7, 3},
      {"\"Ear intervals\",\"m3 m3\"", false, 7, 3},
      {"\"Ear intervals\",\"m9\"", false, 7, 3},
      {"\"Ear intervals\",4", false, 7, 3},
      {"\"Ear key\",12", false, 7, 3},
      {"\"Ear key\",-1", false, 7, 3},
      {"\"Ear key\",1.5", false, 7, 3},
      {"\"Ear direction\",\"sideways\"", false, 7, 3},
      {"\"Ear chords\",\"maj sus4\"", false, 7, 3},
  };
  for (const auto& c : cases) {
    Settings settings;
    settings.ear.intervals = 7;
    settings.ear.key = 3;
    const std::string extra =
        "\"Ear intervals\",\"m2 M2 m3\"\r\n\"Ear key\",3\r\n" + std::string(c.line) + "\r\n";
    const bool valid = readExtraSettings(extra, settings);
    EXPECT_EQ(valid, c.valid) << c.line;
    EXPECT_EQ(settings.ear.intervals, c.intervals) << c.line;
    EXPECT_EQ(settings.ear.key, c.key) << c.line;
  }
}

}  // namespace
}  // namespace fw
