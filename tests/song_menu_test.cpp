/*
 * Plays keys into a headless run and reads the screen to check the song menu, the song list behind
 * its m key, and the lines that say which notes of a song the tuning cannot reach. Each test picks
 * the files present at start, then queues keys and checks; a check sees the screen as the keys
 * queued before it left it. The last test also compares the notes heard with what the menu
 * announced.
 */
#include "practice/song_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"

namespace fw {
namespace {

// All ten title lines must be there even when empty, because the records begin after the tenth.
// Only song 4 has a header, so it is the only one present.
constexpr FixtureFile kOnlySongFour{
    "fretw.sng",
    "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"Four\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
    "0,-8,4\r\n1,9,4\r\n2,-1,0\r\n"};
// Titles without any header: the file is read, yet no song in it is present.
constexpr FixtureFile kTitlesOnly{
    "fretw.sng",
    "\"A\"\r\n\"B\"\r\n\"C\"\r\n\"D\"\r\n\"E\"\r\n\"F\"\r\n\"G\"\r\n\"H\"\r\n\"I\"\r\n\"J\"\r\n"};
constexpr FixtureFile kLongTitle{
    "fretw.sng",
    "\"A title far too long for the frame\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
    "\"\"\r\n\"\"\r\n\"\"\r\n0,-8,0\r\n1,9,4\r\n2,-1,0\r\n"};

struct MenuRun : HeadlessRun {
  explicit MenuRun(std::span<const FixtureFile> files) : HeadlessRun("12:00:00", files) {
    startAtMainMenu();
    // The key is queued after the start, so every script a test adds begins in the song menu.
    script("key p\n");
  }
  bool showsSongMenu() const { return text(13, 30, 18) == "Current Selection:"; }
  bool showsList() const { return text(11, 25, 7) == " 0 --> "; }
};

const FixtureFile kSongFour[] = {kQuietSetupFile, kOnlySongFour};

TEST(SongMenu, ShowsTheSelectionAndItsKeys) {
  MenuRun run(kStandardFixtures);
  run.host.then([&] {
    const char* rows[] = {
        "Current Selection:", "",           "", " m --> Select Song", " r --> Read Song File", " p --> Play",
        " s --> Step Play",   " e --> Exit"};
    for (int i = 0; i < 8; ++i) {
      // Rows 14 and 15 are skipped: the first holds the song's title, which is checked separately,
      // and the second is kept for the note range message.
      if (*rows[i] == '\0') continue;
      EXPECT_EQ(run.text(13 + i, 30, static_cast<int>(std::string(rows[i]).size())), rows[i]) << 13 + i;
    }
    EXPECT_EQ(run.text(14, 37, 12), "Scale study ");
  });
  // Upper-case letters are other keys: they only draw the menu again.
  run.script("key M P S R\n");
  run.host.then([&] {
    EXPECT_TRUE(run.showsSongMenu());
    // An upper-case P or S taken for play or step play would have left sounds here.
    EXPECT_TRUE(run.host.sounds().empty());
  });
  run.script("key e\n");
  run.host.then([&] { EXPECT_EQ(run.text(14, 30, 20), " p --> Song Practice"); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

TEST(SongList, ShowsPresentSongsAndDashesAndPicksOnlyPresentOnes) {
  MenuRun run(kSongFour);
  run.script("key m\n");
  run.host.then([&] {
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(run.text(11 + i, 25, 7), " " + std::to_string(i) + " --> ");
      EXPECT_EQ(run.text(11 + i, 35, 4), i == 4 ? "Four" : "--- ") << i;
    }
    // The selection is marked by song number alone, so the star can stand beside a song that
    // cannot be picked.
    EXPECT_EQ(run.text(11, 22, 1), "*") << "song 0 is selected though absent";
  });
  run.script("key 2\n");
  run.host.then([&] {
    EXPECT_TRUE(run.showsList()) << "an absent song: the list again";
    EXPECT_EQ(run.program.settings.songNumber, 0);
  });
  run.script("key 4\n");
  run.host.then([&] {
    EXPECT_TRUE(run.showsSongMenu());
    EXPECT_EQ(run.program.settings.songNumber, 4);
    EXPECT_EQ(run.text(14, 37, 4), "Four");
  });
  run.script("key m esc\n");
  run.host.then([&] { EXPECT_EQ(run.program.settings.songNumber, 4) << "Escape keeps it"; });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

TEST(SongList, ReportsNoFileAndAFileWithoutSongs) {
  const FixtureFile noSongFile[] = {kQuietSetupFile};
  const FixtureFile titlesOnly[] = {kQuietSetupFile, kTitlesOnly};
  struct Case {
    const char* name;
    std::span<const FixtureFile> files;
    std::string message;
  } cases[] = {{"no song file read", noSongFile, "No song file is read"},
               {"a file without a song", titlesOnly, "Song file data is corrupt"}};
  for (const Case& c : cases) {
    HeadlessRun run("12:00:00", c.files);
    // With only the setup file present, start-up stops at its "not found" message. This key must
    // be queued before the main menu is awaited, or the keys that follow would go to the message.
    if (c.files.size() == 1) run.script("key x\n");  // the song file's message at start
    run.startAtMainMenu();
    run.script("key p\n");
    if (c.files.size() == 1) {
      run.host.then([&] { EXPECT_EQ(run.text(14, 37, 10), std::string(10, ' ')) << c.name << ": no title"; });
    }
    run.script("key m\n");
    run.host.then([&] {
      EXPECT_EQ(run.text(12, 26, static_cast<int>(c.message.size())), c.message) << c.name;
      EXPECT_EQ(run.text(20, 24, 30), "    hit any key to continue...") << c.name;
    });
    run.script("key x\n");
    run.host.then([&] { EXPECT_TRUE(run.text(13, 30, 18) == "Current Selection:") << c.name; });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
  }
}

TEST(SongList, ALongTitleStopsAtTheFrame) {
  const FixtureFile files[] = {kQuietSetupFile, kLongTitle};
  MenuRun run(files);
  // Both expected strings put the question mark in column 58: 37 + 21 here and 35 + 23 in the
  // list. The 34-character title therefore shows 21 characters in the menu, the last one a blank,
  // and 23 in the list.
  run.host.then([&] { EXPECT_EQ(run.text(14, 37, 23), "A title far too long ? "); });
  run.script("key m\n");
  run.host.then([&] { EXPECT_EQ(run.text(11, 35, 25), "A title far too long fo? "); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// Song 4: E2, D#5 and E5 twice.
constexpr FixtureFile kSongToTheTop{
    "fretw.sng",
    "\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"To the top\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
    "0,-8,4\r\n1,1,4\r\n2,36,4\r\n3,37,4\r\n4,37,4\r\n5,-1,0\r\n"};
const FixtureFile kToTheTop[] = {kQuietSetupFile, kSongToTheTop};

// Code 37 is E5, the top note in standard tuning. Open G tops out at D5, so D#5 and both E5s are
// too high and count as 3; half a step down reaches D#5, which leaves the 2 E5s. The own tuning
// starts at F2, one note above the song's E2. A repeated note counts each time it occurs.
TEST(SongMenu, SaysWhatTheInstrumentCannotPlayOfTheSongAndWhatPlayDoesWithIt) {
  struct Case {
    const char* tuning;
    const char* own;
    std::string above;  // row 15 from column 26
    std::string below;  // row 11, above the selection
  } cases[] = {
      {"Standard", "", "", ""},
      {"Drop D", "", "", ""},
      {"Open G", "", "3 notes above D5: played as D5", ""},
      {"Half step down", "", "2 notes above D#5: played as D#5", ""},
      {"Own", "F A# D# G# C F", "", "1 note below F2: left out"},
  };
  for (const Case& c : cases) {
    HeadlessRun run("12:00:00", kToTheTop);
    run.startAtMainMenu();
    run.host.then([&] {
      // Set once the main menu is up, so that the setup read at start cannot replace these values,
      // and before p draws the song menu from them.
      run.program.settings.songNumber = 4;
      run.program.settings.tuning = c.tuning;
      run.program.settings.ownTuning = c.own;
      run.program.settings.capo = 0;
    });
    run.script("key p\n");
    run.host.then([&] {
      // Padding to 32 columns makes an empty expectation demand a blank row, so a message shown
      // without need fails as well.
      EXPECT_EQ(run.text(15, 26, 32), c.above + std::string(32 - c.above.size(), ' ')) << c.tuning;
      EXPECT_EQ(run.text(11, 26, 32), c.below + std::string(32 - c.below.size(), ' ')) << c.tuning;
    });
    run.script("key p\nwait 3\n");
    run.run();
    std::vector<std::string> notes;
    // Rests contain a p and tempo strings a t, so the filter leaves just the notes. Cutting at the
    // first blank then drops the time, and "0.000 mlo0 e4" becomes "mlo0 e4".
    for (const std::string& heard : run.heard([](std::string_view m) {
           return m.find('p') == std::string_view::npos && m.find('t') == std::string_view::npos;
         }))
      notes.push_back(heard.substr(heard.find(' ') + 1));
    if (std::string(c.tuning) == "Open G") {
      // The E2 sounds as written, while D#5, E5 and E5 all come down to D5, heard as "mlo3 d4".
      EXPECT_EQ(notes, (std::vector<std::string>{"mlo0 e4", "mlo3 d4", "mlo3 d4", "mlo3 d4"}))
          << "as the top";
    }
    if (std::string(c.tuning) == "Own") {
      // A note that is too low is dropped rather than raised, so three of the four notes are
      // heard.
      EXPECT_EQ(notes, (std::vector<std::string>{"mlo3 d+4", "mlo3 e4", "mlo3 e4"})) << "the E2 passed over";
    }
  }
}

}  // namespace
}  // namespace fw
