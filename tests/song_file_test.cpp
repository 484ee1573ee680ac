/*
 * Feeds song files to the reader inside a headless run of the program and checks both what lands
 * in the song table and which message the user sees. The direct tests put together ten titles and
 * some slot records, have the text read, and compare the titles, flags and slots that result. The
 * others queue keys and checks in order and then start the run, which also covers the read at
 * start-up and the file name dialog. Slots outlive a read, so a test that expects untouched slots
 * needs a run of its own.
 */
#include "options/song_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/song_player.h"
#include "unwritten_pipe.h"

namespace fw {
namespace {

// The titles belong to songs 0 to 9 in order, so "Three" becomes songs[3].name. They must come
// first, and records are appended straight after the last line end.
const std::string kTenTitles =
    "\"Zero\"\r\n\"One\"\r\n\"Two\"\r\n\"Three\"\r\n\"Four\"\r\n\"Five\"\r\n\"Six\"\r\n\"Seven\"\r\n\"Eight\""
    "\r\n\"Nine\"\r\n";

// Ends every line with CR LF, the last one too, so a case about a file that breaks off in
// mid-record has to add its text by hand.
std::string records(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Slots from..to of a song as "code,value" pairs.
std::vector<std::string> slotsOf(const Song& song, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) {
    const SongSlot& slot = song.slots[static_cast<std::size_t>(i)];
    std::string value = std::to_string(slot.value);
    // std::to_string writes six decimals, so 4 arrives as "4.000000" and is cut to "4." here, then
    // to "4". A zero goes from "0.000000" to "0." to "0", so the string never becomes empty before
    // back() is called.
    value.erase(value.find_last_not_of('0') + 1);
    if (value.back() == '.') value.pop_back();
    out.push_back(std::to_string(slot.code) + "," + value);
  }
  return out;
}

// A run whose song table already holds a first file, read quietly at start.
struct SongFileRun : HeadlessRun {
  SongFileRun() : HeadlessRun("12:00:00", kNoFixtures) {
    host.pressKeys({"x", "x", "x"});  // for the messages a test's reads may show
    host.advance(3600);
  }
  // Reads the contents as a song file; the message shown, "" for none.
  std::string read(const std::string& contents) {
    folder.write("test.sng", contents);
    // Text left on row 12 by an earlier read in the same run would otherwise pass for this read's
    // message.
    program.screen.clear();
    readSongFile(program, "test.sng");
    // substr counts from 0, so this is column 26 as text() counts. The 25 characters are exactly
    // the length of kCorrupt; a longer message would be compared only by its start.
    return row(12).substr(25, 25);
  }
};

const std::string kCorrupt = "Song file data is corrupt";
const std::string kNoMessage(25, ' ');

// A record is slot, code, value. Slot 0 with code -8 is a header whose value picks the song; the
// records after it fill that song from slot 1. A bad record ends the read, but what was stored
// before it stays.
TEST(SongFile, ReadsTitlesAndRecordsWithTheirSeparatorsAndChecks) {
  struct Case {
    const char* name;
    std::string contents;
    std::string message;
    std::function<void(const SongTable&)> check;
  } cases[] = {
      {"ten titles only", kTenTitles, kNoMessage,
       [](const SongTable& t) {
         EXPECT_EQ(t.songs[3].name, "Three");
         for (const Song& song : t.songs) EXPECT_FALSE(song.present);
       }},
      {"a slot number one ahead leaves one separator, fifty ahead one too",
       kTenTitles + records({"0,-8,2", "1,9,4", "3,11,4", "53,13,4", "6,-1,0"}), kNoMessage,
       [](const SongTable& t) {
         EXPECT_TRUE(t.songs[2].present);
         // The reader counts slots itself. After slot 1 it expects 2, so record 3 leaves a
         // separator (-5) in 2 and goes into 3. Record 53 likewise leaves one in 4 and goes into
         // 5, not 53, which makes 6 the next number in step.
         EXPECT_EQ(slotsOf(t.songs[2], 1, 6),
                   (std::vector<std::string>{"9,4", "-5,0", "11,4", "-5,0", "13,4", "-1,0"}));
       }},
      {"a smaller slot number is corrupt; what came before stays",
       kTenTitles + records({"0,-8,1", "1,9,4", "2,11,4", "2,13,4", "3,-1,0"}), kCorrupt,
       [](const SongTable& t) {
         EXPECT_TRUE(t.songs[1].present);
         // Slots 1 and 2 are filled and 3 is next, so the second record numbered 2 lies behind the
         // count and 13,4 is not stored.
         EXPECT_EQ(slotsOf(t.songs[1], 1, 3), (std::vector<std::string>{"9,4", "11,4", "0,0"}));
       }},
      {"two headers for one song: the second fills from slot 1 again",
       kTenTitles + records({"0,-8,4", "1,9,4", "2,11,4", "3,13,4", "4,-1,0", "0,-8,4", "1,20,2", "2,-1,0"}),
       kNoMessage,
       [](const SongTable& t) {
         // The first header fills slots 1 to 4; the second overwrites only 1 and 2, so 13,4 and
         // -1,0 are left over from the first.
         EXPECT_EQ(slotsOf(t.songs[4], 1, 4), (std::vector<std::string>{"20,2", "-1,0", "13,4", "-1,0"}));
       }},
      {"numbers separated by blanks and commas alike", kTenTitles + "0 -8 7\r\n1, 12 ,4\r\n2,-1,0\r\n",
       kNoMessage,
       [](const SongTable& t) {
         EXPECT_EQ(slotsOf(t.songs[7], 1, 2), (std::vector<std::string>{"12,4", "-1,0"}));
       }},
      {"blank lines at the end are no record",
       kTenTitles + records({"0,-8,0", "1,9,4", "2,-1,0", "", "  ", ""}), kNoMessage,
       [](const SongTable& t) { EXPECT_TRUE(t.songs[0].present); }},
      {"a record cut off by the end of the file", kTenTitles + "0,-8,0\r\n1,9,4\r\n2,-1", kCorrupt,
       [](const SongTable& t) {
         // The last record has no value, so nothing of it is stored: slot 2 stays 0,0 instead of
         // taking the code -1.
         EXPECT_EQ(slotsOf(t.songs[0], 1, 2), (std::vector<std::string>{"9,4", "0,0"}));
       }},
      {"a header for song 10", kTenTitles + records({"0,-8,10", "1,9,4"}), kCorrupt,
       [](const SongTable& t) {
         for (const Song& song : t.songs) EXPECT_FALSE(song.present);
       }},
      {"a header for song -1", kTenTitles + records({"0,-8,-1"}), kCorrupt, nullptr},
      {"a header for song 2.5", kTenTitles + records({"0,-8,2.5"}), kCorrupt, nullptr},
      {"a record before the first header", kTenTitles + records({"1,9,4", "0,-8,0", "1,9,4"}), kCorrupt,
       [](const SongTable& t) { EXPECT_FALSE(t.songs[0].present); }},
      {"a code that is no whole number", kTenTitles + records({"0,-8,0", "1,9.5,4"}), kCorrupt,
       [](const SongTable& t) { EXPECT_EQ(slotsOf(t.songs[0], 1, 1), (std::vector<std::string>{"0,0"})); }},
      {"a code past what a slot holds", kTenTitles + records({"0,-8,0", "1,9,4", "2,122222222222222,4"}),
       kCorrupt,
       [](const SongTable& t) {
         EXPECT_EQ(slotsOf(t.songs[0], 1, 2), (std::vector<std::string>{"9,4", "0,0"}));
       }},
      {"a field longer than any number is corrupt",
       kTenTitles + "0,-8,0\r\n1,9,4\r\n2," + std::string(300, '0') + "11,4\r\n3,-1,0\r\n", kCorrupt,
       [](const SongTable& t) {
         // The code is 300 zeros followed by 11. Its value would fit a slot, so it is the length
         // of the field alone that makes it corrupt.
         EXPECT_EQ(slotsOf(t.songs[0], 1, 2), (std::vector<std::string>{"9,4", "0,0"}));
       }},
      {"a slot number or a value too long for a number alike",
       kTenTitles + "0,-8,0\r\n" + std::string(256, '1') + ",9,4\r\n0,-8,1\r\n1,9," + std::string(256, '4') +
           "\r\n",
       kCorrupt,
       [](const SongTable& t) {
         EXPECT_EQ(slotsOf(t.songs[0], 1, 1), (std::vector<std::string>{"0,0"}));
         EXPECT_FALSE(t.songs[1].present) << "nothing after the bad record is read";
       }},
      {"the largest code a slot holds is a code like any", kTenTitles + records({"0,-8,0", "1,2147483647,4"}),
       kNoMessage,
       [](const SongTable& t) {
         EXPECT_EQ(slotsOf(t.songs[0], 1, 1), (std::vector<std::string>{"2147483647,4"}));
       }},
  };
  for (const Case& c : cases) {
    // A new run for each case, because slots written by one read survive the next and would spoil
    // the cases that expect 0,0.
    SongFileRun run;
    EXPECT_EQ(run.read(c.contents), c.message) << c.name;
    // Holds for the corrupt cases too: a file that was opened counts as loaded even when its
    // reading stopped early.
    EXPECT_EQ(run.program.songFileLoaded, 1) << c.name;
    EXPECT_EQ(run.program.ioErrorFlag, 0) << c.name;
    // A case given nullptr has an empty std::function, and calling that would throw.
    if (c.check) {
      SCOPED_TRACE(c.name);
      c.check(run.program.songTable);
    }
  }
}

TEST(SongFile, ASongFillsSlots1To996AndNoMore) {
  std::vector<std::string> lines{"0,-8,5"};
  for (int slot = 1; slot <= 995; ++slot) lines.push_back(std::to_string(slot) + ",20,1");
  {
    SongFileRun run;
    EXPECT_EQ(run.read(kTenTitles + records(lines)), kNoMessage);
    EXPECT_EQ(slotsOf(run.program.songTable.songs[5], 995, 996), (std::vector<std::string>{"20,1", "0,0"}));
    lines.push_back("996,-1,0");
    EXPECT_EQ(run.read(kTenTitles + records(lines)), kCorrupt) << "a record after slot 995";
  }
  // With 995 free, a slot number ahead of it puts a separator there and the record in 996.
  lines.resize(995);
  // The resize keeps the header and records 1 to 994, so 995 is the slot expected next when 999
  // arrives.
  lines.push_back("999,-1,0");
  // The run above has already filled slot 995, so only a new table shows that the separator and
  // the untouched slot 997 come from this read.
  SongFileRun run;
  EXPECT_EQ(run.read(kTenTitles + records(lines)), kNoMessage);
  EXPECT_EQ(slotsOf(run.program.songTable.songs[5], 994, 997),
            (std::vector<std::string>{"20,1", "-5,0", "-1,0", "0,0"}));
}

TEST(SongFile, ASecondFileReplacesTitlesAndFlagsButClearsNoSlot) {
  SongFileRun run;
  EXPECT_EQ(
      run.read(kTenTitles + records({"0,-8,3", "1,9,4", "2,11,4", "3,-1,0", "0,-8,4", "1,9,4", "2,-1,0"})),
      kNoMessage);
  // The 32 blanks share a line with the third title, so the file still has ten titles: A, B and
  // eight empty ones.
  EXPECT_EQ(
      run.read("\"A\"\r\n\"B\"\r\n" + std::string(8 * 4, ' ') +
               records({"\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "\"\"", "0,-8,4", "1,30,8"})),
      kNoMessage);
  const SongTable& table = run.program.songTable;
  EXPECT_EQ(table.songs[0].name, "A");
  EXPECT_FALSE(table.songs[3].present) << "absent from the second file";
  EXPECT_EQ(slotsOf(table.songs[3], 1, 3), (std::vector<std::string>{"9,4", "11,4", "-1,0"}))
      << "its slots stay";
  EXPECT_TRUE(table.songs[4].present);
  // The second file gives song 4 a single record, so the end mark in slot 2 is the one the first
  // file put there.
  EXPECT_EQ(slotsOf(table.songs[4], 1, 2), (std::vector<std::string>{"30,8", "-1,0"}));
}

TEST(SongFile, AFileThatCannotBeOpenedLeavesTheTableAndTheNextDialogStartsWithItsName) {
  HeadlessRun run;  // fretw.sng read at start
  run.startAtMainMenu();
  // Three backspaces take "sng" off the offered name "fretw.sng", and the typed letters make it
  // "fretw.xyz".
  run.script("key p r bs bs bs\ntype xyz\nkey enter\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(12, 26, 20), "Song file not found:");
    EXPECT_EQ(run.text(14, 35, 9), "fretw.xyz");
  });
  run.script("key x r\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(18, 35, 9), "fretw.xyz");
    EXPECT_TRUE(run.program.songTable.songs[0].present);
    EXPECT_EQ(run.program.songTable.songs[0].name, "Scale study");
  });
  run.script("key esc\n");
  run.host.then([&] { EXPECT_EQ(run.text(13, 30, 18), "Current Selection:"); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  EXPECT_EQ(run.program.songFileName, "fretw.xyz");
}

TEST(SongFile, StartUpReportsAMissingSongFileAndGoesOn) {
  const FixtureFile onlySetup[] = {kQuietSetupFile};
  HeadlessRun run("12:00:00", onlySetup);
  run.host.then([&] {
    EXPECT_EQ(run.text(12, 26, 20), "Song file not found:");
    EXPECT_EQ(run.text(14, 35, 9), "fretw.sng");
  });
  run.script("key x\n");
  // Unlike a corrupt file, one that is missing leaves the loaded flag at 0.
  run.host.then([&] { EXPECT_EQ(run.program.songFileLoaded, 0); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

// The song file the program ships with: every song reads without a message, and every note it
// plays with no keyshift and no capo is one the fretboard has.
TEST(SongFile, TheBundledSongsReadAndStayOnTheFretboard) {
  SongFileRun run;
  // Binary mode keeps the CR LF pairs as they are on platforms that would translate them in text
  // mode.
  std::ifstream in(std::string(FRETWISE_SOURCE_DIR) + "/data/fretw.sng", std::ios::binary);
  const std::string contents{std::istreambuf_iterator<char>(in), {}};
  ASSERT_FALSE(contents.empty());
  EXPECT_EQ(run.read(contents), kNoMessage);
  for (std::size_t number = 0; number < run.program.songTable.songs.size(); ++number) {
    // Not const, because stepSong counts the passes of a repeat in the song's own slots.
    Song& song = run.program.songTable.songs[number];
    SCOPED_TRACE(song.name);
    ASSERT_TRUE(song.present);
    EXPECT_FALSE(song.name.empty());
    int notes = 0;
    int slot = Song::kFirstPlayedSlot;
    // The bound keeps a song whose repeats never finish from hanging the test; such a song then
    // fails the end mark check below.
    for (int steps = 0; steps < 100000; ++steps) {
      const SongStep step = stepSong(song, slot);
      if (step.kind == SongStep::Kind::end) break;
      if (step.kind == SongStep::Kind::note) {
        ++notes;
        EXPECT_GE(step.code, 1);
        EXPECT_LE(step.code, 37);
        EXPECT_GT(step.length, 0);
      }
      slot = step.nextSlot;
    }
    // The loop breaks before slot moves on, so it still names the slot that ended play. A repeat
    // mark with a bad target also ends a song, and this check tells the two apart.
    EXPECT_EQ(song.slots[static_cast<std::size_t>(slot)].code, songCode::end) << "ends at its end mark";
    EXPECT_GT(notes, 10);
  }
}

TEST(SongFile, ANameOfNoFileOrOfAFileFarTooLongIsNotFoundAtOnceAndTheSongsStay) {
  struct Case {
    const char* name;
    std::string typed;
  } cases[] = {
      {"an endless device", "/dev/zero"},
      {"a pipe no one writes", "pipe.sng"},
      {"a file longer than any song file", "long.sng"},
  };
  for (const Case& c : cases) {
    HeadlessRun run;  // fretw.sng read at start
    const UnwrittenPipe pipe(run.folder / "pipe.sng");
    ASSERT_TRUE(pipe.made());
    run.folder.write("long.sng", kOneSongFile.contents);
    // The file starts with a song that reads well and is padded to one byte over the limit, so
    // only its length can be the reason for refusing it.
    std::filesystem::resize_file(run.folder / "long.sng", kLongestSongFile + 1);
    run.startAtMainMenu();
    // Nine backspaces empty the field, since "fretw.sng" has nine characters.
    run.script("key p r bs bs bs bs bs bs bs bs bs\ntype " + c.typed + "\nkey enter\n");
    run.host.then([&] {
      EXPECT_EQ(run.text(12, 26, 20), "Song file not found:") << c.name;
      EXPECT_EQ(run.text(14, 35, static_cast<int>(c.typed.size())), c.typed) << c.name;
      EXPECT_TRUE(run.program.songTable.songs[0].present) << c.name;
      EXPECT_EQ(run.program.songTable.songs[0].name, "Scale study") << c.name;
    });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
  }
}

}  // namespace
}  // namespace fw
