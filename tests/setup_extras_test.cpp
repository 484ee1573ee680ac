/*
 * Checks the name and value pairs that can follow the nine fixed lines of a setup file. The writer
 * leaves out a setting that has its default, so the reader must set an unnamed one to its default
 * and not keep the earlier value. Unknown names are passed over, and a value that a setting may
 * not take leaves that setting alone and makes the read invalid.
 */
#include "options/setup_extras.h"

#include <gtest/gtest.h>

#include <string>

#include "options/setup_file.h"

namespace fw {
namespace {

// The defaults add no pairs, so this is the bare nine lines, to which the tests append their own.
const std::string kNineLines = setupFileText(Settings{});

TEST(SetupExtras, OnlyTheSettingsOffTheirDefaultsAreWrittenInTheTablesOrder) {
  struct Case {
    const char* name;
    void (*change)(Settings&);
    std::string extraLines;
  } cases[] = {
      {"the defaults", [](Settings&) {}, ""},
      {"a tuning", [](Settings& s) { s.tuning = "Drop D"; }, "\"Tuning\",\"Drop D\"\r\n"},
      {"left-handed", [](Settings& s) { s.leftHanded = "Y"; }, "\"Left-handed\",\"Y\"\r\n"},
      {"all three, in the table's order whatever the order of change",
       [](Settings& s) { s.leftHanded = "Y", s.ownTuning = "D A D G B D", s.tuning = "Own"; },
       "\"Tuning\",\"Own\"\r\n\"Own tuning\",\"D A D G B D\"\r\n\"Left-handed\",\"Y\"\r\n"},
  };
  for (const Case& c : cases) {
    Settings settings;
    c.change(settings);
    const std::string text = setupFileText(settings);
    EXPECT_EQ(text, kNineLines + c.extraLines) << c.name;
    // Starts from the defaults, so a changed setting can only come from the text.
    Settings back;
    const SetupFileRead read = readSetupFields(text, back);
    EXPECT_TRUE(read.complete && read.valid) << c.name;
    EXPECT_EQ(back, settings) << c.name << ": reads back as written";
  }
}

TEST(SetupExtras, ReadingPassesOverWhatItDoesNotKnowAndRefusesWhatASettingMayNotTake) {
  struct Case {
    const char* name;
    std::string extra;
    std::string tuning;      // after the read, from "Open G"
    std::string leftHanded;  // from "N"
    bool valid;
  } cases[] = {
      // A setting the file does not name was written as its default.
      {"nothing after the nine", "", "Standard", "N", true},
      {"an unknown number setting", "\"Drone\",4\r\n\"Tuning\",\"Drop C\"\r\n", "Drop C", "N", true},
      {"an unknown text setting with a comma", "\"Quiz\",\"a, b\"\r\n\"Left-handed\",\"Y\"\r\n", "Standard",
       "Y", true},
      {"pairs on one line", "\"Left-handed\",\"Y\",\"Tuning\",\"DADGAD\"\r\n", "DADGAD", "Y", true},
      {"a tuning no table has: as before the reading", "\"Tuning\",\"Drop Z\"\r\n\"Left-handed\",\"Y\"\r\n",
       "Open G", "Y", false},
      {"a hand that is neither: as before the reading", "\"Left-handed\",\"maybe\"\r\n", "Standard", "Y",
       false},
      {"an own tuning that does not read", "\"Own tuning\",\"E A D G B\"\r\n", "Standard", "N", false},
      {"a name without a value, as a user's note", "\"kept for later\"\r\n", "Standard", "N", true},
      {"the last value without a line end", "\"Tuning\",\"Open E\"", "Open E", "N", true},
  };
  for (const Case& c : cases) {
    Settings settings;
    // Neither value is a default, which separates the outcomes. With no pair in the text the
    // tuning becomes Standard and the hand "N"; after a refused value such as "Drop Z" or "maybe"
    // they stay "Open G" and "Y".
    settings.tuning = "Open G";
    settings.leftHanded = "Y";
    const SetupFileRead read = readSetupFields(kNineLines + c.extra, settings);
    // A refused pair affects valid but not complete, which stays true as long as the nine lines
    // are there.
    EXPECT_TRUE(read.complete) << c.name;
    EXPECT_EQ(read.valid, c.valid) << c.name;
    EXPECT_EQ(settings.tuning, c.tuning) << c.name;
    EXPECT_EQ(settings.leftHanded, c.leftHanded) << c.name;
  }
}

TEST(SetupExtras, EveryRowWritesItsDefaultAsADefaultAndReadsWhatItWrites) {
  // Goes through the table itself, so a new row is tested without a change here.
  for (const ExtraSetting& row : extraSettings()) {
    const Settings defaults;
    EXPECT_TRUE(row.isDefault(defaults)) << row.name;
    Settings read;
    // Writes the default out as a pair, which setupFileText would leave out, to show that the
    // reader accepts it.
    const std::string pair = "\"" + std::string(row.name) + "\"," + row.write(defaults) + "\r\n";
    EXPECT_TRUE(readSetupFields(kNineLines + pair, read).valid) << row.name;
    EXPECT_EQ(read, defaults) << row.name;
  }
}

}  // namespace
}  // namespace fw
