/*
 * Plays keys into a headless program and checks what the instrument menu draws, what it changes in
 * the settings and what reaches the setup file. Scripts and checks are queued in turn: script()
 * adds keys, host.then() adds a check for the point those keys have led to, and run() plays the
 * whole. The checks capture locals by reference, so whatever they use must live until run() has
 * returned. Screen rows and columns are counted from one, and the settings are looked at directly
 * in the program.
 */
#include "options/instrument_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "headless_fixture.h"
#include "options/setup_file.h"
#include "platform/palette.h"
#include "platform/screen.h"
#include "shell/instruments.h"

namespace fw {
namespace {

// The instrument menu opened from the options.
struct InstrumentRun : HeadlessRun {
  // Stops at the options, one key short of the instrument menu, so that a test can look at the
  // options first; each script then sends "i" itself.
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
  // The list takes rows 10 to 20, so "s" on row 20 is the eleventh entry and row 21 is left for
  // "More". The star stands before the tuning now set.
  run.host.then([&] {
    EXPECT_EQ(run.text(10, 26, 17), "*  1 --> Standard");
    EXPECT_EQ(run.text(12, 26, 24), "   3 --> Whole step down");
    EXPECT_EQ(run.text(20, 26, 21), "   s --> Seven-string");
    // The own tuning is typed, not listed; eleven a page, the twelfth row turns it.
    const bool paged = kTunings.size() - 1 > 11;
    // With no second page the row must be blank over its whole width, hence thirty spaces and not
    // an empty string.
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
  // Rounded up to whole pages of eleven: 11 listed tunings give 21 / 11 = 1 page, 12 give 22 / 11
  // = 2.
  const std::size_t pages = (kTunings.size() - 1 + 10) / 11;
  // One look more than there are pages, so that the last one shows where "m" leads from the final
  // page.
  for (std::size_t page = 0; page <= pages; ++page) {
    run.host.then([&] {
      for (int row = 10; row <= 20; ++row) {
        // Column 29 holds the key, the arrow fills the next five cells and the name starts at
        // offset 6. A row without the arrow is an unused one on a page that is not full.
        const std::string line = run.text(row, 29, 29);
        if (line.substr(1, 5) != " --> ") continue;
        std::string name = line.substr(6);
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
    if (tuning.name == kOwnTuningName) {
      EXPECT_EQ(shown[name], 0) << name;
      continue;
    }
    // The count goes by table order without the own tuning: the first eleven stand on the page
    // seen twice, the others on pages seen once. A tuning missing from the list counts 0, one
    // listed twice counts too many.
    EXPECT_EQ(shown[name], listed++ < 11 ? 2 : 1) << name;
  }
}

TEST(InstrumentMenu, KeysAndWhatTheyChange) {
  struct Case {
    const char* name;
    // Where a tuning is refused, a further key must follow Enter: the refusal covers row 13, which
    // is read afterwards.
    std::string keys;  // after the instrument menu is open
    std::function<bool(const Settings&)> holds;
    int row;  // a line of the instrument menu, from column 43
    // Blanks at the end are compared too, so they catch the remains of a longer text drawn there
    // before.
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
       [](const Settings& s) { return s.tuning == "Own" && s.ownTuning == "D A D G A D"; }, 13,
       "D A D G A D    "},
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
    // A fresh run for each case, as the expected values start from the default settings.
    InstrumentRun run;
    run.script("key i\n");
    run.script(c.keys);
    // Shows that the check below was reached; otherwise its expectations could be passed over and
    // the case still succeed.
    bool checked = false;
    run.host.then([&] {
      EXPECT_TRUE(c.holds(run.program.settings)) << c.name;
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

// No cell of the own tuning's line is drawn on the frame: the inner box's right side runs through
// column 58.
void expectFrameWhole(const HeadlessRun& run, const std::string& when) {
  const Screen& screen = run.program.screen;
  // Row 13 counted from one, so its pixels begin twelve cells down.
  for (int y = 12 * kCellHeight; y < 13 * kCellHeight; ++y) {
    EXPECT_EQ(screen.point(460, y), colour::lightBlue) << when << ", y " << y;
    // Column 58 begins 57 cells in. Its pixels left of the frame's line must stay background, so a
    // letter or the typing block that runs one cell too far is found even where it leaves the line
    // itself whole.
    for (int x = 57 * kCellWidth; x < 460; ++x) EXPECT_EQ(screen.point(x, y), 0) << when << ", x " << x;
  }
}

// The notes typed after the own tuning offered is wiped: in pieces the keyboard buffer takes.
std::string typedOwnTuning(const std::string& notes) {
  // Eleven backspaces, one for each character of the default "E A D G B E"; typing adds to the
  // text offered, so a longer one would leave a remainder in front of the notes.
  std::string script = "key u\nkey bs bs bs bs bs bs bs bs bs bs bs\n";
  for (std::size_t at = 0; at < notes.size(); at += 8) {
    // Each character gets a script line of its own, a blank as a named key: "D A" becomes "type
    // D", "key space", "type A".
    for (char c : notes.substr(at, 8))
      script += c == ' ' ? std::string("key space\n") : "type " + std::string(1, c) + "\n";
  }
  return script;
}

TEST(InstrumentMenu, AnOwnTuningOfSignsIsTakenWholeAndShownInsideTheFrame) {
  struct Case {
    const char* name;
    std::string typed;
    std::string tuning;  // the table's tuning of the same notes
    // The spelling stays as typed, flats or sharps, with only the letter case and the blanks put
    // in order.
    std::string kept;
    // Six names with signs and blanks take 17 cells, so the blanks are dropped to leave 12; "D A D
    // F# A D" takes 12 as it is and keeps them.
    std::string shown;  // the 15 cells from column 43 inside the frame
  } cases[] = {
      {"flats", "Eb Ab Db Gb Bb Eb", "Half step down", "Eb Ab Db Gb Bb Eb", "EbAbDbGbBbEb   "},
      {"sharps", "D# G# C# F# A# D#", "Half step down", "D# G# C# F# A# D#", "D#G#C#F#A#D#   "},
      {"small letters", "d a d g b d", "", "D A D G B D", "D A D G B D    "},
      {"flats in small letters", "eb ab db gb bb eb", "Half step down", "Eb Ab Db Gb Bb Eb",
       "EbAbDbGbBbEb   "},
      {"as many signs as fit with blanks", "D A D F# A D", "Open D", "D A D F# A D", "D A D F# A D   "},
      {"blanks between and after", "  D  A D G A D  ", "DADGAD", "D A D G A D", "D A D G A D    "},
  };
  for (const Case& c : cases) {
    InstrumentRun run;
    run.script("key i\n" + typedOwnTuning(c.typed));
    run.host.then([&] {
      expectFrameWhole(run, std::string(c.name) + ", typing");
      // The field shows the end of what is typed, the block after it, all inside the frame.
      const std::string tail = c.typed.substr(c.typed.size() > 14 ? c.typed.size() - 14 : 0);
      // Offset 42 is column 43. Of the 15 cells one goes to the block, so 14 characters are seen:
      // "Eb Ab Db Gb Bb Eb" shows from its fourth character on.
      EXPECT_EQ(run.row(13).substr(42, tail.size()), tail) << c.name;
    });
    run.script("key enter\n");
    run.host.then([&] {
      const Settings& s = run.program.settings;
      // The choice becomes "Own" even when the notes are those of a tuning in the table.
      EXPECT_EQ(s.tuning, "Own") << c.name;
      EXPECT_EQ(s.ownTuning, c.kept) << c.name;
      // An empty name means there is no table row to compare with; any other must be in the table,
      // since the result of findTuning is dereferenced unchecked.
      if (!c.tuning.empty()) {
        EXPECT_EQ(instrumentOf(s).openNotes, findTuning(c.tuning)->openNotes) << c.name;
      }
      EXPECT_EQ(run.text(13, 24, 34), " u --> Own tuning: " + c.shown) << c.name;
      expectFrameWhole(run, std::string(c.name) + ", shown");
    });
    // The entry offers the tuning as it is kept.
    run.script("key u\n");
    run.host.then([&] {
      // The block is three bytes in UTF-8, so the size used below counts bytes and can reach 17
      // for 15 cells.
      const std::string tail = c.kept.substr(c.kept.size() > 14 ? c.kept.size() - 14 : 0) + "\u2588";
      EXPECT_EQ(run.row(13).substr(42, tail.size()), tail) << c.name;
    });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
  }
}

TEST(InstrumentMenu, AnOwnTuningThatDoesNotReadIsRefusedWholeNeverCut) {
  struct Case {
    const char* name;
    std::string typed;
    // The refused text is shown as typed and broken between words at 30 cells: "E A D G B E and
    // then some more" is exactly 30, so "words" goes to the next row.
    std::string row12;  // the text shown from column 28
    std::string row13;
  } cases[] = {
      {"seven notes with signs", "Eb Ab Db Gb Bb Eb Eb", "Eb Ab Db Gb Bb Eb Eb", ""},
      {"a sign no note has", "E A D G B Ex", "E A D G B Ex", ""},
      {"longer than a line", "E A D G B E and then some more words", "E A D G B E and then some more",
       "words"},
  };
  for (const Case& c : cases) {
    InstrumentRun run;
    // No key follows Enter, so the refusal is still on the screen when it is checked.
    run.script("key i\n" + typedOwnTuning(c.typed) + "key enter\n");
    run.host.then([&] {
      EXPECT_EQ(run.text(11, 26, 23), "Not a tuning to string:") << c.name;
      // The padding makes sure nothing else stands on the row. An expected text must not exceed 30
      // characters, or the unsigned subtraction wraps around.
      EXPECT_EQ(run.text(12, 28, 30), c.row12 + std::string(30 - c.row12.size(), ' ')) << c.name;
      EXPECT_EQ(run.text(13, 28, 30), c.row13 + std::string(30 - c.row13.size(), ' ')) << c.name;
      EXPECT_EQ(run.program.settings.ownTuning, "E A D G B E") << c.name;
      EXPECT_EQ(run.program.settings.tuning, "Standard") << c.name;
    });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
  }
}

TEST(InstrumentMenu, ARefusedOwnTuningSaysWhatATuningIs) {
  InstrumentRun run;
  // The offered text is not wiped here, so the new name is added to its end.
  run.script("key i u\nkey space E enter\n");  // a seventh name after the six offered
  run.host.then([&] {
    EXPECT_EQ(run.text(11, 26, 23), "Not a tuning to string:");
    EXPECT_EQ(run.text(12, 28, 13), "E A D G B E E");
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

TEST(InstrumentMenu, TheInstrumentIsWrittenToTheSetupFileAndReadBack) {
  InstrumentRun run;
  run.script("key i t 6 h e\nkey w\nkey enter\n");
  // Back to the defaults between writing and reading, so that the values found afterwards can only
  // have come from the file.
  run.host.then([&] { run.program.settings = Settings{}; });
  run.script("key r\nkey enter\n");
  run.host.then([&] {
    EXPECT_EQ(run.program.settings.tuning, "DADGAD");
    EXPECT_EQ(run.program.settings.leftHanded, "Y");
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  // Defaults with just the two changes: comparing the whole text also shows any other setting
  // altered on the way.
  Settings written;
  written.tuning = "DADGAD";
  written.leftHanded = "Y";
  EXPECT_EQ(run.folder.read("fretw.sup"), setupFileText(written));
}

}  // namespace
}  // namespace fw
