/*
 * Drives the instrument menu by scripted keys and checks the text on the screen, the settings and
 * the setup file. Keys and checks are lined up in order, and run() then plays them, so each check
 * sees the screen as the keys before it left it. The checks hold references to the test's
 * variables, which therefore have to live until run() returns. A run is expected to end because
 * its script ended, which shows that the keys did not quit the program on the way.
 */
#include "options/instrument_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "headless_fixture.h"
#include "options/setup_file.h"
#include "shell/instruments.h"

namespace fw {
namespace {

// The instrument menu opened from the options.
struct InstrumentRun : HeadlessRun {
  // Leaves the options on the screen. Each test still has to press "i" to reach the instrument
  // menu itself.
  InstrumentRun() {
    startAtMainMenu();
    script("key o\n");
  }
};

TEST(InstrumentMenu, ItsLineStandsBelowTheOptionsTenAndItsOwnLinesShowTheSettings) {
  InstrumentRun run;
  run.host.then([&] {
    EXPECT_EQ(run.text(20, 30, 11), " e --> Exit");
    EXPECT_EQ(run.text(21, 30, 17), " i --> Instrument");
  });
  run.script("key i\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(10, 24, 20), "          Instrument");
    EXPECT_EQ(run.text(12, 24, 27), " t --> Tuning:     Standard");
    EXPECT_EQ(run.text(13, 24, 30), " u --> Own tuning: E A D G B E");
    EXPECT_EQ(run.text(14, 24, 24), " h --> Hand:       Right");
    EXPECT_EQ(run.text(16, 24, 11), " e --> Exit");
  });
  run.script("key t\n");
  // The asterisk marks the tuning in use. Rows 10 to 20 hold the eleven entries of a page, and row
  // 21 either turns the page or is blank.
  run.host.then([&] {
    EXPECT_EQ(run.text(10, 26, 17), "*  1 --> Standard");
    EXPECT_EQ(run.text(12, 26, 24), "   3 --> Whole step down");
    EXPECT_EQ(run.text(20, 26, 21), "   s --> Seven-string");
    // The own tuning is typed, not listed; eleven a page, the twelfth row turns it.
    const bool paged = kTunings.size() - 1 > 11;
    EXPECT_EQ(run.text(21, 26, 30), paged ? "   m --> More                 " : std::string(30, ' '));
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

// Turning the pages with "m" shows every tuning of the table but the own one, once, and comes
// back to the first page.
TEST(InstrumentMenu, TheTuningListShowsEveryTuningAPageAtATime) {
  InstrumentRun run;
  run.script("key i t\n");
  std::map<std::string, int> shown;
  // Rounds up: 13 listed tunings give (13 + 10) / 11 = 2 pages. The loop below looks once more
  // than there are pages, so that the last look falls on the first page again.
  const std::size_t pages = (kTunings.size() - 1 + 10) / 11;
  for (std::size_t page = 0; page <= pages; ++page) {
    run.host.then([&] {
      for (int row = 10; row <= 20; ++row) {
        const std::string line = run.text(row, 29, 29);
        // Column 29 holds the key of an entry and the arrow follows it, so the name begins six
        // characters in. Rows of a page that is not full have no arrow and are passed over.
        if (line.substr(1, 5) != " --> ") continue;
        std::string name = line.substr(6);
        // The text is cut at a fixed width, so the blanks after the name go before it is used as a
        // key.
        name.erase(name.find_last_not_of(' ') + 1);
        ++shown[name];
      }
    });
    run.script("key m\n");
  }
  run.script("key esc\n");
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  // Each page looked at once, and the first again after the last (with one page, "m" turns none).
  int listed = 0;
  for (const Tuning& tuning : kTunings) {
    const std::string name(tuning.name);
    // The own tuning is skipped without being counted, so the count stays the place in the list as
    // the menu shows it.
    if (tuning.name == kOwnTuningName) {
      EXPECT_EQ(shown[name], 0) << name;
      continue;
    }
    // The first eleven tunings stand on the page that is looked at twice, the others on pages seen
    // once. A tuning that is missing or listed twice gives another number.
    EXPECT_EQ(shown[name], listed++ < 11 ? 2 : 1) << name;
  }
}

TEST(InstrumentMenu, KeysAndWhatTheyChange) {
  // Eleven backspaces clear the offered "E A D G B E", which is eleven characters long. The key
  // after the refused tuning puts away the message. Where Enter takes the own tuning, Drop D is
  // chosen first, so the offer is seen not to follow the list.
  struct Case {
    const char* name;
    std::string keys;  // after the instrument menu is open
    std::function<bool(const Settings&)> holds;
    int row;  // a line of the instrument menu, from column 43
    std::string shown;
  } cases[] = {
      {"a tuning from the list", "key t 4\n", [](const Settings& s) { return s.tuning == "Drop D"; }, 12,
       "Drop D  "},
      {"seven strings", "key t s\n", [](const Settings& s) { return s.tuning == "Seven-string"; }, 12,
       "Seven-string"},
      {"Escape leaves the list as it was", "key t esc\n",
       [](const Settings& s) { return s.tuning == "Standard"; }, 12, "Standard"},
      {"the list waits for one of its keys", "key t x 0\n",
       [](const Settings& s) { return s.tuning == "Open C"; }, 12, "Open C"},
      {"an own tuning typed over the one offered",
       "key u\nkey bs bs bs bs bs bs bs bs bs bs bs\ntype d a d g a d\nkey enter\n",
       [](const Settings& s) { return s.tuning == "Own" && s.ownTuning == "d a d g a d"; }, 13,
       "d a d g a d"},
      {"Escape keeps the own tuning", "key u\ntype D\nkey esc\n",
       [](const Settings& s) { return s.tuning == "Standard" && s.ownTuning == "E A D G B E"; }, 13,
       "E A D G B E"},
      {"a typed tuning that does not read is refused", "key u\ntype E A D\nkey enter\nkey x\n",
       [](const Settings& s) { return s.tuning == "Standard" && s.ownTuning == "E A D G B E"; }, 13,
       "E A D G B E"},
      {"Enter takes the own tuning offered", "key t 4 u enter\n",
       [](const Settings& s) { return s.tuning == "Own" && s.ownTuning == "E A D G B E"; }, 12, "Own"},
      {"h turns the hand", "key h\n", [](const Settings& s) { return s.leftHanded == "Y"; }, 14, "Left "},
      {"h twice", "key h h\n", [](const Settings& s) { return s.leftHanded == "N"; }, 14, "Right"},
  };
  for (const Case& c : cases) {
    // A new run for each case starts from the default settings, so no case depends on the one
    // before it.
    InstrumentRun run;
    run.script("key i\n");
    run.script(c.keys);
    // Set inside the check itself: should the run end before reaching it, the case fails instead
    // of passing with nothing looked at.
    bool checked = false;
    run.host.then([&] {
      EXPECT_TRUE(c.holds(run.program.settings)) << c.name;
      // Some expected texts end in blanks to cover the longer value that stood there before: "Left
      // " is as wide as "Right", so a leftover "t" would show.
      EXPECT_EQ(run.text(c.row, 43, static_cast<int>(c.shown.size())), c.shown) << c.name;
      checked = true;
    });
    run.script("key e\n");
    run.host.then(
        [&] { EXPECT_EQ(run.text(21, 30, 17), " i --> Instrument") << c.name << ": back in the options"; });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
    EXPECT_TRUE(checked) << c.name;
  }
}

TEST(InstrumentMenu, ARefusedOwnTuningSaysWhatATuningIs) {
  InstrumentRun run;
  run.script("key i u\nkey space E enter\n");  // a seventh name after the six offered
  run.host.then([&] {
    // The message repeats what was typed below it, so the player can see which names were refused.
    EXPECT_EQ(run.text(11, 26, 23), "Not a tuning to string:");
    EXPECT_EQ(run.text(12, 28, 13), "E A D G B E E");
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

TEST(InstrumentMenu, TheInstrumentIsWrittenToTheSetupFileAndReadBack) {
  InstrumentRun run;
  run.script("key i t 6 h e\nkey w\nkey enter\n");
  // Puts the defaults back between writing and reading, so the values checked afterwards can only
  // have come from the file.
  run.host.then([&] { run.program.settings = Settings{}; });
  run.script("key r\nkey enter\n");
  run.host.then([&] {
    EXPECT_EQ(run.program.settings.tuning, "DADGAD");
    EXPECT_EQ(run.program.settings.leftHanded, "Y");
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  // Starts from the defaults and changes just the two settings, so the comparison of the whole
  // file also shows that the menu altered no other one.
  Settings written;
  written.tuning = "DADGAD";
  written.leftHanded = "Y";
  EXPECT_EQ(run.folder.read("fretw.sup"), setupFileText(written));
}

}  // namespace
}  // namespace fw
