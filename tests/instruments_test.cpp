#include "shell/instruments.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "headless_fixture.h"
#include "music/note_output.h"
#include "music/note_table.h"
#include "music/scale_construction.h"
#include "music/song_player.h"
#include "practice/tuner.h"
#include "screen/neck.h"
#include "screen/practice_screen.h"
#include "shell/tables.h"

namespace fw {
namespace {

// Every tuning of the table, the own one as typed here, and the hand either way.
std::vector<Settings> everyInstrument() {
  std::vector<Settings> all;
  for (const Tuning& tuning : kTunings) {
    for (const char* hand : {"N", "Y"}) {
      Settings settings;
      settings.tuning = std::string(tuning.name);
      settings.ownTuning = "C G C G C F";  // the widest gaps and the highest top an own tuning may have
      settings.leftHanded = hand;
      all.push_back(settings);
    }
  }
  return all;
}

// The right-handed instrument of a tuning of the table.
Instrument on(const char* tuning) {
  Settings settings;
  settings.tuning = tuning;
  return instrumentOf(settings);
}

std::string nameOf(const Settings& settings) {
  return settings.tuning + (settings.leftHanded == "Y" ? ", left-handed" : "");
}

// The scale range of "Random" is the whole neck above the capo: every one of its notes must have a
// string and a fret, on the neck, at or above the capo, that sounds it.
TEST(Instrument, EveryNoteOfEveryTuningsRangeResolvesToAStringAndFretThatSoundsIt) {
  const ScaleSteps random = *findScaleSteps("Random");
  for (const Settings& instrumentSettings : everyInstrument()) {
    for (int capo = 0; capo <= 8; ++capo) {
      HeadlessRun run;
      run.program.settings = instrumentSettings;
      run.program.settings.capo = capo;
      const Instrument instrument = instrumentOf(run.program.settings);
      Settings forRange = run.program.settings;
      const ScaleRun range = scaleRange(forRange, random);
      const std::string label = nameOf(instrumentSettings) + " capo " + std::to_string(capo);
      EXPECT_EQ(range.tonic, instrument.openNote(1) + capo) << label;
      EXPECT_EQ(range.topNote, instrument.openNote(instrument.stringCount) + 12) << label;
      for (int note = range.tonic; note <= range.topNote; ++note) {
        ASSERT_TRUE(isNoteNumber(note)) << label << " note " << note;
        const NeckPosition home = homePosition(instrument, note);
        run.program.noteString = home.string;
        run.program.noteFret = home.fret;
        try {
          resolvePosition(run.program);
        } catch (const ProgramEnd&) {
          FAIL() << label << ": note " << note << " has no place";
        }
        const int string = run.program.noteString, fret = run.program.noteFret;
        ASSERT_GE(string, 1) << label << " note " << note;
        ASSERT_LE(string, instrument.stringCount) << label << " note " << note;
        EXPECT_GE(fret, capo) << label << " note " << note;
        EXPECT_LT(fret, static_cast<int>(fretY.size())) << label << " note " << note;
        EXPECT_EQ(instrument.openNote(string) + fret, note) << label << " note " << note;
      }
    }
  }
}

// A note written as a guitarist writes it with its octave ("E2", "F#3", "Bb1") as a note number:
// E2 is note 1, a semitone a number.
int noteNumberOfPitch(std::string_view pitch) {
  static constexpr std::string_view kLetters = "C D EF G A B";  // C is 0 semitones above C, B 11
  int semitone = static_cast<int>(kLetters.find(pitch.at(0)));
  std::size_t at = 1;
  for (; at < pitch.size() && (pitch[at] == '#' || pitch[at] == 'b'); ++at)
    semitone += pitch[at] == '#' ? 1 : -1;
  const int octave = std::stoi(std::string(pitch.substr(at)));
  return 12 * octave + semitone - (12 * 2 + 4) + 1;
}

TEST(Instrument, TheTablesTuningsAreTheirNotesLowToHigh) {
  // Every row of the table, written as a guitarist names its strings with their octaves; the note
  // numbers are worked out from that text, not from the program's note table.
  const std::map<std::string_view, std::string_view> expected = {
      {"Standard", "E2 A2 D3 G3 B3 E4"},
      {"Half step down", "D#2 G#2 C#3 F#3 A#3 D#4"},
      {"Whole step down", "D2 G2 C3 F3 A3 D4"},
      {"Drop D", "D2 A2 D3 G3 B3 E4"},
      {"Drop C", "C2 G2 C3 F3 A3 D4"},
      {"DADGAD", "D2 A2 D3 G3 A3 D4"},
      {"Open G", "D2 G2 D3 G3 B3 D4"},
      {"Open D", "D2 A2 D3 F#3 A3 D4"},
      {"Open E", "E2 B2 E3 G#3 B3 E4"},
      {"Open C", "C2 G2 C3 G3 C4 E4"},
      {"Seven-string", "B1 E2 A2 D3 G3 B3 E4"},
      {kOwnTuningName, "E2 A2 D3 G3 B3 E4"},  // where an own tuning starts from
  };
  for (const Tuning& tuning : kTunings) {
    const auto found = expected.find(tuning.name);
    if (found == expected.end()) {
      ADD_FAILURE() << tuning.name << ": a row of the table with no notes written here";
      continue;
    }
    std::istringstream pitches{std::string(found->second)};
    std::vector<int> notes;
    std::string names;  // the same notes without their octaves, as the program's note table names them
    for (std::string pitch; pitches >> pitch;) {
      notes.push_back(noteNumberOfPitch(pitch));
      names += (names.empty() ? "" : " ") + pitch.substr(0, pitch.find_first_of("0123456789"));
    }
    ASSERT_EQ(tuning.stringCount, static_cast<int>(notes.size())) << tuning.name;
    std::string tableNames;
    for (int s = 0; s < tuning.stringCount; ++s) {
      const int open = tuning.openNotes[static_cast<std::size_t>(s)];
      EXPECT_EQ(open, notes[static_cast<std::size_t>(s)]) << tuning.name << " string " << s + 1;
      tableNames += (s == 0 ? "" : " ") + std::string(noteEntry(open).name);
    }
    EXPECT_EQ(tableNames, names) << tuning.name;
  }
  for (const auto& [name, pitches] : expected)
    EXPECT_NE(findTuning(name), nullptr) << name << " is not in the table";
  EXPECT_EQ(findTuning("Standard")->openNotes[0], 1) << "the standard low E is note 1, as songs have it";
  EXPECT_EQ(noteEntry(findTuning("Seven-string")->openNotes[0]).noteText, "o0 c-") << "B1";
}

// A tuning's key chooses it in the list, "m" turns the list's page, and its name fits the
// instrument menu (columns 43 to 57) and the setup file (no double quote).
TEST(Instrument, EveryTuningHasAKeyOfItsOwnAndANameThatFits) {
  for (std::size_t i = 0; i < kTunings.size(); ++i) {
    const Tuning& tuning = kTunings[i];
    EXPECT_EQ(tuning.key.size(), 1u) << tuning.name;
    EXPECT_NE(tuning.key, "m") << tuning.name;
    EXPECT_LE(tuning.name.size(), 15u) << tuning.name;
    EXPECT_EQ(tuning.name.find('"'), std::string_view::npos) << tuning.name;
    EXPECT_GE(tuning.stringCount, 6) << tuning.name;
    EXPECT_LE(tuning.stringCount, kMostStrings) << tuning.name;
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_NE(kTunings[j].key, tuning.key) << tuning.name << " and " << kTunings[j].name;
      EXPECT_NE(kTunings[j].name, tuning.name);
    }
    for (int s = 1; s < tuning.stringCount; ++s) {
      const int gap =
          tuning.openNotes[static_cast<std::size_t>(s)] - tuning.openNotes[static_cast<std::size_t>(s - 1)];
      EXPECT_GE(gap, 1) << tuning.name << " string " << s;
      EXPECT_LE(gap, 7) << tuning.name << " string " << s
                        << ": wider than the neck's frets take under a capo";
    }
  }
}

TEST(Instrument, AnOwnTuningIsSixNamesEachNearItsStandardString) {
  struct Case {
    const char* typed;
    std::optional<OpenNotes> notes;
  } cases[] = {
      {"E A D G B E", OpenNotes{1, 6, 11, 16, 20, 25}},
      {"d a d g b e", OpenNotes{-1, 6, 11, 16, 20, 25}},
      {"  D  A D G B D ", OpenNotes{-1, 6, 11, 16, 20, 23}},
      {"Eb Ab Db Gb Bb Eb", OpenNotes{0, 5, 10, 15, 19, 24}},
      {"F A# D# G# C F", OpenNotes{2, 7, 12, 17, 21, 26}},  // every string a half step up
      {"B E A D F# B", OpenNotes{-4, 1, 6, 11, 15, 20}},    // every string a fourth down
      {"C G C G C E", OpenNotes{-3, 4, 9, 16, 21, 25}},
      {"E A D G B", std::nullopt},      // five strings
      {"E A D G B E E", std::nullopt},  // seven
      {"", std::nullopt},
      {"E A D H B E", std::nullopt},  // no such note
      {"E A D G# B E", OpenNotes{1, 6, 11, 17, 20, 25}},
      {"E A D G#x B E", std::nullopt},
      {"F# A D G B E", std::nullopt},  // the low string up a whole step
      {"A# A D G B E", std::nullopt},  // a tritone either way
      {"E E D G B E", std::nullopt},   // A down a fourth to E: no higher than the string below
      {"B A D G B E", std::nullopt},   // B1 to A2 is wider than a fifth
      {"E,A,D,G,B,E", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ownTuningNotes(c.typed), c.notes) << '"' << c.typed << '"';
}

TEST(Instrument, AnUnknownTuningOrAnOwnOneThatDoesNotReadIsTheStandardGuitar) {
  Settings settings;
  settings.tuning = "Lute";
  EXPECT_EQ(instrumentOf(settings).openNotes, standardGuitar().openNotes);
  settings.tuning = "Own";
  settings.ownTuning = "E A D";
  EXPECT_EQ(instrumentOf(settings).openNotes, standardGuitar().openNotes);
  EXPECT_EQ(instrumentOf(settings).stringCount, 6);
}

TEST(Instrument, StringsLieWhereTheyAlwaysHaveAndALeftHandedNeckMirrorsThem) {
  for (int s = 1; s <= 6; ++s) {
    EXPECT_EQ(stringX(s, 6, false), stringX(s)) << s;
    EXPECT_EQ(stringX(s, 6, true), stringX(7 - s) - 4) << s << ": the low string on the right";
  }
  const int seven[] = {120, 133, 145, 158, 170, 183, 195};
  for (int s = 1; s <= 7; ++s) EXPECT_EQ(stringX(s, 7, false), seven[s - 1]) << s;
}

// The song player's notes on each instrument: below the lowest note fretted at the capo they are
// passed over (0), above the top of the neck they sound as its top, as with the capo and the
// standard guitar.
TEST(Instrument, ASongsNotesOutsideTheNeckArePassedOverOrPlayedAsItsTop) {
  struct Case {
    const char* tuning;
    int code, keyshift, capo, note;
  } cases[] = {
      {"Standard", 1, 0, 1, 0},         {"Standard", 37, 0, 0, 37},
      {"Half step down", 1, 0, 1, 1},    // the low E sits at the capo of a guitar tuned down
      {"Half step down", 37, 0, 0, 36},  // and the top E is out of its reach
      {"Drop D", 0, 0, 0, 0},            // code 0 has never sounded
      {"Drop D", 1, 0, 0, 1},           {"Open G", 37, 0, 0, 35},
      {"Seven-string", 1, 0, 1, 1},     {"Open E", 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(songNote(c.code, c.keyshift, c.capo, on(c.tuning)), c.note)
        << c.tuning << " code " << c.code << " capo " << c.capo;
  }
}

TEST(Instrument, ALeftHandedNeckMarksTheNoteOnTheMirroredString) {
  HeadlessRun run;
  run.host.advance(3600);
  run.program.settings.leftHanded = "Y";
  run.program.settings.capo = 0;
  drawPracticeScreen(run.program);
  showNote(run.program, 1);  // the open low E
  EXPECT_EQ(run.program.markerX, kMirrorSum - stringX(1) - 6);
  EXPECT_EQ(run.program.screen.point(kMirrorSum - stringX(1), fretY[0]), 15) << "the marker's middle";
  // The position dots on the other edge of the neck.
  EXPECT_EQ(run.program.screen.point(kMirrorSum - 112, fretY[5] - 2), 15);
  EXPECT_NE(run.program.screen.point(112, fretY[5] - 2), 15);
}

TEST(Instrument, ANoteBelowTheCapoMovesDownTheStringsToAFretAtOrAboveIt) {
  struct Case {
    const char* tuning;
    NeckPosition from;
    int capo;
    NeckPosition to;
  } cases[] = {
      {"Standard", {6, 0}, 0, {6, 0}},  // no capo: where it is
      {"Standard", {3, 2}, 2, {3, 2}},  // at the capo: stays
      {"Standard", {6, 0}, 2, {5, 5}},  // the high E on the B string, a fourth apart
      {"Standard", {5, 0}, 3, {4, 4}},  // the B on the G string, a third apart
      {"Standard", {6, 0}, 6, {4, 9}},  // two strings down
      {"Standard", {2, 1}, 5, {1, 6}},  // onto the lowest string
      {"Standard", {1, 3}, 5, {1, 3}},  // below the capo on the lowest string: off the neck
      {"Standard", {1, 0}, 1, {1, 0}},      {"Drop D", {2, 0}, 4, {1, 7}},  // a fifth apart
      {"Seven-string", {2, 0}, 3, {1, 5}},                                  // its seventh string
      {"Seven-string", {7, 2}, 8, {5, 11}},  // two strings down, a fourth and a third
      {"Open C", {2, 6}, 8, {1, 13}},        // the widest gap under the highest capo: past fret 12
      {"Open C", {2, 0}, 8, {1, 7}},         // and still off the neck
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve(c.from, on(c.tuning), c.capo), c.to)
        << c.tuning << " string " << c.from.string << " fret " << c.from.fret << " capo " << c.capo;
  }
}

// The program keeps its instrument; whatever changes the settings it comes from, it follows.
TEST(Instrument, TheProgramsInstrumentFollowsItsSettings) {
  HeadlessRun run;
  Settings& settings = run.program.settings;
  const std::vector<std::function<void()>> changes = {
      [] {},
      [&] { settings.tuning = "Drop D"; },
      [&] { settings.leftHanded = "Y"; },
      [&] { settings.tuning = "Own", settings.ownTuning = "C G C G C E"; },
      [&] { settings.ownTuning = "D A D G B E"; },
      [&] { settings.ownTuning = "nonsense"; },
      [&] { settings.tuning = "Seven-string"; },
      [&] { settings.capo = 0; },
      [&] { settings = Settings{}; },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    changes[i]();
    EXPECT_EQ(instrumentOf(run.program), instrumentOf(settings)) << "change " << i;
  }
}

TEST(Instrument, TheTunerListsEveryStringWithItsKeyAndNote) {
  struct Case {
    const char* tuning;
    std::vector<std::string> lines;  // rows 3 on, from column 62
  } cases[] = {
      {"DADGAD",
       {"   1  -->  D", "   2  -->  A", "   3  -->  D", "   4  -->  G", "   5  -->  A", "   6  -->  D",
        "            "}},
      {"Seven-string",
       {"   1  -->  B", "   2  -->  E", "   3  -->  A", "   4  -->  D", "   5  -->  G", "   6  -->  B",
        "   7  -->  E"}},
      {"Half step down", {"   1  -->  D#", "   2  -->  G#"}},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.host.advance(3600);
    run.program.settings.tuning = c.tuning;
    drawTunerScreen(run.program);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(run.text(3 + static_cast<int>(i), 62, static_cast<int>(c.lines[i].size())), c.lines[i])
          << c.tuning << " row " << 3 + i;
    }
    EXPECT_EQ(tunerChoice("7", "s", instrumentOf(run.program.settings).stringCount) == "7",
              c.lines.size() == 7 && c.lines[6][3] == '7')
        << c.tuning;
  }
}

}  // namespace
}  // namespace fw
