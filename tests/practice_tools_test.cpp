// The practice tools: the speed trainer's passes, the count-in's grid, the looped section of a song,
// and their settings in the setup file.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/count_in.h"
#include "music/song_sections.h"
#include "music/speed_trainer.h"
#include "options/setup_extras.h"
#include "options/setup_file.h"
#include "platform/keys.h"
#include "platform/music_macro.h"
#include "platform/sound_timeline.h"
#include "shell/practice_settings.h"

namespace fw {
namespace {

std::int64_t frameOf(double seconds) {
  return std::llround(seconds * kSampleRateHz);
}

// A song file whose song 0 is made of the records given as "slot,code,value".
FixtureFile songFile(const std::vector<std::string>& records) {
  static std::vector<std::string> texts;  // outlive the fixture folder's writing
  std::string text = "\"Bars\"\r\n";
  for (int i = 1; i < 10; ++i) text += "\"\"\r\n";
  text += "0,-8,0\r\n";
  for (const std::string& record : records) text += record + "\r\n";
  texts.push_back(text);
  return {"fretw.sng", texts.back()};
}

std::span<const FixtureFile> withSong(const FixtureFile& song) {
  static std::vector<std::vector<FixtureFile>> all;
  all.push_back({kQuietSetupFile, song});
  return all.back();
}

Song songOf(const std::vector<SongSlot>& slots) {
  Song song;
  for (std::size_t i = 0; i < slots.size(); ++i) song.slots[i + 1] = slots[i];
  return song;
}

// Three bars, C D | E F | G, a repeat of the whole after the last, then the end.
const std::vector<std::string> kThreeBars = {"1,9,4",  "2,11,4", "3,-5,0", "4,13,4", "5,14,4",
                                             "6,-5,0", "7,16,4", "8,-7,1", "9,0,1",  "10,-1,0"};

TEST(SpeedTrainer, EachPassIsAStepNearerTheTargetWhereItHolds) {
  struct Case {
    const char* name;
    SpeedTrainer trainer;
    std::vector<int> speeds;  // of passes 0, 1, 2, ...
  } cases[] = {
      {"up by five", {true, 100, 5, 120}, {100, 105, 110, 115, 120, 120, 120}},
      {"a step that overshoots stops at the target", {true, 90, 25, 140}, {90, 115, 140, 140}},
      {"down to a target below the start", {true, 150, 20, 100}, {150, 130, 110, 100, 100}},
      {"start and target the same", {true, 120, 5, 120}, {120, 120}},
      {"out of range values are taken at the nearer end", {true, 20, 80, 300}, {40, 90, 140, 190, 240, 240}},
  };
  for (const Case& c : cases) {
    for (std::size_t pass = 0; pass < c.speeds.size(); ++pass)
      EXPECT_EQ(trainerSpeed(c.trainer, static_cast<int>(pass)), c.speeds[pass])
          << c.name << ", pass " << pass;
  }
  EXPECT_EQ(trainerSpeed({true, 40, 50, 240}, 1 << 30), 240) << "hours of passes";
}

// The tempo strings sent and the note times of continuous scale play, and the speed on the screen.
TEST(SpeedTrainer, ScalePassesRiseToTheTargetAndTheScreenShowsEachSpeed) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.then([&] { run.program.settings.trainer = {true, 90, 10, 110}; });
  run.host.pressKeys({"s", "p"});
  std::vector<std::string> shownSpeeds;
  // Two seconds into each pass: eight quarters at 90, at 100, at 110, and at 110 again.
  const double passSeconds[] = {8 * 60.0 / 90, 8 * 60.0 / 100, 8 * 60.0 / 110, 8 * 60.0 / 110};
  double passStart = 0;
  double at = 0;
  for (const double seconds : passSeconds) {
    run.host.advance(passStart + 2 - at);
    at = passStart + 2;
    run.host.then([&] { shownSpeeds.push_back(run.text(4, 40, 14)); });
    passStart += seconds;
  }
  run.host.advance(22);
  run.run();

  std::vector<std::string> tempos;
  std::vector<double> starts;
  for (const auto& sound : run.host.sounds()) {
    if (sound.macro.starts_with("t")) tempos.push_back(sound.macro);
    if (sound.macro.starts_with("mlo")) starts.push_back(sound.startSeconds);
  }
  ASSERT_GE(tempos.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(tempos.begin(), tempos.begin() + 4),
            (std::vector<std::string>{"t 90", "t 100", "t 110", "t 110"}));
  // Eight notes a pass, each a quarter at the pass's speed.
  ASSERT_GE(starts.size(), 25u);
  EXPECT_NEAR(starts[8] - starts[0], passSeconds[0], 1e-4);
  EXPECT_NEAR(starts[16] - starts[8], passSeconds[1], 1e-4);
  EXPECT_NEAR(starts[24] - starts[16], passSeconds[2], 1e-4);
  EXPECT_NEAR(starts[1] - starts[0], 60.0 / 90, 1e-4);
  EXPECT_EQ(shownSpeeds, (std::vector<std::string>{"Speed:     90 ", "Speed:     100", "Speed:     110",
                                                   "Speed:     110"}));
}

// The panel shows the first pass's speed from the moment the screen is drawn, through the count-in,
// not the speed setting first.
TEST(SpeedTrainer, ThePanelShowsTheFirstPassSpeedFromTheCountInsFirstTick) {
  for (const char* play : {"s", "p"}) {
    HeadlessRun run;
    run.startAtMainMenu();
    run.host.then([&] {
      run.program.settings.trainer = {true, 80, 10, 120};
      run.program.settings.countInBeats = 4;
    });
    run.host.pressKeys({play, "p"});
    std::vector<std::string> shown;
    // At the first moment the program looks up after the keys (the song player's look for a key
    // typed ahead, after the screen is drawn; the scale player's, before it), and a second into the
    // count-in.
    const auto look = [&] {
      if (run.text(4, 40, 6) == "Speed:") shown.push_back(run.text(4, 40, 14) + "|" + run.text(5, 40, 19));
    };
    run.host.then(look);
    run.host.advance(1);
    run.host.then(look);
    run.run();
    ASSERT_EQ(shown.size(), *play == 's' ? 1u : 2u);
    for (const std::string& panel : shown)
      EXPECT_EQ(panel, "Speed:     80 |Tempo:     --      ") << (*play == 's' ? "a scale" : "a song");
  }
}

// A number the trainer cannot take is refused with its range said, the setting kept.
TEST(SpeedTrainer, TheMenuSaysTheRangeOfANumberItRefuses) {
  struct Case {
    const char* keys;
    const char* said;
  } cases[] = {
      {"s 2 0", "No such speed: 40 to 240"},
      {"g 3 0 0", "No such speed: 40 to 240"},
      {"p 0", "No such step: 1 to 50"},
      {"p 5 1", "No such step: 1 to 50"},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.startAtMainMenu();
    run.script(std::string("key o\nkey p\nkey ") + c.keys + "\nkey enter\n");
    std::string said, values;
    run.host.then([&] {
      said = run.text(21, 30, 26);
      values = run.text(13, 48, 3) + run.text(14, 48, 3) + run.text(15, 48, 3);
    });
    // Another number, taken: the message goes.
    run.script("key s\ntype 90\nkey enter\n");
    std::string afterwards;
    run.host.then([&] { afterwards = run.text(21, 30, 26); });
    run.run();
    EXPECT_EQ(said, std::string(c.said) + std::string(26 - std::string(c.said).size(), ' ')) << c.keys;
    EXPECT_EQ(values, "1005  150") << c.keys << ": the settings as they were";
    EXPECT_EQ(run.program.settings.trainer, (SpeedTrainer{false, 90, 5, 150})) << c.keys;
    EXPECT_EQ(afterwards, std::string(26, ' ')) << c.keys;
  }
}

TEST(SpeedTrainer, OffByDefaultPlayKeepsTheSpeedSettingAndTheSetupFileItsNineLines) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.script("key s\nkey p\nwait 8\n");
  run.run();
  for (const auto& sound : run.host.sounds()) {
    if (sound.macro.starts_with("t")) {
      EXPECT_EQ(sound.macro, "t 150");
    }
  }
  EXPECT_EQ(run.text(4, 40, 14), "Speed:     150");
  EXPECT_EQ(setupFileText(Settings{}).find("trainer"), std::string::npos);
  EXPECT_EQ(setupFileText(Settings{}).find("Count-in"), std::string::npos);
}

TEST(SpeedTrainer, TheSetupFileKeepsItAsOneTextOfFourWords) {
  struct Case {
    const char* text;
    bool reads;
    SpeedTrainer trainer;
  } cases[] = {
      {"Y 90 5 140", true, {true, 90, 5, 140}},
      {"N 100 5 150", true, {false, 100, 5, 150}},
      {"  Y  40 50   240 ", true, {true, 40, 50, 240}},
      {"Y 90 5", false, {}},
      {"Y 90 5 140 7", false, {}},
      {"y 90 5 140", false, {}},
      {"Y 30 5 140", false, {}},
      {"Y 90 0 140", false, {}},
      {"Y 90 5.5 140", false, {}},
      {"Y 90 5 241", false, {}},
      {"Y 90x 5 140", false, {}},
  };
  for (const Case& c : cases) {
    const auto read = speedTrainerFromText(c.text);
    EXPECT_EQ(read.has_value(), c.reads) << c.text;
    if (read && c.reads) {
      EXPECT_EQ(*read, c.trainer) << c.text;
    }
  }
  Settings settings;
  settings.trainer = {true, 80, 4, 160};
  settings.countInBeats = 4;
  const std::string text = setupFileText(settings);
  EXPECT_EQ(text, setupFileText(Settings{}) + "\"Speed trainer\",\"Y 80 4 160\"\r\n\"Count-in\",4\r\n");
  Settings back;
  EXPECT_TRUE(readSetupFields(text, back).valid);
  EXPECT_EQ(back, settings);
  // A trainer turned off with its speeds changed is kept too, so turning it on again finds them.
  settings = Settings{};
  settings.trainer.startSpeed = 60;
  EXPECT_EQ(setupFileText(settings), setupFileText(Settings{}) + "\"Speed trainer\",\"N 60 5 150\"\r\n");
  Settings refused;
  EXPECT_FALSE(readSetupFields(setupFileText(Settings{}) + "\"Count-in\",5\r\n", refused).valid);
  EXPECT_EQ(refused.countInBeats, 0);
}

// The count-in's ticks and the first note after them, as placed on the headless host's one
// timeline: every tick a whole beat of the set speed from the first, the first note four beats
// after it, to the sample.
TEST(CountIn, FourTicksThenTheFirstNoteOneBeatAfterTheLastToTheSample) {
  struct Case {
    const char* name;
    const char* menuKeys;
    int speed;
    SpeedTrainer trainer;
    int countedAt;  // the speed of the ticks
  } cases[] = {
      {"a scale at 150", "s p", 150, {}, 150},
      {"a scale at 137, a beat of 21021.9 samples", "s p", 137, {}, 137},
      {"a scale at the slowest speed", "s p", 40, {}, 40},
      {"a song at 233", "p p", 233, {}, 233},
      {"with the trainer, at the first pass's speed", "s p", 150, {true, 70, 10, 120}, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    run.startAtMainMenu();
    run.host.then([&] {
      run.program.settings.speed = c.speed;
      run.program.settings.trainer = c.trainer;
      run.program.settings.countInBeats = 4;
    });
    run.script(std::string("key ") + c.menuKeys + "\nwait 10\n");
    run.run();

    const auto& sounds = run.host.sounds();
    std::size_t ticks = sounds.size();
    std::size_t firstNote = sounds.size();
    for (std::size_t i = 0; i < sounds.size(); ++i) {
      if (ticks == sounds.size() && sounds[i].macro.find("o6") != std::string::npos) ticks = i;
      if (firstNote == sounds.size() && sounds[i].macro.starts_with("mlo")) firstNote = i;
    }
    ASSERT_LT(ticks, firstNote);
    ASSERT_LT(firstNote, sounds.size());
    const std::string expected = countInTicks(c.countedAt, 4, "c", "N");
    EXPECT_EQ(sounds[ticks].macro, expected);

    // Where each tick sounds within the string, on the exact sum of the pieces before it.
    MusicMacro music;
    const auto tones = music.parse(sounds[ticks].macro);
    const long double beatFrames = 60.0L / c.countedAt * kSampleRateHz;
    std::vector<long double> tickStarts;
    long double at = 0;
    for (const Tone& tone : tones) {
      if (tone.frequencyHz > 0) tickStarts.push_back(at);
      at += static_cast<long double>(tone.durationSeconds) * kSampleRateHz;
    }
    ASSERT_EQ(tickStarts.size(), 4u);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(static_cast<double>(tickStarts[k] - k * beatFrames), 0, 1e-6) << k;
    EXPECT_NEAR(static_cast<double>(at - 4 * beatFrames), 0, 1e-6) << "the ticks fill four beats";
    // The accent: the first tick an octave above the rest.
    EXPECT_NEAR(tones.front().frequencyHz, 2 * tones[3].frequencyHz, 1e-9);

    const std::int64_t first = frameOf(sounds[ticks].startSeconds);
    EXPECT_EQ(frameOf(sounds[firstNote].startSeconds) - first, std::llround(4 * beatFrames));
    // The first note after the last tick by one beat, on the grid the ticks are on.
    EXPECT_EQ(frameOf(sounds[firstNote].startSeconds) - (first + std::llround(tickStarts[3])),
              std::llround(4 * beatFrames) - std::llround(3 * beatFrames));
    EXPECT_NEAR(sounds[ticks].startSeconds, 0.1, 1e-9) << "a tenth of a second ahead";
  }
}

TEST(CountIn, MutedTicksAreRestsAndStepPlayAndTheDefaultHaveNone) {
  EXPECT_EQ(countInTicks(120, 4, "c", "Y"),
            "t 120 ml o6 p16 p16 p8 o5 p16 p16 p8 o5 p16 p16 p8 o5 p16 p16 p8");
  EXPECT_EQ(countInTicks(120, 2, "f+", "N"), "t 120 ml o6 f+16 p16 p8 o5 f+16 p16 p8");
  struct Case {
    const char* name;
    int beats;
    const char* keys;
  } cases[] = {{"off by default", 0, "s p"}, {"step play", 4, "s s"}, {"song step play", 4, "p s space"}};
  for (const Case& c : cases) {
    HeadlessRun run;
    run.startAtMainMenu();
    run.host.then([&] { run.program.settings.countInBeats = c.beats; });
    run.script(std::string("key ") + c.keys + "\nwait 2\n");
    run.run();
    for (const auto& sound : run.host.sounds())
      EXPECT_EQ(sound.macro.find("o6"), std::string::npos) << c.name;
    ASSERT_FALSE(run.host.sounds().empty()) << c.name;
  }
}

TEST(LoopSection, BarsAreTheStretchesBetweenTheSeparators) {
  using S = SongSlot;
  const S sep{songCode::separator, 0};
  const S end{songCode::end, 0};
  const S note{9, 4};
  struct Case {
    const char* name;
    Song song;
    int bars;
    int first, last;
    SlotRange range;
  } cases[] = {
      {"one bar", songOf({note, note, end}), 1, 1, 1, {1, 3}},
      {"three bars, the middle", songOf({note, sep, note, note, sep, note, end}), 3, 2, 2, {3, 5}},
      {"three bars, the last two", songOf({note, sep, note, note, sep, note, end}), 3, 2, 3, {3, 7}},
      {"a separator before the end opens no bar", songOf({note, sep, note, sep, end}), 2, 2, 2, {3, 4}},
      {"a repeat's counter is no separator",
       songOf({note, {songCode::repeat, 1}, {songCode::separator, 0}, note, end}),
       1,
       1,
       1,
       {1, 5}},
      {"no such bar", songOf({note, sep, note, end}), 2, 3, 3, {}},
      {"the bars the wrong way round", songOf({note, sep, note, end}), 2, 2, 1, {}},
      {"bar 0", songOf({note, end}), 1, 0, 1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(countBars(c.song), c.bars) << c.name;
    const SlotRange range = barSlots(c.song, c.first, c.last);
    EXPECT_EQ(range.first, c.range.first) << c.name;
    EXPECT_EQ(range.end, c.range.end) << c.name;
  }
}

// The loop chosen in the song menu's dialog, played continuously: its notes over and over, the
// repeat mark inside passed over; with the trainer, each time round faster.
TEST(LoopSection, ContinuousPlayGoesRoundTheBarsChosenInTheSongMenu) {
  struct Case {
    const char* name;
    const char* dialog;  // typed into the loop dialog
    SpeedTrainer trainer;
    std::vector<std::string> heard;
    std::vector<std::string> tempos;  // the first tempo of each pass
  } cases[] = {
      {"bars 2 to 3",
       "2\r3\r",
       {},
       {"mlo1 e4", "mlo1 f4", "mlo1 g4", "mlo1 e4", "mlo1 f4", "mlo1 g4", "mlo1 e4"},
       {"t 150", "t 150", "t 150"}},
      {"bar 1 alone", "1\r1\r", {}, {"mlo1 c4", "mlo1 d4", "mlo1 c4", "mlo1 d4"}, {"t 150", "t 150"}},
      {"bars 2 to 3 with the trainer",
       "2\r3\r",
       {true, 100, 20, 140},
       {"mlo1 e4", "mlo1 f4", "mlo1 g4", "mlo1 e4", "mlo1 f4", "mlo1 g4", "mlo1 e4"},
       {"t 100", "t 120", "t 140"}},
      {"no bars: the whole song, once, repeat and all",
       "\r",
       {},
       {"mlo1 c4", "mlo1 d4", "mlo1 e4", "mlo1 f4", "mlo1 g4", "mlo1 c4", "mlo1 d4", "mlo1 e4", "mlo1 f4",
        "mlo1 g4"},
       {"t 150"}},
      {"the whole song again and again with the trainer",
       "\r",
       {true, 100, 20, 140},
       {"mlo1 c4", "mlo1 d4", "mlo1 e4", "mlo1 f4", "mlo1 g4", "mlo1 c4", "mlo1 d4", "mlo1 e4", "mlo1 f4",
        "mlo1 g4", "mlo1 c4"},
       {"t 100", "t 100", "t 120"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run("12:00:00", withSong(songFile(kThreeBars)));
    run.startAtMainMenu();
    run.host.then([&] { run.program.settings.trainer = c.trainer; });
    run.host.pressKeys({"p", "b"});
    for (const char key : std::string(c.dialog)) run.host.pressKeys({std::string(1, key)});
    run.host.then([&] {
      if (std::string(c.dialog) != "\r") {
        EXPECT_EQ(run.text(10, 30, 17), " b --> Loop bars:");
      }
    });
    run.host.pressKeys({"p"});
    // Enough for the notes heard, a quarter each at 150 or slower.
    run.host.advance(0.4 * static_cast<double>(c.heard.size()) * 1.5 - 0.2);
    run.host.then([&] {
      std::vector<std::string> heard;
      for (const auto& sound : run.host.sounds()) {
        if (sound.macro.starts_with("mlo")) heard.push_back(sound.macro);
      }
      heard.resize(std::min(heard.size(), c.heard.size()));
      EXPECT_EQ(heard, c.heard);
    });
    run.run();
    // The tempo of each pass: the one sent before a pass's first note.
    std::vector<std::string> passTempos;
    const std::string firstNote = c.heard.front();
    std::string tempo;
    for (const auto& sound : run.host.sounds()) {
      if (sound.macro.starts_with("t")) tempo = sound.macro;
      if (sound.macro == firstNote) passTempos.push_back(tempo);
    }
    passTempos.resize(std::min(passTempos.size(), c.tempos.size()));
    EXPECT_EQ(passTempos, c.tempos);
  }
}

TEST(LoopSection, TheDialogRefusesBarsTheSongHasNotAndBelongsToItsSong) {
  HeadlessRun run("12:00:00", withSong(songFile(kThreeBars)));
  run.startAtMainMenu();
  run.script("key p\nkey b\ntype 2\nkey enter\ntype 4\nkey enter\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(13, 26, 11), "Bars: 1 to ");
    EXPECT_EQ(run.text(18, 26, 20), "No such bars: 1 to 3");
  });
  run.script("key space\nkey b\ntype 3\nkey enter\ntype 3\nkey enter\n");
  run.host.then([&] {
    EXPECT_EQ(run.program.loop, (LoopSection{3, 3, 0}));
    EXPECT_EQ(run.text(10, 30, 24), " b --> Loop bars: 3 to 3");
    // Another song's number: the loop is not its own.
    run.program.settings.songNumber = 1;
    EXPECT_FALSE(run.program.loop.onFor(1));
  });
  run.script("key b\nkey esc\n");
  run.host.then([&] { EXPECT_EQ(run.program.loop, (LoopSection{3, 3, 0})) << "Escape changes nothing"; });
  run.run();
}

}  // namespace
}  // namespace fw
