/*
 * Drives the options menu and the keyshift dialog with scripted keys and checks the settings, the
 * text on the screen and whether the menu was drawn again. The menu tests queue keys and callbacks
 * first and then start the program with run(), so a callback sees the screen as it stands at its
 * own place in the script. Running out of script is the normal end there, reported as scriptEnded.
 * The dialog test instead calls the dialog directly and catches the ProgramEnd that stops it.
 */
#include "options/options_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "options/setting_dialogs.h"
#include "platform/keys.h"

namespace fw {
namespace {

// The options menu opened from the main menu.
struct OptionsRun : HeadlessRun {
  OptionsRun() {
    startAtMainMenu();
    script("key o\n");
  }
  // A pixel no drawing of the menu sets: it survives only while the screen is not drawn again.
  void markScreen() {
    host.then([this] { program.screen.setPoint(1, 1, 15); });
  }
  bool screenMarked() const { return program.screen.point(1, 1) == 15; }
};

TEST(OptionsMenu, ShowsEverySettingBesideItsKey) {
  OptionsRun run;
  run.host.then([&] {
    // Labels from column 30 (the speed's from 29); texts from column 48, numbers one column left.
    const char* rows[] = {"+/- --> Speed:     150 ", " t --> Tempo:     Vivace  ",
                          " o --> Octaves:   1 ",    " d --> Direction: forward",
                          " k --> Keyshift:  C",     " c --> Capo:      1 ",
                          " v --> Mute:      N",     " w --> Write options",
                          " r --> Read options",     " e --> Exit"};
    for (int i = 0; i < 10; ++i) {
      const std::string expected = rows[i];
      const int column = i == 0 ? 29 : 30;
      EXPECT_EQ(run.text(11 + i, column, static_cast<int>(expected.size())), expected) << "row " << 11 + i;
    }
    EXPECT_EQ(run.text(3, 51, 8), "        ") << "no time on a menu";
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

// A key pressed `count` times, a keyboard buffer's worth at a time.
std::string presses(char key, std::size_t count) {
  std::string script;
  // Splitting keeps a long row of presses within the key buffer; the last line carries the
  // remainder.
  for (std::size_t done = 0; done < count; done += kKeyBufferSize)
    script += "type " + std::string(std::min(kKeyBufferSize, count - done), key) + "\n";
  return script;
}

// Each case starts from the defaults, among them speed 150, capo 1 and keyshift 0. Of 95 presses
// of +, 90 reach 240 and the other 5 must do nothing; of 115 presses of -, 110 reach 40. The capo
// is held to 0 to 8, so 12 becomes 8 and -3 becomes 0. Enter on the empty capo field stores 0,
// whereas Escape keeps the old 1.
TEST(OptionsMenu, KeysAndWhatTheyChange) {
  struct Case {
    const char* name;
    std::string keys;  // a driver script after the menu is open
    // Looks at the setting itself, apart from the text, so a value that changed without being
    // shown, or was shown without changing, fails.
    std::function<bool(const Settings&)> holds;
    int row;
    int column;
    // Trailing blanks are part of the check: "--" must also wipe the rest of "Vivace".
    std::string shown;
    bool redrawn;  // the screen was drawn again after the last key
  } cases[] = {
      {"+ once", "key +\n", [](const Settings& s) { return s.speed == 151; }, 11, 47, " 151 ", false},
      {"+ once names no tempo", "key +\n", [](const Settings& s) { return s.speed == 151; }, 12, 48,
       "--      ", false},
      {"+ then - gives the name back", "key + -\n", [](const Settings& s) { return s.speed == 150; }, 12, 48,
       "Vivace  ", false},
      {"+ stops at 240", presses('+', 95), [](const Settings& s) { return s.speed == 240; }, 11, 47, " 240 ",
       false},
      {"- stops at 40", presses('-', 115), [](const Settings& s) { return s.speed == 40; }, 11, 47, " 40  ",
       false},
      {"the tempo menu's r is 130, Allegro", "key t r\n", [](const Settings& s) { return s.speed == 130; },
       12, 48, "Allegro ", true},
      {"the tempo menu ignores other keys, Escape leaves it", "key t x R esc\n",
       [](const Settings& s) { return s.speed == 150; }, 11, 29, "+/- --> Speed:", true},
      {"v toggles in place", "key v\n", [](const Settings& s) { return s.mute == "Y"; }, 17, 48, "Y", false},
      {"v twice", "key v v\n", [](const Settings& s) { return s.mute == "N"; }, 17, 48, "N", false},
      {"capo: Enter on the empty field", "key c enter\n", [](const Settings& s) { return s.capo == 0; }, 16,
       47, " 0 ", true},
      {"capo: Escape keeps it", "key c 5 esc\n", [](const Settings& s) { return s.capo == 1; }, 16, 47, " 1 ",
       true},
      {"capo: 12 is 8", "key c 1 2 enter\n", [](const Settings& s) { return s.capo == 8; }, 16, 47, " 8 ",
       true},
      {"capo: -3 is 0", "key c - 3 enter\n", [](const Settings& s) { return s.capo == 0; }, 16, 47, " 0 ",
       true},
      {"capo: 5", "key c 5 enter\n", [](const Settings& s) { return s.capo == 5; }, 16, 47, " 5 ", true},
      {"capo: 2.5 is 2", "key c 2 . 5 enter\n", [](const Settings& s) { return s.capo == 2; }, 16, 47, " 2 ",
       true},
      {"capo: letters are 0", "key c a b enter\n", [](const Settings& s) { return s.capo == 0; }, 16, 47,
       " 0 ", true},
      {"octaves", "key o 3\n", [](const Settings& s) { return s.octaves == 3; }, 13, 47, " 3 ", true},
      {"direction", "key d b\n", [](const Settings& s) { return s.direction == 2; }, 14, 48, "Both", true},
      {"keyshift", "key k bs 7 enter\n", [](const Settings& s) { return s.keyshift == 7; }, 15, 48, "G ",
       true},
      {"upper case only draws the menu again", "key V\n", [](const Settings& s) { return s.mute == "N"; }, 17,
       48, "N", true},
      {"an unlisted key draws the menu again", "key x\n", [](const Settings& s) { return s == Settings{}; },
       20, 30, " e --> Exit", true},
  };
  for (const Case& c : cases) {
    OptionsRun run;
    // The mark must be queued ahead of the keys: set after them, it would still be there even when
    // they had caused a redraw.
    run.markScreen();
    run.script(c.keys);
    // Expectations inside the callback count for nothing if it is not reached, so this flag proves
    // that it ran.
    bool checked = false;
    run.host.then([&] {
      EXPECT_TRUE(c.holds(run.program.settings)) << c.name;
      EXPECT_EQ(run.text(c.row, c.column, static_cast<int>(c.shown.size())), c.shown) << c.name;
      EXPECT_EQ(!run.screenMarked(), c.redrawn) << c.name;
      checked = true;
    });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
    EXPECT_TRUE(checked) << c.name;
  }
}

TEST(OptionsMenu, EAndEscapeLeaveIt) {
  // Both keys must lead back to the main menu, recognised by its Options line.
  for (const std::string& key : {std::string("e"), keys::escape}) {
    OptionsRun run;
    run.host.pressKeys({key});
    run.host.then([&] { EXPECT_EQ(run.text(17, 30, 14), " o --> Options") << "main menu"; });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  }
}

TEST(OptionsMenu, ALongDirectionLabelStaysInsideTheFrame) {
  OptionsRun run;
  run.host.then([&] {
    // The label is set directly and the screen cleared, so what is checked below can come only
    // from the redraw that the unlisted key x causes.
    run.program.settings.directionLabel = "Upwards and onwards for ever";
    run.program.screen.clear();
  });
  run.script("key x\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(14, 48, 10), "Upwards an");
    // The ten characters fill columns 48 to 57. With cells 8 pixels wide and 16 high, x 460 lies
    // in column 58 and y 216 halfway down row 14, just where an eleventh character would go.
    EXPECT_EQ(run.program.screen.point(460, 14 * 16 - 8), 9) << "the inner frame is not drawn over";
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

// e returns to the main menu, and s p starts a scale that o interrupts after a second. + raises
// the speed to 151, and Escape goes back to the scale.
TEST(OptionsMenu, OpenedDuringPlayTheScaleRestartsWithTheNewSettings) {
  OptionsRun run;
  run.script("key e\nkey s p\nwait 1\nkey o\nwait 1\n");
  run.host.then([&] { EXPECT_EQ(run.text(11, 29, 14), "+/- --> Speed:"); });
  run.script("key + esc\nwait 0.5\n");
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  std::vector<std::string> heard;
  for (const auto& sound : run.host.sounds()) heard.push_back(sound.macro);
  // At the least: the first tempo, the tempo after the options, and a note.
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard.front(), "t 150");
  // After the options the run starts over: its tempo first, then its first note.
  const auto restart = std::find(heard.begin(), heard.end(), "t 151");
  // These two checks end the test before an iterator at the end is read.
  ASSERT_NE(restart, heard.end());
  ASSERT_NE(restart + 1, heard.end());
  EXPECT_EQ(*(restart + 1), "mlo1 c4");
  EXPECT_EQ(run.text(4, 50, 5), " 151 ") << "the practice screen shows the new speed";
}

// Besides numbers out of range, fractions are refused: 10.9999999 lies below 11 and is still not
// taken. The usual offer is the number printed again, with a blank in the sign's place; the typed
// text is kept where the printed form would be accepted.
TEST(KeyshiftDialog, OffersARefusedEntryBackAsItReadsOrAsTyped) {
  struct Case {
    const char* typed;
    std::string offered;
  } cases[] = {
      {"12", " 12"},
      {"-1", "-1"},
      {"1e400", "1e400"},            // " inf" would read as 0
      {"10.9999999", "10.9999999"},  // " 11" would be taken
      {"11.5", " 11.5"},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    // The backspaces clear the value the field opens with, so that only the typed text is entered.
    run.script(std::string("key bs bs\ntype ") + c.typed + "\nkey enter\n");
    // The long wait gives the dialog time to answer the entry. It is still asking when the script
    // runs out, and the exception thrown then is the way out of it.
    run.host.advance(3600);
    try {
      keyshiftDialog(run.program);
    } catch (const ProgramEnd&) {
    }
    // The offered text and the editor's block after it (three bytes of UTF-8 in the screen's text).
    EXPECT_EQ(run.text(20, 41, static_cast<int>(c.offered.size()) + 3), c.offered + "\xe2\x96\x88")
        << c.typed;
    // A refused entry must not reach the settings.
    EXPECT_EQ(run.program.settings.keyshift, 0) << c.typed;
  }
}

}  // namespace
}  // namespace fw
