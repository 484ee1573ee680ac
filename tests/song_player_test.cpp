#include "music/song_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"

namespace fw {
namespace {

// A song file whose song 0 is made of the records given as "slot,code,value".
FixtureFile songFile(const std::vector<std::string>& records) {
  static std::vector<std::string> texts;  // outlive the fixture folder's writing
  std::string text = "\"Test song\"\r\n";
  for (int i = 1; i < 10; ++i) text += "\"\"\r\n";
  text += "0,-8,0\r\n";
  for (const std::string& record : records) text += record + "\r\n";
  texts.push_back(text);
  return {"fretw.sng", texts.back()};
}

Song songOf(const std::vector<SongSlot>& slots) {
  Song song;
  for (std::size_t i = 0; i < slots.size(); ++i) song.slots[i + 1] = slots[i];
  return song;
}

// Plays a song through the song menu and reports what was heard, without the tempo strings.
struct SongRun : HeadlessRun {
  explicit SongRun(const FixtureFile& song) : HeadlessRun("12:00:00", files(song)) { startAtMainMenu(); }
  static std::span<const FixtureFile> files(const FixtureFile& song) {
    static std::vector<std::vector<FixtureFile>> all;
    all.push_back({kQuietSetupFile, song});
    return all.back();
  }
  // What was heard, without the tempo strings sent before every slot.
  std::vector<std::string> heard() const {
    return HeadlessRun::heard([](std::string_view macro) { return !macro.starts_with("t"); });
  }
  std::vector<std::string> tempos() const {
    std::vector<std::string> found;
    for (const auto& sound : host.sounds())
      if (sound.macro.starts_with("t")) found.push_back(sound.macro);
    return found;
  }
  bool showsSongMenu() const { return text(13, 30, 18) == "Current Selection:"; }
};

TEST(SongSteps, RepeatMarksCountTheirPassesAndPlayStaysInTheSong) {
  using K = SongStep::Kind;
  struct Case {
    const char* name;
    Song song;
    int slot;
    K kind;
    int nextSlot;
    int counterAfter;  // code of slot + 1 after the step, -99 when not a repeat
  } cases[] = {
      {"a note", songOf({{9, 4}}), 1, K::note, 2, -99},
      {"a rest", songOf({{-4, 2}}), 1, K::rest, 2, -99},
      {"a separator", songOf({{-5, 0}}), 1, K::pass, 2, -99},
      {"an unknown code passes", songOf({{-3, 0}}), 1, K::pass, 2, -99},
      {"the end mark: play stays on it", songOf({{-1, 0}}), 1, K::end, 1, -99},
      {"a repeat with passes to make goes back", songOf({{9, 4}, {-7, 1}, {0, 1}}), 2, K::pass, 1, 1},
      {"a repeat whose passes are made goes on", songOf({{9, 4}, {-7, 1}, {1, 1}}), 2, K::pass, 4, 0},
      {"a count of 0 does nothing", songOf({{9, 4}, {-7, 1}, {0, 0}}), 2, K::pass, 4, 0},
      {"a counter above its count goes on", songOf({{9, 4}, {-7, 1}, {5, 1}}), 2, K::pass, 4, 0},
      {"a target past 996 ends the song", songOf({{9, 4}, {-7, 997}, {0, 1}}), 2, K::end, 0, 0},
      {"a target of 0 ends the song", songOf({{9, 4}, {-7, 0}, {0, 1}}), 2, K::end, 0, 0},
      {"a target that is no whole slot ends the song", songOf({{9, 4}, {-7, 1.5}, {0, 1}}), 2, K::end, 0, 0},
      {"slot 997 is past the song", songOf({}), 997, K::end, 0, -99},
  };
  for (Case& c : cases) {
    const SongStep step = stepSong(c.song, c.slot);
    EXPECT_EQ(step.kind, c.kind) << c.name;
    EXPECT_EQ(step.nextSlot, c.nextSlot) << c.name;
    if (c.counterAfter != -99) {
      EXPECT_EQ(c.song.slots[static_cast<std::size_t>(c.slot + 1)].code, c.counterAfter) << c.name;
    }
  }
  // A mark in slot 996 has no counter slot inside the song.
  Song last;
  last.slots[996] = {-7, 1};
  EXPECT_EQ(stepSong(last, 996).kind, SongStep::Kind::end);
}

TEST(SongSteps, ANoteOrRestLastsAtMostSixteenWholeNotes) {
  struct Case {
    const char* name;
    SongSlot slot;
    double length;
  } cases[] = {
      {"a quarter", {9, 4}, 4},
      {"sixteen whole notes", {9, 256}, 256},
      {"one sixteenth more", {9, 257}, 256},
      {"a rest of a hundred digits", {-4, 4.5e104}, 256},
      {"a length past what a double holds", {9, HUGE_VAL}, 256},
      {"a note that marks without sounding", {9, 0}, 0},
  };
  for (const Case& c : cases) {
    Song song = songOf({c.slot});
    EXPECT_EQ(stepSong(song, 1).length, c.length) << c.name;
  }
}

TEST(SongSteps, ANoteIsRaisedByTheKeyshiftKeptOnTheNeckAndPassedOverAtTheCapo) {
  struct Case {
    int code, keyshift, capo;
    int note;  // 0: passed over
  } cases[] = {
      {9, 0, 0, 9},           {1, 0, 0, 1},    {0, 0, 0, 0},
      {0, 3, 0, 3},           {5, 0, 5, 0},    {6, 0, 5, 6},
      {30, 11, 0, 37},        {26, 11, 0, 37}, {2147483647, 11, 0, 37},
      {-2147483647, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(songNote(c.code, c.keyshift, c.capo), c.note)
        << c.code << " + " << c.keyshift << ", capo " << c.capo;
}

TEST(SongPlayer, PlaysTheExampleSongWithItsRestAndRepeat) {
  SongRun run(kOneSongFile);
  run.script("key p p\nwait 6\n");
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  EXPECT_EQ(run.heard(),
            (std::vector<std::string>{"0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4", "1.200 mlo1 f2",
                                      "2.000 mlp4", "2.400 mlo1 c4", "2.800 mlo1 d4", "3.200 mlo1 e4",
                                      "3.600 mlo1 f2", "4.400 mlp4"}));
  EXPECT_EQ(run.tempos().front(), "t 150");
  // At the end it waits for a key with the last marks where they were.
  EXPECT_EQ(run.text(9, 51, 2), "F ");
  EXPECT_EQ(run.program.songTable.songs[0].slots[8].code, 0) << "the counter is back at 0";
}

TEST(SongPlayer, KeysAndSettingsWhilePlaying) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    std::string setup;   // options typed before playing, from the main menu
    std::string script;  // from the song menu
    std::vector<std::string> heard;
    bool backInSongMenu = false;
    std::string tempo = "t 150";  // sent before every slot
  } cases[] = {
      {"step play takes a key for every slot, separators and rests too",
       {"1,9,4", "3,11,4", "4,-4,4", "5,-1,0"},
       "",
       "key s\nwait 1\nkey space\nwait 1\nkey space\nwait 1\nkey space\nwait 1\nkey space\nwait 1\nkey "
       "space\n",
       {"1.000 mlo1 c4", "3.000 mlo1 d4", "4.000 mlp4"}},
      {"step play sounds at the speed",
       {"1,9,4", "2,-1,0"},
       "key o - - esc\n",
       "key s space\nwait 1\n",
       {"0.000 mlo1 c4"},
       false,
       "t 148"},
      {"capo 5: notes 1 to 5 are passed over without time",
       {"1,1,4", "2,5,4", "3,6,4", "4,-1,0"},
       "key o c 5 enter esc\n",
       "key p\nwait 2\n",
       {"0.000 mlo0 a4"}},
      {"capo 0: note 1 sounds",
       {"1,1,4", "2,-1,0"},
       "key o c enter esc\n",
       "key p\nwait 2\n",
       {"0.000 mlo0 e4"}},
      {"keyshift 11: 30 and 26 both play as 37",
       {"1,30,4", "2,26,4", "3,-1,0"},
       "key o k bs 1 1 enter esc\n",
       "key p\nwait 2\n",
       {"0.000 mlo3 e4", "0.400 mlo3 e4"}},
      {"mute: rests of the notes' lengths",
       {"1,9,4", "2,11,8", "3,-1,0"},
       "key o v esc\n",
       "key p\nwait 2\n",
       {"0.000 mlp4", "0.400 mlp2"}},
      {"an end mark first: e returns at once",
       {"1,-1,0"},
       "",
       "key p\nwait 1\nkey space x\nwait 1\nkey e\n",
       {},
       true},
      {"an end mark first: r starts over, and only waits again",
       {"1,-1,0"},
       "",
       "key p\nwait 1\nkey r\nwait 1\n",
       {}},
      {"a separator's poll stops play after the note that was sounding",
       {"1,9,4", "3,11,4", "5,13,4", "7,14,4", "8,-1,0"},
       "",
       "key p\nwait 0.5\nkey e\nwait 2\n",
       {"0.000 mlo1 c4", "0.400 mlo1 d4"},
       true},
      {"without separators one more note sounds",
       {"1,9,4", "2,11,4", "3,13,4", "4,14,4", "5,-1,0"},
       "",
       "key p\nwait 0.5\nkey e\nwait 2\n",
       {"0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4"},
       true},
      {"nested repeats",
       // C [D]x2 E, the whole once more: C D D E C D D E.
       {"1,9,4", "2,11,4", "3,-7,2", "4,0,1", "5,13,4", "6,-7,1", "7,0,1", "8,-1,0"},
       "",
       "key p\nwait 4\n",
       {"0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 d4", "1.200 mlo1 e4", "1.600 mlo1 c4", "2.000 mlo1 d4",
        "2.400 mlo1 d4", "2.800 mlo1 e4"}},
      {"a counter set above its count in the file plays the stretch once",
       {"1,9,4", "2,-7,1", "3,5,2", "4,11,4", "5,-1,0"},
       "",
       "key p\nwait 3\n",
       {"0.000 mlo1 c4", "0.400 mlo1 c4", "0.800 mlo1 c4", "1.200 mlo1 d4"}},
  };
  for (const Case& c : cases) {
    SongRun run(songFile(c.records));
    run.script(c.setup);
    run.script("key p\n");
    run.host.markTimeZero();
    run.script(c.script);
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
    EXPECT_EQ(run.heard(), c.heard) << c.name;
    EXPECT_EQ(run.showsSongMenu(), c.backInSongMenu) << c.name;
    for (const std::string& tempo : run.tempos()) EXPECT_EQ(tempo, c.tempo) << c.name;
  }
}

TEST(SongPlayer, AStopInARepeatDoesNotShortenTheNextPlay) {
  const FixtureFile song = songFile({"1,9,4", "2,11,4", "3,-7,1", "4,0,1", "5,-1,0"});
  SongRun run(song);
  // First play: stopped during the second pass of the repeated stretch.
  run.script("key p p\nwait 1.0\nkey e\nwait 2\n");
  run.host.then([&] { EXPECT_TRUE(run.showsSongMenu()); });
  run.host.markTimeZero();
  run.script("key p\nwait 3\n");
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  const std::vector<std::string> heard = run.heard();
  ASSERT_GE(heard.size(), 4u);
  // The second play, from the zero mark, plays the stretch twice, as a first play does.
  const std::vector<std::string> second(heard.end() - 4, heard.end());
  EXPECT_EQ(second,
            (std::vector<std::string>{"0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 c4", "1.200 mlo1 d4"}));
}

// Options read during play: "o", "r" with a setup file naming another song, then "e". The restart
// that follows plays from slot 1 of the song the settings then name, or reports it as "p" would.
// A key typed during a note is read as the next one starts and acted on after it, so the "o" typed
// during the first whole note opens the options after the second.
TEST(SongPlayer, ARestartPlaysTheSongTheSettingsThenName) {
  static const std::string kSongs =
      "\"Whole notes\"\r\n\"Two "
      "quarters\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
      "0,-8,0\r\n1,9,16\r\n2,9,16\r\n3,-1,0\r\n"
      "0,-8,1\r\n1,11,4\r\n2,13,4\r\n3,-1,0\r\n";
  struct Case {
    const char* name;
    int songNumber;  // in the setup file read during play
    std::vector<std::string> heard;
    std::string message;  // shown instead of playing, "" for none
  } cases[] = {
      {"another song: it plays from its first slot", 1, {"mlo1 c1", "mlo1 c1", "mlo1 d4", "mlo1 e4"}, ""},
      {"the same song: it starts over", 0, {"mlo1 c1", "mlo1 c1", "mlo1 c1"}, ""},
      {"a song the file does not hold: reported",
       3,
       {"mlo1 c1", "mlo1 c1"},
       "Song 3 is not in the song file"},
  };
  for (const Case& c : cases) {
    SongRun run({"fretw.sng", kSongs});
    std::string setup(kQuietSetupFile.contents);
    setup.replace(setup.find("\r\n0\r\n\"Ionian"), 3, "\r\n" + std::to_string(c.songNumber));
    run.folder.write("fretw.new", setup);
    run.script("key p p\nwait 0.5\nkey o r\nkey bs bs bs\ntype new\nkey enter e\nwait 3.5\n");
    run.host.then([&] {
      EXPECT_EQ(run.program.settings.songNumber, c.songNumber) << c.name;
      if (!c.message.empty()) {
        EXPECT_EQ(run.text(12, 26, 30), c.message) << c.name;
      }
    });
    if (!c.message.empty()) {
      run.script("key x\n");
      run.host.then([&] { EXPECT_TRUE(run.showsSongMenu()) << c.name; });
    }
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
    std::vector<std::string> heard;
    for (const std::string& sound : run.heard()) heard.push_back(sound.substr(sound.find(' ') + 1));
    EXPECT_EQ(heard, c.heard) << c.name;
  }
}

TEST(SongPlayer, AnAbsentSongIsReportedAndNothingPlays) {
  SongRun run(kOneSongFile);
  run.host.then([&] { run.program.settings.songNumber = 3; });
  run.script("key p p\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(12, 26, 30), "Song 3 is not in the song file");
    EXPECT_EQ(run.text(20, 24, 30), "    hit any key to continue...");
  });
  run.script("key x\n");
  run.host.then([&] { EXPECT_TRUE(run.showsSongMenu()); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  EXPECT_TRUE(run.host.sounds().empty());
}

}  // namespace
}  // namespace fw
