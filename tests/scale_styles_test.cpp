#include "shell/scale_styles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/note_output.h"
#include "music/note_table.h"
#include "music/scale_construction.h"
#include "options/setup_file.h"
#include "practice/scales_menu.h"
#include "shell/setting_ranges.h"

namespace fw {
namespace {

// Every row of the style table is walked through each of its readers here, so a row that lacks a
// part (its steps, its key, its place in the menu) fails a test instead of stopping the program.

std::string menuLine(const ScaleStyle& style) {
  return std::string(style.key) + " -> " + std::string(style.label);
}

// The style menu's own key for its other page.
const std::string kPageKey = "m";

TEST(ScaleStyles, EveryRowIsChosenByItsKeyFromItsLineInTheStyleMenu) {
  for (const ScaleStyle& style : kScaleStyles) {
    const std::string name(style.name);
    const StyleMenuPlace& at = style.where;
    ASSERT_TRUE(at.page >= 1 && at.page <= kStyleMenuPages) << name << " stands on no page of the style menu";
    const int length = static_cast<int>(menuLine(style).size());
    // The frame's text area: rows 10 to 21, columns 24 to 57.
    EXPECT_TRUE(at.row >= 10 && at.row <= 21 && at.column >= 24 && at.column + length - 1 <= 57)
        << name << "'s line \"" << menuLine(style) << "\" at row " << at.row << ", column " << at.column
        << " leaves the frame";
    EXPECT_TRUE(style.key.size() == 1 && style.key != kPageKey) << name << " has no key of its own";

    HeadlessRun run;
    std::vector<std::string> keys(static_cast<std::size_t>(at.page - 1), kPageKey);
    keys.push_back(std::string(style.key));
    run.host.pressKeys(keys);
    bool returned = false;
    try {
      styleMenu(run.program);
      returned = true;
    } catch (const ProgramEnd&) {
    }
    EXPECT_TRUE(returned) << "the key \"" << style.key << "\" of " << name << " chooses nothing on page "
                          << at.page;
    EXPECT_EQ(run.program.settings.style, name) << "the key \"" << style.key << "\" on page " << at.page;
    // Another line printed over it (or it over another) would show here too.
    EXPECT_EQ(run.text(at.row, at.column, length), menuLine(style)) << name << " on page " << at.page;
  }
}

TEST(ScaleStyles, TheFirstPageShowsTheTwelveWhereTheyHaveAlwaysBeen) {
  HeadlessRun run;
  run.host.advance(1);
  try {
    styleMenu(run.program);
  } catch (const ProgramEnd&) {
  }
  const std::vector<std::string> rows{
      "i -> Ionian     e -> Aeolian", "d -> Dorian     j -> PT Major", "p -> Phrygian   n -> PT Minor",
      "l -> Locrian    b -> Blues",   "y -> Lydian     a -> All",      "x -> Mixolydian r -> Random",
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = 13 + static_cast<int>(i);
    EXPECT_EQ(run.text(row, 27, 29), rows[i] + std::string(29 - rows[i].size(), ' ')) << "row " << row;
  }
  EXPECT_EQ(run.text(20, 27, 16), "m -> More styles");
}

// Every style's run, for every key, capo and octave count: it starts on the tonic, every note is one
// of the style's steps above it, and it closes on the tonic of its top octave, arpeggios included.
TEST(ScaleStyles, EveryRowBuildsARunThatClosesOnItsTonic) {
  for (const ScaleStyle& style : kScaleStyles) {
    const std::string name(style.name);
    const std::optional<ScaleSteps> steps = findScaleSteps(name);
    ASSERT_TRUE(steps) << "the scale builder does not know " << name;
    ASSERT_GE(steps->count, 1) << name << " has no steps";
    if (steps->randomNotes) continue;  // its notes are drawn, not built; see scale_construction_test
    EXPECT_EQ(steps->steps[0], 1) << name << " does not start on its tonic";
    for (int s = 1; s < steps->count; ++s) {
      const int step = steps->steps[static_cast<std::size_t>(s)];
      EXPECT_TRUE(step > steps->steps[static_cast<std::size_t>(s - 1)] && step <= 12)
          << name << "'s step " << s + 1 << " (" << step << ") does not climb within the octave";
    }
    for (int keyshift = 0; keyshift <= 11; ++keyshift) {
      for (int capo = 0; capo <= 8; ++capo) {
        for (int octaves = 1; octaves <= 3; ++octaves) {
          Settings settings;
          settings.style = name;
          settings.keyshift = keyshift;
          settings.capo = capo;
          settings.octaves = octaves;
          settings.direction = 0;
          Random random;
          const ScaleRun run = scaleRange(settings, *steps);
          const ScalePass pass = nextPass(*steps, run, settings, random);
          const std::string label = name + " key " + std::to_string(keyshift) + " capo " +
                                    std::to_string(capo) + " octaves " + std::to_string(octaves);
          ASSERT_FALSE(pass.empty()) << label;
          EXPECT_EQ(pass.front(), run.tonic) << label;
          EXPECT_EQ(pass.back(), run.topNote) << label;
          const int spanned = (run.topNote - run.tonic) / 12;
          EXPECT_EQ(run.topNote - run.tonic, 12 * spanned) << label;
          EXPECT_EQ(pass.size(), static_cast<std::size_t>(steps->count * spanned + 1)) << label;
          for (int note : pass) {
            const int step = (note - run.tonic) % 12 + 1;
            EXPECT_NE(std::find(steps->steps.begin(), steps->steps.begin() + steps->count, step),
                      steps->steps.begin() + steps->count)
                << label << ": note " << note << " is no step of the style";
          }
        }
      }
    }
  }
}

// A setup file naming any style is taken and writes back byte for byte.
TEST(ScaleStyles, EveryNameIsASettingTheSetupFileReadsBackAsWritten) {
  for (const ScaleStyle& style : kScaleStyles) {
    const std::string name(style.name);
    EXPECT_TRUE(isStyleName(name)) << name;
    HeadlessRun run;
    run.host.advance(1);
    Settings written;
    written.style = name;
    written.speed = 90;
    const std::string text = setupFileText(written);
    run.folder.write("styled.sup", text);
    readSetupFile(run.program, "styled.sup");
    EXPECT_EQ(run.program.settings.style, name);
    EXPECT_EQ(run.row(12), std::string(80, ' ')) << name << ": a message was shown";
    EXPECT_EQ(setupFileText(run.program.settings), text) << name;
  }
}

// Chosen from the menus and played: one pass, up, down and both ways over one to three octaves,
// is the run the scale builder makes, each note sounded in turn.
TEST(ScaleStyles, EveryRowPlaysFromTheMenusOverEachOctaveCountAndDirection) {
  for (const ScaleStyle& style : kScaleStyles) {
    if (style.steps.randomNotes) continue;  // its notes are drawn anew each pass
    ASSERT_TRUE(style.where.page >= 1 && style.where.page <= kStyleMenuPages)
        << style.name << " is in no menu";
    for (int octaves = 1; octaves <= 3; ++octaves) {
      for (int direction = 0; direction <= 2; ++direction) {
        HeadlessRun run;
        run.startAtMainMenu();
        run.host.then([&] {
          run.program.settings.octaves = octaves;
          run.program.settings.direction = direction;
          run.program.settings.keyshift = 7;
        });
        std::vector<std::string> keys{"s", "m"};
        keys.insert(keys.end(), static_cast<std::size_t>(style.where.page - 1), kPageKey);
        keys.push_back(std::string(style.key));
        keys.push_back("p");
        run.host.pressKeys(keys);
        run.host.advance(60);  // more than two passes of the longest run at the default speed
        EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);

        Settings settings = run.program.settings;
        Random random;
        const ScaleRun expectedRun = scaleRange(settings, style.steps);
        std::vector<std::string> expected;
        for (int note : nextPass(style.steps, expectedRun, settings, random))
          expected.push_back(playString(noteEntry(note).noteText, 4, "N"));
        // The notes between the first tempo command and the second: one whole pass.
        std::vector<std::string> heard;
        int tempoCommands = 0;
        for (const auto& sound : run.host.sounds()) {
          if (sound.macro.rfind('t', 0) == 0) {
            ++tempoCommands;
          } else if (tempoCommands == 1) {
            heard.push_back(sound.macro);
          }
        }
        const std::string label = std::string(style.name) + " octaves " + std::to_string(octaves) +
                                  " direction " + std::to_string(direction);
        EXPECT_EQ(run.program.settings.style, style.name) << label;
        EXPECT_GE(tempoCommands, 2) << label;
        EXPECT_EQ(heard, expected) << label;
      }
    }
  }
}

}  // namespace
}  // namespace fw
