/*
 * Checks how a style, key, capo, octave count and direction become the note numbers of one pass.
 * findScaleSteps looks up the style's steps, scaleRange turns the settings into a tonic and a top
 * note, and nextPass lists the notes between them in playing order. That order of calls matters
 * for Random, where scaleRange also rewrites the direction in the settings. A table of exact
 * passes comes first, then the drawn notes of Random, the stop on an unknown style, and a sweep
 * over the settings that places each note on the neck.
 */
#include "music/scale_construction.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/note_table.h"
#include "screen/neck.h"
#include "shell/instruments.h"

namespace fw {
namespace {

// The direction's label keeps its default, since only the number is set here; a test that checks
// the label has to set it itself.
Settings settingsFor(const std::string& style, int keyshift, int capo, int octaves, int direction) {
  Settings settings;
  settings.style = style;
  settings.keyshift = keyshift;
  settings.capo = capo;
  settings.octaves = octaves;
  settings.direction = direction;
  return settings;
}

TEST(ScaleConstruction, RunsAndPassesForKeyCapoOctavesAndDirection) {
  // The tonic is the key's lowest note that the capo leaves free, capo + 1 being the lowest
  // allowed. Key 4 gives note 1 without a capo, but at capo 1 it moves up an octave to 13. The top
  // note lies as many whole octaves above as were asked for and fit under 37: from 9, three
  // octaves would reach 45, so the row for All ends at 9 + 24 = 33, while key 4 without a capo
  // reaches 1 + 36 = 37 exactly.
  struct Case {
    std::string style;
    int keyshift, capo, octaves, direction;
    int tonic, topNote;
    // The notes in playing order, so a row fixes the length and the turning point as well as the
    // pitches.
    std::vector<int> pass;
  } cases[] = {
      {"Ionian", 0, 1, 1, 0, 9, 21, {9, 11, 13, 14, 16, 18, 20, 21}},
      {"Ionian", 4, 0, 1, 0, 1, 13, {1, 3, 5, 6, 8, 10, 12, 13}},
      {"Ionian", 4, 1, 1, 0, 13, 25, {13, 15, 17, 18, 20, 22, 24, 25}},
      {"Ionian", 3, 0, 1, 0, 12, 24, {12, 14, 16, 17, 19, 21, 23, 24}},
      {"All", 0, 1, 3, 0, 9, 33, {9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                  22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33}},
      {"Blues", 11, 8, 3, 0, 20, 32, {20, 23, 25, 26, 27, 30, 32}},
      {"PenMinor", 9, 0, 2, 0, 6, 30, {6, 9, 11, 13, 15, 18, 21, 23, 25, 27, 30}},
      {"PenMajor", 4, 0, 3, 0, 1, 37, {1, 3, 5, 8, 10, 13, 15, 17, 20, 22, 25, 27, 29, 32, 34, 37}},
      // Capo 8: two octaves from tonic 20 would pass note 37, so one is played.
      {"Ionian", 11, 8, 2, 0, 20, 32, {20, 22, 24, 25, 27, 29, 31, 32}},
      {"Ionian", 0, 8, 2, 0, 9, 33, {9, 11, 13, 14, 16, 18, 20, 21, 23, 25, 26, 28, 30, 32, 33}},
      {"Dorian", 2, 1, 1, 1, 11, 23, {23, 21, 20, 18, 16, 14, 13, 11}},
      // Both: up, then down without repeating the top, leaving the bottom for the next pass.
      {"Ionian", 0, 1, 1, 2, 9, 21, {9, 11, 13, 14, 16, 18, 20, 21, 20, 18, 16, 14, 13, 11}},
      {"Phrygian", 4, 0, 1, 0, 1, 13, {1, 2, 4, 6, 8, 9, 11, 13}},
      {"Lydian", 5, 1, 1, 0, 2, 14, {2, 4, 6, 8, 9, 11, 13, 14}},
      {"Mixolydian", 7, 1, 1, 0, 4, 16, {4, 6, 8, 9, 11, 13, 14, 16}},
      {"Aeolian", 9, 1, 1, 0, 6, 18, {6, 8, 9, 11, 13, 14, 16, 18}},
      {"Locrian", 11, 1, 1, 0, 8, 20, {8, 9, 11, 13, 14, 16, 18, 20}},
      // A minor: the harmonic with its G#, the melodic with F# and G# (both ways alike).
      {"HarmMinor", 9, 0, 1, 0, 6, 18, {6, 8, 9, 11, 13, 14, 17, 18}},
      {"MelMinor", 9, 0, 1, 1, 6, 18, {18, 17, 15, 13, 11, 9, 8, 6}},
      // Arpeggios climb the chord's notes octave by octave and close on the tonic.
      {"MajArp", 0, 1, 2, 0, 9, 33, {9, 13, 16, 21, 25, 28, 33}},
      {"MinArp", 4, 0, 3, 0, 1, 37, {1, 4, 8, 13, 16, 20, 25, 28, 32, 37}},
      {"Dom7Arp", 7, 1, 1, 2, 4, 16, {4, 8, 11, 14, 16, 14, 11, 8}},
      {"Maj7Arp", 5, 1, 1, 0, 2, 14, {2, 6, 9, 13, 14}},
      {"Min7Arp", 2, 1, 2, 0, 11, 35, {11, 14, 18, 21, 23, 26, 30, 33, 35}},
      // Three octaves asked with capo 8: one fits, and it still ends on the tonic.
      {"MajArp", 11, 8, 3, 0, 20, 32, {20, 24, 27, 32}},
  };
  for (const Case& c : cases) {
    Settings settings = settingsFor(c.style, c.keyshift, c.capo, c.octaves, c.direction);
    const auto steps = findScaleSteps(c.style);
    // The lookup gives an optional, so the test has to stop here before *steps is read.
    ASSERT_TRUE(steps) << c.style;
    Random random;
    const ScaleRun run = scaleRange(settings, *steps);
    const std::string label =
        c.style + " key " + std::to_string(c.keyshift) + " capo " + std::to_string(c.capo);
    EXPECT_EQ(run.tonic, c.tonic) << label;
    EXPECT_EQ(run.topNote, c.topNote) << label;
    EXPECT_EQ(nextPass(*steps, run, settings, random), c.pass) << label;
    EXPECT_EQ(settings.direction, c.direction) << "only Random changes the direction";
  }
}

TEST(ScaleConstruction, RandomDrawsFreshNotesOverTheWholeRangeAndForcesLowToHigh) {
  for (int capo : {0, 1, 8}) {
    for (int octaves : {1, 3}) {
      Settings settings = settingsFor("Random", 5, capo, octaves, 2);
      // Number and label both start as Both, so the checks below pass only if scaleRange has
      // rewritten the two together.
      settings.directionLabel = "Both";
      const auto steps = findScaleSteps("Random");
      ASSERT_TRUE(steps);
      const ScaleRun run = scaleRange(settings, *steps);
      // The key has no say in Random's range: at capo 8 a scale in key 5 would start on 14, but
      // the range starts on 9. The octave count sets only the length of a pass, octaves + 1 notes.
      EXPECT_EQ(run.tonic, capo + 1);
      EXPECT_EQ(run.topNote, 37);
      EXPECT_EQ(settings.direction, 0);
      EXPECT_EQ(settings.directionLabel, "Low->High");

      // One generator serves all 400 passes, so each pass continues its sequence instead of
      // starting a new one.
      Random random;
      std::set<int> seen;
      std::set<ScalePass> distinctPasses;
      for (int pass = 0; pass < 400; ++pass) {
        const ScalePass notes = nextPass(*steps, run, settings, random);
        ASSERT_EQ(notes.size(), static_cast<std::size_t>(octaves + 1));
        for (int n : notes) {
          ASSERT_GE(n, capo + 1);
          ASSERT_LE(n, 37);
          seen.insert(n);
        }
        distinctPasses.insert(notes);
      }
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(37 - capo)) << "every note of the range comes up";
      // The bound is below 400 because repeats are to be expected: at capo 8 with one octave a
      // pass is two notes out of 29, which makes only 29 * 29 = 841 different passes.
      EXPECT_GT(distinctPasses.size(), 300u);
    }
  }
}

TEST(ScaleConstruction, AnUnknownStyleStopsTheProgramWithItsName) {
  // The name has to match in case too: "ionian" is refused although Ionian is a style.
  for (const std::string style : {"Jazz", "ionian", ""}) {
    EXPECT_FALSE(findScaleSteps(style)) << style;
    HeadlessRun run;
    run.program.settings.style = style;
    // The message is printed at the cursor, so placing it first fixes where the text is read back
    // below.
    run.program.screen.locate(5, 10);
    try {
      buildScaleSteps(run.program);
      ADD_FAILURE() << "no stop for " << style;
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.reason, ProgramEnd::Reason::stop);
      EXPECT_EQ(end.message, "I don't know this style" + style);
    }
    // The message itself is 23 characters long and the name follows without a space, so Jazz takes
    // 27 columns.
    EXPECT_EQ(run.text(5, 10, 23 + static_cast<int>(style.size())), "I don't know this style" + style);
  }
}

// Whatever the settings in their ranges, every note can be shown: never below the capo, never above
// note 37, and always on a fret of the neck.
TEST(ScaleConstruction, EveryNoteOfEveryPassIsPlayableForAllSettings) {
  HeadlessRun fretboard;
  Program& program = fretboard.program;
  for (const ScaleStyle& row : kScaleStyles) {
    const std::string style(row.name);
    const auto steps = findScaleSteps(style);
    ASSERT_TRUE(steps) << style;
    for (int keyshift = 0; keyshift <= 11; ++keyshift) {
      for (int capo = 0; capo <= 8; ++capo) {
        for (int octaves = 1; octaves <= 3; ++octaves) {
          // Filled in the round for direction 0, which therefore has to come before direction 2 in
          // the loop below.
          std::size_t upwardLength = 0;
          for (int direction = 0; direction <= 2; ++direction) {
            Settings settings = settingsFor(style, keyshift, capo, octaves, direction);
            Random random;
            const ScaleRun run = scaleRange(settings, *steps);
            const ScalePass pass = nextPass(*steps, run, settings, random);
            const std::string label = style + " key " + std::to_string(keyshift) + " capo " +
                                      std::to_string(capo) + " octaves " + std::to_string(octaves) +
                                      " direction " + std::to_string(direction);
            ASSERT_FALSE(pass.empty()) << label;
            if (direction == 0) upwardLength = pass.size();
            // Both goes up and comes back without the top and the bottom, so 8 notes up make 2 * 8
            // - 2 = 14. Random is left out because its direction is forced to 0 and its pass is
            // not doubled.
            if (direction == 2 && !steps->randomNotes) {
              EXPECT_EQ(pass.size(), 2 * upwardLength - 2) << label;
            }
            // resolvePosition sees the program and not the local settings that built the pass, so
            // the capo has to be copied over.
            program.settings.capo = capo;
            for (int n : pass) {
              ASSERT_GE(n, capo + 1) << label;
              ASSERT_LE(n, 37) << label;
              const NeckPosition home = homePosition(standardGuitar(), n);
              // The home position goes in through these two fields, and resolvePosition leaves the
              // place to play in the same two, which can be on another string when the home lies
              // below the capo.
              program.noteString = home.string;
              program.noteFret = home.fret;
              // A note without a place ends the program by exception; catching it here lets the
              // failure name the note and the settings.
              try {
                resolvePosition(program);
              } catch (const ProgramEnd&) {
                FAIL() << "note " << n << " cannot be placed, " << label;
              }
              ASSERT_GE(program.noteFret, capo) << label;
              ASSERT_LE(program.noteFret, 12) << label;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace fw
