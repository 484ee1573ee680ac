/*
 * Drives the program through scripted key presses on a headless host and reads back text cells,
 * pixels and the reason the run ended. Key presses and checks are queued in order and carried out
 * by run(), so a check queued with then() sees the screen as the keys before it left it. Checks
 * placed after run() see the final screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "platform/version.h"

namespace fw {
namespace {

// The first and last entries, at rows 13 and 19, stand for the whole menu. The About box blanks
// row 13, so this is false while the box covers the menu.
bool showsMainMenu(const HeadlessRun& run) {
  return run.text(13, 30, 22) == " s --> Scales Practice" && run.text(19, 30, 11) == " q --> Quit";
}

TEST(MainMenu, ShowsItsSevenEntriesOnTheFramedScreen) {
  HeadlessRun run;
  run.startAtMainMenu();
  // The expectations sit in a callback, so a run that ended before reaching it would pass without
  // testing anything; the flag rules that out.
  bool checked = false;
  run.host.then([&] {
    const char* entries[] = {
        " s --> Scales Practice", " p --> Song Practice", " t --> Tune Guitar", " m --> Metronome",
        " o --> Options",         " a --> About FW",      " q --> Quit"};
    // Entry i stands at row 13 + i, so Quit (i = 6) is at row 19. The 22 cells read are the length
    // of the longest entry, and shorter ones are compared over their own length only.
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(run.text(13 + i, 30, 22).substr(0, std::string(entries[i]).size()), entries[i]);
    const Screen& screen = run.program.screen;
    // Opposite corners of the two frames, the inner one 20 pixels inside the outer, pin both
    // position and size.
    EXPECT_EQ(screen.point(160, 120), 4);
    EXPECT_EQ(screen.point(480, 360), 4);
    EXPECT_EQ(screen.point(180, 140), 9);
    EXPECT_EQ(screen.point(460, 340), 9);
    EXPECT_EQ(run.text(3, 51, 8), "        ") << "no time on a menu";
    checked = true;
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  EXPECT_TRUE(checked);
}

TEST(MainMenu, KeysThatAreNoEntryRedrawTheMenuAndChangeNothing) {
  // Each key gets a fresh run, so no key can hide the effect of another.
  for (const std::string& key : {std::string("S"), std::string("x"), keys::enter, keys::escape, keys::down}) {
    HeadlessRun run;
    run.startAtMainMenu();
    run.host.pressKeys({key});
    bool checked = false;
    run.host.then([&] {
      EXPECT_TRUE(showsMainMenu(run));
      EXPECT_EQ(run.program.modeKey, key);
      EXPECT_EQ(run.program.settings.speed, 150);
      checked = true;
    });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
    EXPECT_TRUE(checked);
  }
}

TEST(ConfirmQuit, EndsOnlyOnLowerCaseY) {
  struct Case {
    std::vector<std::string> keys;
    ProgramEnd::Reason end;
    // Needed beside the end reason: a question still open and a return to the menu both end with
    // scriptEnded.
    bool backInMenu;
  } cases[] = {
      {{"q", "y"}, ProgramEnd::Reason::quit, false},
      {{"q", "Y"}, ProgramEnd::Reason::scriptEnded, false},
      {{"q", "Y", "N", "x", "y"}, ProgramEnd::Reason::quit, false},
      {{"q", "n"}, ProgramEnd::Reason::scriptEnded, true},
      {{"q", keys::escape}, ProgramEnd::Reason::scriptEnded, true},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.startAtMainMenu();
    run.host.pressKeys(c.keys);
    const ProgramEnd end = run.run();
    EXPECT_EQ(end.reason, c.end) << c.keys.back();
    EXPECT_EQ(showsMainMenu(run), c.backInMenu) << c.keys.back();
    if (c.end == ProgramEnd::Reason::quit) {
      // Quitting leaves all text rows blank, 80 spaces each.
      for (int row = 1; row <= kTextRows; ++row) EXPECT_EQ(run.row(row), std::string(80, ' '));
    } else if (!c.backInMenu) {
      // With "Y" as the last key the question is still waiting, so its text must be on the screen.
      EXPECT_EQ(run.text(14, 33, 13), "Are you sure?");
      EXPECT_EQ(run.text(16, 33, 11), " <y>    <n>");
    }
  }
}

TEST(About, ShowsTheTitleTheRuleAndThePromptUntilAKey) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"a"});
  bool checked = false;
  run.host.then([&] {
    EXPECT_EQ(run.text(12, 25, 14), std::string("  ") + kNamedVersion);
    EXPECT_EQ(run.text(20, 25, 31), "   Press any key to continue   ");
    // These rows held menu entries before, so the box must have cleared them.
    for (int row = 13; row <= 18; ++row) EXPECT_EQ(run.text(row, 24, 34), std::string(34, ' ')) << row;
    const Screen& screen = run.program.screen;
    // The rule is three pixels high and its last column is 440; the points just right of, above
    // and below it must be black.
    for (int y = 290; y <= 292; ++y) {
      EXPECT_EQ(screen.point(200, y), 4);
      EXPECT_EQ(screen.point(440, y), 4);
      EXPECT_EQ(screen.point(441, y), 0);
    }
    EXPECT_EQ(screen.point(300, 289), 0);
    EXPECT_EQ(screen.point(300, 293), 0);
    checked = true;
  });
  // Leaving the About box with "q" does not quit.
  run.host.pressKeys({"q"});
  run.host.then([&] { EXPECT_TRUE(showsMainMenu(run)); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace fw
