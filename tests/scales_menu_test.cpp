/*
 * Feeds keys to the scales menu, the style menu and the direction, octaves and keyshift dialogs,
 * then checks the settings, the screen and whether play began. Most of this is one table whose
 * rows call a screen directly with the keys queued beforehand: the screen either returns or throws
 * ProgramEnd when the script runs out. Settings are compared through Chosen, a copy of the fields
 * these screens may change, so a change to the wrong one of them fails too. Two further tests
 * check the box of the keyshift field and the way from the main menu to the scales menu and back.
 */
#include "practice/scales_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "options/setting_dialogs.h"
#include "platform/keys.h"

namespace fw {
namespace {

// The settings these screens change.
struct Chosen {
  // These starting values have to equal those of a fresh program's settings, because a row that
  // expects no change compares against a default Chosen.
  std::string style = "Ionian";
  int direction = 0;
  std::string directionLabel = "forward";
  int octaves = 1;
  int keyshift = 0;

  // Compares field by field, so a field added to the struct joins the comparison by itself.
  bool operator==(const Chosen&) const = default;
};

// Filled by position, so the order has to follow the fields of Chosen. A field added there but not
// here would keep its default and hide a real change.
Chosen chosenOf(const Settings& settings) {
  return {settings.style, settings.direction, settings.directionLabel, settings.octaves, settings.keyshift};
}

// This helper and the three after it alter one choice and leave the rest at the starting values,
// so a match also shows that the screen left the other fields alone.
Chosen withStyle(std::string style) {
  Chosen chosen;
  chosen.style = std::move(style);
  return chosen;
}
// The dialog stores a number and a label, and a row names both so that a pair that does not belong
// together fails.
Chosen withDirection(int direction, std::string label) {
  Chosen chosen;
  chosen.direction = direction;
  chosen.directionLabel = std::move(label);
  return chosen;
}
Chosen withOctaves(int octaves) {
  Chosen chosen;
  chosen.octaves = octaves;
  return chosen;
}
Chosen withKeyshift(int keyshift) {
  Chosen chosen;
  chosen.keyshift = keyshift;
  return chosen;
}

// GoogleTest prints a Chosen with this when a comparison fails. It has to stay in the namespace of
// Chosen to be found.
std::ostream& operator<<(std::ostream& out, const Chosen& c) {
  return out << c.style << " " << c.direction << " " << c.directionLabel << " " << c.octaves << " "
             << c.keyshift;
}

// The screen is compared over the length of the text only, so blanks inside it count and whatever
// follows it on the row does not.
struct Shown {
  int row;
  int column;
  std::string text;
};

TEST(ScalesMenus, KeysAndTheirEffects) {
  using Routine = void (*)(Program&);
  struct Case {
    std::string name;
    // A plain function pointer lets menus and dialogs share one table, and lets the loop tell
    // which screen a row calls.
    Routine screen;
    // The keyshift field opens with this value behind a space, and typing goes on after it: 1 is
    // offered as " 1", so another 1 makes 11, and 5 after the offered 0 makes " 05", read as 5.
    // Whole numbers from 0 to 11 are taken, and an entry without a number counts as 0. After 12,
    // -1 or 2.5 the dialog keeps waiting with the refused text still in the field, so the next
    // keys edit that text and the setting stays as it was.
    int keyshiftBefore;
    std::vector<std::string> keys;
    bool returns;  // false: still waiting for a key (or playing) when the keys ran out
    Chosen after;
    // Read once the screen has returned or the script has run out, so it is what was left
    // standing: after m and j the scales menu is back and shows PenMajor.
    Shown shown;
    // Stands last with a default, so only the two rows that start play have to give it.
    bool plays = false;
  } cases[] = {
      // Scales menu.
      {"scales menu shows the stored style", scalesMenu, 0, {}, false, {}, {14, 48, "Ionian"}},
      {"scales menu: e returns", scalesMenu, 0, {"e"}, true, {}, {15, 30, " p --> Play"}},
      {"scales menu: Escape returns", scalesMenu, 0, {keys::escape}, true, {}, {16, 30, " s --> Step Play"}},
      {"scales menu: other keys redraw",
       scalesMenu,
       0,
       {"x", "E", "P", "M", keys::enter},
       false,
       {},
       {14, 30, " m --> Mode:"}},
      {"scales menu: m runs the style menu", scalesMenu, 0, {"m"}, false, {}, {13, 27, "i -> Ionian"}},
      {"scales menu: the style chosen shows by its stored name",
       scalesMenu,
       0,
       {"m", "j"},
       false,
       withStyle("PenMajor"),
       {14, 48, "PenMajor"}},
      {"scales menu: p plays continuously", scalesMenu, 0, {"p"}, false, {}, {9, 51, "C "}, true},
      {"scales menu: s plays step by step", scalesMenu, 0, {"s"}, false, {}, {9, 51, "C "}, true},
      // Style menu.
      {"style menu: e is Aeolian", styleMenu, 0, {"e"}, true, withStyle("Aeolian"), {13, 43, "e -> Aeolian"}},
      {"style menu: j", styleMenu, 0, {"j"}, true, withStyle("PenMajor"), {14, 43, "j -> PT Major"}},
      {"style menu: n", styleMenu, 0, {"n"}, true, withStyle("PenMinor"), {15, 43, "n -> PT Minor"}},
      {"style menu: x", styleMenu, 0, {"x"}, true, withStyle("Mixolydian"), {18, 27, "x -> Mixolydian"}},
      {"style menu: r", styleMenu, 0, {"r"}, true, withStyle("Random"), {18, 43, "r -> Random"}},
      {"style menu: Escape", styleMenu, 0, {keys::escape}, true, {}, {16, 27, "l -> Locrian"}},
      {"style menu: upper case and others redraw",
       styleMenu,
       0,
       {"I", "q", "D"},
       false,
       {},
       {17, 27, "y -> Lydian"}},
      // Direction dialog.
      {"direction: l",
       directionDialog,
       0,
       {"l"},
       true,
       withDirection(0, "Low->High"),
       {15, 30, " L --> Low to High"}},
      {"direction: h",
       directionDialog,
       0,
       {"h"},
       true,
       withDirection(1, "High->Low"),
       {16, 30, " H --> High to Low"}},
      {"direction: b", directionDialog, 0, {"b"}, true, withDirection(2, "Both"), {17, 30, " B --> Both"}},
      {"direction: upper case redraws",
       directionDialog,
       0,
       {"L", "H", "B"},
       false,
       {},
       {17, 30, " B --> Both"}},
      {"direction: Escape", directionDialog, 0, {keys::escape}, true, {}, {15, 30, " L --> Low to High"}},
      // Octaves dialog.
      {"octaves: 2", octavesDialog, 0, {"2"}, true, withOctaves(2), {15, 28, "Number of Octaves to play:"}},
      {"octaves: other keys are ignored",
       octavesDialog,
       0,
       {"0", "4", "x", "3"},
       true,
       withOctaves(3),
       {18, 45, "3"}},
      {"octaves: Escape", octavesDialog, 0, {keys::escape}, true, {}, {18, 35, "1"}},
      // Keyshift dialog.
      {"keyshift: Enter keeps the offered value",
       keyshiftDialog,
       7,
       {keys::enter},
       true,
       withKeyshift(7),
       {20, 41, " 7"}},
      {"keyshift: an empty entry is C",
       keyshiftDialog,
       7,
       {keys::backspace, keys::backspace, keys::enter},
       true,
       withKeyshift(0),
       {20, 25, "Enter keyshift:"}},
      {"keyshift: letters are C",
       keyshiftDialog,
       7,
       {keys::backspace, keys::backspace, "a", "b", keys::enter},
       true,
       withKeyshift(0),
       {20, 41, "ab"}},
      {"keyshift: typing after the offered 0",
       keyshiftDialog,
       0,
       {"5", keys::enter},
       true,
       withKeyshift(5),
       {20, 41, " 05"}},
      {"keyshift: typing after the offered 1",
       keyshiftDialog,
       1,
       {"1", keys::enter},
       true,
       withKeyshift(11),
       {18, 45, "11 --> B"}},
      {"keyshift: trailing letters are ignored",
       keyshiftDialog,
       0,
       {keys::backspace, "9", "x", keys::enter},
       true,
       withKeyshift(9),
       {16, 45, " 9 --> A"}},
      {"keyshift: 12 is offered again",
       keyshiftDialog,
       3,
       {keys::backspace, "1", "2", keys::enter},
       false,
       withKeyshift(3),
       {20, 41, " 12"}},
      {"keyshift: -1 is offered again",
       keyshiftDialog,
       3,
       {keys::backspace, keys::backspace, "-", "1", keys::enter},
       false,
       withKeyshift(3),
       {20, 41, "-1"}},
      {"keyshift: a fraction is offered again",
       keyshiftDialog,
       2,
       {".", "5", keys::enter},
       false,
       withKeyshift(2),
       {20, 41, " 2.5"}},
      {"keyshift: Escape after a refusal keeps the old value",
       keyshiftDialog,
       3,
       {keys::backspace, "1", "2", keys::enter, keys::escape},
       true,
       withKeyshift(3),
       {20, 41, " 12"}},
      {"keyshift: a refusal, then a value",
       keyshiftDialog,
       3,
       {keys::backspace, "1", "2", keys::enter, keys::backspace, keys::backspace, "4", keys::enter},
       true,
       withKeyshift(4),
       {20, 41, " 4"}},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.program.settings.keyshift = c.keyshiftBefore;
    Chosen expected = c.after;
    // Only the keyshift rows state the key they expect. For the other screens it has to remain
    // what it was before the call.
    if (c.screen != keyshiftDialog) expected.keyshift = c.keyshiftBefore;
    run.host.pressKeys(c.keys);
    run.host.advance(0.1);  // room for the first note when a key starts play
    bool returned = false;
    try {
      // Called directly and not through run(), so the end of the script arrives here as an
      // exception. Either way the program and its screen stay readable for the checks below.
      c.screen(run.program);
      returned = true;
    } catch (const ProgramEnd& end) {
      // Running out of script is the one accepted way not to return; a stop by the program itself
      // fails the row.
      EXPECT_EQ(end.reason, ProgramEnd::Reason::scriptEnded) << c.name;
    }
    EXPECT_EQ(returned, c.returns) << c.name;
    EXPECT_EQ(chosenOf(run.program.settings), expected) << c.name;
    EXPECT_EQ(run.text(c.shown.row, c.shown.column, static_cast<int>(c.shown.text.size())), c.shown.text)
        << c.name;
    // Checked for each row, so a menu or dialog that makes a sound without starting play fails as
    // well.
    EXPECT_EQ(!run.host.sounds().empty(), c.plays) << c.name;
    if (c.plays) {
      // The letter stored is not the key pressed: p leaves s in modeKey, and s leaves i. Reading
      // the last key needs a row with keys, which both playing rows have.
      EXPECT_EQ(run.program.modeKey, c.keys.back() == "p" ? "s" : "i") << c.name;
    }
  }
}

TEST(ScalesMenus, TheKeyshiftFieldSitsInItsBox) {
  HeadlessRun run;
  // A value of two digits fills all three columns of the offered text, the leading space included.
  run.program.settings.keyshift = 10;
  try {
    // No keys are queued, so the dialog ends with an exception at its first wait, when the field
    // and its box are already drawn.
    keyshiftDialog(run.program);
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(run.text(20, 41, 3), " 10");
  // These two points belong to the box around the field and have to carry colour 8.
  EXPECT_EQ(run.program.screen.point(315, 300), 8);
  EXPECT_EQ(run.program.screen.point(450, 324), 8);
}

TEST(ScalesMenus, TheMainMenuOpensTheScalesMenuAndGetsItBack) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"s"});
  // The check is queued between the keys because the next one leaves this menu; after run() only
  // the main menu would be there to read.
  run.host.then([&] { EXPECT_EQ(run.text(14, 30, 12), " m --> Mode:"); });
  run.host.pressKeys({"e"});
  run.host.then([&] { EXPECT_EQ(run.text(13, 30, 22), " s --> Scales Practice"); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

}  // namespace
}  // namespace fw
