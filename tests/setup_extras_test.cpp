/*
 * Checks how the settings that follow the nine lines of a setup file are written and read back, on
 * text in memory alone, with no screen, folder or program run. setupFileText turns a Settings into
 * text, and readSetupFields reads text into a Settings that already holds values, reporting
 * whether the text was complete and whether its values were valid. The tests set extra lines
 * behind the nine default lines, or write changed settings, and compare the outcome field by field
 * or as a whole. The last test does the same with random values from a fixed seed, helped by a
 * generator of own tunings as typed.
 */
#include "options/setup_extras.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "options/setup_file.h"
#include "platform/field_reader.h"
#include "shell/instruments.h"

namespace fw {
namespace {

// Default settings write no extra lines, so this text is also what every file here must begin with
// as long as a test leaves the nine settings alone.
const std::string kNineLines = setupFileText(Settings{});

TEST(SetupExtras, OnlyTheSettingsOffTheirDefaultsAreWrittenInTheTablesOrder) {
  struct Case {
    const char* name;
    void (*change)(Settings&);
    // What must follow the nine lines, byte for byte; "" when every extra setting is at its
    // default.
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
    // A fresh record: a setting the text leaves out must come out as its default, or the
    // comparison with the settings written fails.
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
    // Both settings start off their defaults, so the three outcomes can be told apart. With no
    // "Tuning" line the tuning falls back to "Standard", with "Drop C" it takes that value, and
    // with the refused "Drop Z" it stays "Open G" while valid turns false.
    settings.tuning = "Open G";
    settings.leftHanded = "Y";
    const SetupFileRead read = readSetupFields(kNineLines + c.extra, settings);
    // The nine lines are always whole here, so complete holds whatever follows them; a refused
    // extra value shows only in valid.
    EXPECT_TRUE(read.complete) << c.name;
    EXPECT_EQ(read.valid, c.valid) << c.name;
    EXPECT_EQ(settings.tuning, c.tuning) << c.name;
    EXPECT_EQ(settings.leftHanded, c.leftHanded) << c.name;
  }
}

TEST(SetupExtras, EveryRowWritesItsDefaultAsADefaultAndReadsWhatItWrites) {
  for (const ExtraSetting& row : extraSettings()) {
    const Settings defaults;
    EXPECT_TRUE(row.isDefault(defaults)) << row.name;
    Settings read;
    const std::string pair = "\"" + std::string(row.name) + "\"," + row.write(defaults) + "\r\n";
    EXPECT_TRUE(readSetupFields(kNineLines + pair, read).valid) << row.name;
    EXPECT_EQ(read, defaults) << row.name;
  }
}

// Whatever an unknown line holds, it ends at its line end: the settings after it are read.
TEST(SetupExtras, AnUnknownLineIsPassedOverToItsLineEnd) {
  // Two known lines follow the unknown one. A reader that ran past the unknown line's end, for
  // instance in search of a closing quote, would swallow the first of them and leave countInBeats
  // unread.
  const std::string after = "\"Count-in\",4\r\n\"Left-handed\",\"Y\"\r\n";
  struct Case {
    const char* name;
    std::string line;
  } cases[] = {
      {"a value longer than a text field", "\"Later\",\"" + std::string(300, 'x') + "\"\r\n"},
      {"a number longer than a number field", "\"Later\"," + std::string(300, '7') + "\r\n"},
      {"two values", "\"Later\",1,2\r\n"},
      {"three texts", "\"Later\",\"a\",\"b\",\"c\"\r\n"},
      {"no value", "\"Later\"\r\n"},
      {"a line of plain words", "some words of my own\r\n"},
      {"plain words with commas", "one, two, three\r\n"},
      {"a quote that is never closed", "\"Later,1\r\n"},
      {"a value's quote that is never closed", "\"Later\",\"open\r\n"},
      {"a name longer than a text field", "\"" + std::string(300, 'n') + "\",1\r\n"},
      {"a line end alone", "\n"},
      {"a lone carriage return", "\"Later\",1\r"},
  };
  for (const Case& c : cases) {
    Settings settings;
    const SetupFileRead read = readSetupFields(kNineLines + c.line + after, settings);
    // An unknown line is never a fault, not even with a quote left open: valid must stay true.
    EXPECT_TRUE(read.complete && read.valid) << c.name;
    EXPECT_EQ(settings.countInBeats, 4) << c.name;
    EXPECT_EQ(settings.leftHanded, "Y") << c.name;
  }
}

// The text written is a tidied form, not the one typed: "d a d g b d" becomes "D A D G B D", while
// flats stay flats and sharps stay sharps. Tidying comes before the comparison with the default,
// so "e a d g b e" writes no line at all. The two long cases are exactly 256 characters: 12 + 244
// and 245 + 11.
TEST(SetupExtras, AnOwnTuningIsKeptInCapitalsOneBlankApartSoItAlwaysReadsBack) {
  struct Case {
    const char* name;
    std::string ownTuning;
    std::string written;
  } cases[] = {
      {"as the default", "E A D G B E", ""},
      {"the default in small letters", "e a d g b e", ""},
      {"small letters", "d a d g b d", "\"Own tuning\",\"D A D G B D\"\r\n"},
      {"flats", "eb ab db gb bb eb", "\"Own tuning\",\"Eb Ab Db Gb Bb Eb\"\r\n"},
      {"sharps", "D# G# C# F# A# D#", "\"Own tuning\",\"D# G# C# F# A# D#\"\r\n"},
      // As long as the line editor takes: longer than a text field is.
      {"blanks to 256 characters", "D  A D G B D" + std::string(244, ' '),
       "\"Own tuning\",\"D A D G B D\"\r\n"},
      {"blanks in front", std::string(245, ' ') + "d a d g b d", "\"Own tuning\",\"D A D G B D\"\r\n"},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.ownTuning = c.ownTuning;
    const std::string text = setupFileText(settings);
    EXPECT_EQ(text, kNineLines + c.written) << c.name;
    Settings back;
    const SetupFileRead read = readSetupFields(text, back);
    EXPECT_TRUE(read.complete && read.valid) << c.name;
    // The notes are compared, not the records, because back holds the tidied spelling and settings
    // the typed one. Writing back again must give the same text, so tidying twice changes nothing
    // more.
    EXPECT_EQ(instrumentOf(back).openNotes, instrumentOf(settings).openNotes) << c.name;
    EXPECT_EQ(setupFileText(back), text) << c.name;
  }
  // Read from a file, an own tuning is kept the same way.
  Settings read;
  // Two blanks and small letters are valid in a file too, and the setting itself holds the tidied
  // form, not just the next file written from it.
  EXPECT_TRUE(readSetupFields(kNineLines + "\"Own tuning\",\"c  g c g c e\"\r\n", read).valid);
  EXPECT_EQ(read.ownTuning, "C G C G C E");
}

// Six note names as a user may type them: each string's note in any spelling and case, blanks
// between them as many as come, and the whole as long as the line editor takes.
std::string typedOwnTuning(std::mt19937& random) {
  // One row for each semitone from C up to B, with three spellings of the same note. Notes without
  // a second name repeat their letter in another case.
  static const char* const kSpellings[12][3] = {{"C", "B#", "c"},   {"C#", "Db", "db"}, {"D", "d", "D"},
                                                {"D#", "Eb", "eb"}, {"E", "Fb", "e"},   {"F", "E#", "f"},
                                                {"F#", "Gb", "gb"}, {"G", "g", "G"},    {"G#", "Ab", "ab"},
                                                {"A", "a", "A"},    {"A#", "Bb", "bb"}, {"B", "Cb", "b"}};
  // A draft that comes out too long or is not accepted as an own tuning is dropped and a new one
  // drawn.
  for (;;) {
    std::vector<std::string> names;
    for (int string = 0; string < 6; ++string) {
      const auto& spellings = kSpellings[random() % 12];
      names.emplace_back(spellings[random() % 3]);
    }
    // The shortest tuning is six letters with five blanks between them, 11 characters; 11 + 245
    // gives the longest, 256.
    const std::size_t length = 11 + random() % 246;  // up to the editor's 256
    std::string text(random() % 3, ' ');
    for (const std::string& name : names) text += name + std::string(1 + random() % 3, ' ');
    // Every name brings at least one blank after it, so a draft has 12 characters or more. This
    // check also keeps length - text.size() below from wrapping round, as both are unsigned.
    if (text.size() > length) continue;
    // The rest of the length in blanks, somewhere between the names.
    const std::size_t at = text.find(' ', random() % text.size());
    // The filling goes in where a blank already stands, so a name such as "C#" is never cut in
    // two.
    text.insert(at == std::string::npos ? text.size() : at, length - text.size(), ' ');
    if (isOwnTuningText(text)) return text;
  }
}

// Whatever values the extra settings hold, of whatever length, the file written from them reads
// back whole and valid, as the same settings.
TEST(SetupExtras, WhatIsWrittenAlwaysReadsBack) {
  // The fixed seed gives the same 2000 rounds on every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  for (int round = 0; round < 2000; ++round) {
    Settings settings;
    settings.tuning = std::string(kTunings[random() % kTunings.size()].name);
    settings.ownTuning = typedOwnTuning(random);
    settings.leftHanded = random() % 2 ? "Y" : "N";
    settings.trainer.on = random() % 2 == 0;
    // Each number is drawn from the lowest allowed value upwards and must stay within its range: a
    // value the reader refuses would make valid false and fail the round.
    settings.trainer.startSpeed = kSpeedRange.lowest + static_cast<int>(random() % 201);
    settings.trainer.step = kTrainerStepRange.lowest + static_cast<int>(random() % 50);
    settings.trainer.targetSpeed = kSpeedRange.lowest + static_cast<int>(random() % 201);
    settings.countInBeats = static_cast<int>(random() % 5);
    const std::string text = setupFileText(settings);
    Settings back;
    back.speed = 41;  // not the file's, so a read that stops short shows
    const SetupFileRead read = readSetupFields(text, back);
    ASSERT_TRUE(read.complete && read.valid) << text;
    Settings expected = settings;
    // The optional can be dereferenced because typedOwnTuning returns only texts that
    // isOwnTuningText accepts. The own tuning is the one field expected to differ from what was
    // set, as it reads back tidied.
    expected.ownTuning = *ownTuningText(settings.ownTuning);
    ASSERT_EQ(back, expected) << text;
    ASSERT_EQ(instrumentOf(back).openNotes, instrumentOf(settings).openNotes) << text;
    ASSERT_EQ(setupFileText(back), text);
  }
}

}  // namespace
}  // namespace fw
