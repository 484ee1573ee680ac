/*
 * Plays scales from the menus on scripted time and compares what sounds, and when, with exact
 * lists. PlayerRun queues settings, menu keys and timed keys on the host; run() then carries the
 * script out and returns the ProgramEnd that finished it. Afterwards the tests read the recorded
 * sounds, the screen and the program's fields, while callbacks queued with then look at the state
 * in the middle of a run. Besides the key handling, the tests cover the spacing of the notes, the
 * clock, the marker on the neck and the stop on an unknown style.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "platform/sound_timeline.h"
#include "shell/tables.h"

namespace fw {
namespace {

// The seconds count from the moment the menu keys are done, not from the key before.
struct TimedKey {
  double seconds;
  std::string key;
};

// The program from its main menu into the scales menu and a player, with keys at given times; the
// run ends at endSeconds.
struct PlayerRun : HeadlessRun {
  // Starting at the main menu, the first menu key, s, opens the scales menu and the second picks
  // the player: p for continuous play, s for step play.
  PlayerRun() { startAtMainMenu(); }

  // Call this before run(), as it only queues the steps. Times become waits by subtraction, so the
  // keys must be in order of time and endSeconds must not come before the last one: keys at 1.0,
  // 5.0 and 5.5 with the end at 8 give waits of 1.0, 4.0, 0.5 and 2.5.
  void script(const std::function<void(Settings&)>& setup, const std::vector<std::string>& menuKeys,
              const std::vector<TimedKey>& keys, double endSeconds) {
    // The callback runs later, inside run(), so it holds its own copy of setup; a reference to the
    // parameter could be dead by then. Cases without changes pass nullptr, which makes an empty
    // function that must not be called.
    host.then([this, setup] {
      if (setup) setup(program.settings);
    });
    host.pressKeys(menuKeys);
    double at = 0;
    for (const TimedKey& key : keys) {
      host.advance(key.seconds - at);
      at = key.seconds;
      host.pressKeys({key.key});
    }
    host.advance(endSeconds - at);
  }

  // Reads the screen as it stands, so inside a callback it tells about that moment and after run()
  // about the end.
  bool showsScalesMenu() const {
    return text(14, 30, 12) == " m --> Mode:" && text(17, 30, 16) == " e --> Main Menu";
  }
};

TEST(ScalePlayer, PlayControlKeysInContinuousAndStepPlay) {
  // Continuous play acts on a key only after one more note: pressed at 1.0, during the note from
  // 0.8, it lets the note at 1.2 sound and takes effect at 1.6. While paused, and in step play, a
  // key acts at once.
  struct Case {
    std::string name;
    std::function<void(Settings&)> setup;
    std::vector<std::string> menuKeys;
    std::vector<TimedKey> keys;
    // The end cuts the list of sounds: 3.3 takes in the first note of the second pass at 3.2 and
    // nothing later.
    double endSeconds;
    // Each entry is a start time in seconds and the string played. At speed 150 a quarter note
    // lasts 60 / 150 = 0.4 seconds, at speed 40 it lasts 1.5. Eight notes therefore take 3.2
    // seconds and the fourteen of both directions 5.6, after which the next pass opens with its
    // own tempo command.
    std::vector<std::string> heard;
    // True for the cases that leave with e; in the others the script runs out during play.
    bool backInScalesMenu;
  } cases[] = {
      {"e during a note: one more note, then the menu",
       nullptr,
       {"s", "p"},
       {{1.0, "e"}},
       3,
       {"0.000 t 150", "0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4", "1.200 mlo1 f4"},
       true},
      {"space pauses after the next note and resumes with the note after it",
       nullptr,
       {"s", "p"},
       {{1.0, " "}, {5.0, " "}, {5.5, "e"}},
       8,
       {"0.000 t 150", "0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4", "1.200 mlo1 f4", "5.000 mlo1 g4",
        "5.400 mlo1 a4", "5.800 mlo1 b4"},
       true},
      {"while paused other keys do nothing and e stops at once",
       nullptr,
       {"s", "p"},
       {{1.0, " "}, {2.0, "x"}, {2.5, "E"}, {2.7, keys::escape}, {3.0, "e"}},
       5,
       {"0.000 t 150", "0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4", "1.200 mlo1 f4"},
       true},
      {"r while paused restarts from the first note",
       nullptr,
       {"s", "p"},
       {{1.0, " "}, {3.0, "r"}},
       3.5,
       {"0.000 t 150", "0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4", "1.200 mlo1 f4", "3.000 t 150",
        "3.000 mlo1 c4", "3.400 mlo1 d4"},
       false},
      {"o while paused restarts too",
       nullptr,
       {"s", "p"},
       {{1.0, " "}, {3.0, "o"}, {3.0, keys::escape}},
       3.5,
       {"0.000 t 150", "0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4", "1.200 mlo1 f4", "3.000 t 150",
        "3.000 mlo1 c4", "3.400 mlo1 d4"},
       false},
      {"r during play restarts after the next note",
       nullptr,
       {"s", "p"},
       {{1.0, "r"}},
       2.1,
       {"0.000 t 150", "0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4", "1.200 mlo1 f4", "1.600 t 150",
        "1.600 mlo1 c4", "2.000 mlo1 d4"},
       false},
      {"a key typed ahead of continuous play is dropped",
       nullptr,
       {"s", "p", " "},
       {},
       1.7,
       {"0.000 t 150", "0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4", "1.200 mlo1 f4", "1.600 mlo1 g4"},
       false},
      {"passes follow at once, each with its tempo",
       nullptr,
       {"s", "p"},
       {},
       3.3,
       {"0.000 t 150", "0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4", "1.200 mlo1 f4", "1.600 mlo1 g4",
        "2.000 mlo1 a4", "2.400 mlo1 b4", "2.800 mlo2 c4", "3.200 t 150", "3.200 mlo1 c4"},
       false},
      {"the tempo follows the speed",
       [](Settings& s) { s.speed = 40; },
       {"s", "p"},
       {},
       2,
       {"0.000 t 40", "0.000 mlo1 c4", "1.500 mlo1 d4"},
       false},
      {"muted, the notes are rests at the same times",
       [](Settings& s) { s.mute = "Y"; },
       {"s", "p"},
       {},
       1,
       {"0.000 t 150", "0.000 mlp4", "0.400 mlp4", "0.800 mlp4"},
       false},
      {"high to low starts each pass on the top note",
       [](Settings& s) { s.direction = 1; },
       {"s", "p"},
       {},
       0.5,
       {"0.000 t 150", "0.000 mlo2 c4", "0.400 mlo1 b4"},
       false},
      {"both turns without repeating either end",
       [](Settings& s) { s.direction = 2; },
       {"s", "p"},
       {},
       5.7,
       {"0.000 t 150", "0.000 mlo1 c4", "0.400 mlo1 d4", "0.800 mlo1 e4", "1.200 mlo1 f4", "1.600 mlo1 g4",
        "2.000 mlo1 a4", "2.400 mlo1 b4", "2.800 mlo2 c4", "3.200 mlo1 b4", "3.600 mlo1 a4", "4.000 mlo1 g4",
        "4.400 mlo1 f4", "4.800 mlo1 e4", "5.200 mlo1 d4", "5.600 t 150", "5.600 mlo1 c4"},
       false},
      {"step play moves on only for space",
       nullptr,
       {"s", "s"},
       {{1.0, "x"}, {1.5, "E"}, {1.7, keys::escape}, {2.0, " "}, {3.0, " "}, {4.0, "e"}},
       5,
       {"0.000 t240", "0.000 mlo1 c4", "2.000 mlo1 d4", "3.000 mlo1 e4"},
       true},
      {"step play restarts on r",
       nullptr,
       {"s", "s"},
       {{1.0, "r"}},
       1.5,
       {"0.000 t240", "0.000 mlo1 c4", "1.000 t240", "1.000 mlo1 c4"},
       false},
      {"step play restarts on o",
       nullptr,
       {"s", "s"},
       {{1.0, "o"}, {1.0, keys::escape}},
       1.5,
       {"0.000 t240", "0.000 mlo1 c4", "1.000 t240", "1.000 mlo1 c4"},
       false},
  };
  for (const Case& c : cases) {
    // Each case gets a new program, so its settings and sounds start afresh and the times count
    // from zero.
    PlayerRun run;
    run.script(c.setup, c.menuKeys, c.keys, c.endSeconds);
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
    EXPECT_EQ(run.heard(), c.heard) << c.name;
    EXPECT_EQ(run.showsScalesMenu(), c.backInScalesMenu) << c.name;
  }
}

TEST(ScalePlayer, ContinuousNotesLieExactlyOnTheQuarterNoteGrid) {
  PlayerRun run;
  // 200 quarter notes of 0.4 seconds fill 80 seconds, or 25 passes of eight. An error carried from
  // note to note would add up over such a run and push the later notes off the grid.
  run.script(nullptr, {"s", "p"}, {}, 200 * 0.4);
  run.run();
  // The number of notes heard so far, which is also the grid position of the next one.
  std::int64_t quarters = 0;
  for (const auto& sound : run.host.sounds()) {
    // Start times come from whole sample frames; rounding gets the frame back.
    const std::int64_t frames = std::llround(sound.startSeconds * kSampleRateHz);
    // A quarter note of 0.4 seconds is 19200 frames at 48000 a second. The tempo string takes no
    // time of its own, so it shares its position with the note after it and does not raise the
    // count.
    if (sound.macro.starts_with("t")) {
      EXPECT_EQ(frames, quarters * 19200) << "a tempo string starts with its pass";
      continue;
    }
    EXPECT_EQ(frames, quarters * 19200) << "note " << quarters;
    ++quarters;
  }
  EXPECT_EQ(quarters, 200);
}

TEST(ScalePlayer, TheClockRunsWhilePlayingAndIsHeldOnTheMenus) {
  PlayerRun run;
  run.host.pressKeys({"s"});
  run.host.then([&] { EXPECT_EQ(run.text(3, 51, 8), "        ") << "no time on the scales menu"; });
  run.host.pressKeys({"p"});
  run.host.advance(1.3);
  run.host.then([&] {
    // Play starts at 0, so 1.3 seconds in the clock shows one whole second, and at 2.3 it shows
    // two.
    EXPECT_EQ(run.text(3, 51, 8), "12:00:01");
    EXPECT_EQ(run.program.clock.state, ClockState::running);
  });
  run.host.advance(1.0);
  run.host.then([&] { EXPECT_EQ(run.text(3, 51, 8), "12:00:02"); });
  run.host.pressKeys({"e"});
  // The e falls at 2.3, within the note from 2.0. The note at 2.4 still sounds, so the menu is
  // back at 2.8, well inside this wait.
  run.host.advance(3.0);
  run.host.then([&] {
    EXPECT_TRUE(run.showsScalesMenu());
    EXPECT_EQ(run.program.clock.state, ClockState::held);
    EXPECT_EQ(run.text(3, 51, 8), "        ");
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

TEST(ScalePlayer, ShowsEachNoteOnThePracticeScreenAsItSounds) {
  PlayerRun run;
  // E at capo 3: its home, string 3 fret 2, lies below the capo, so it is marked on string 2.
  run.script(
      [](Settings& s) {
        s.keyshift = 4;
        s.capo = 3;
      },
      {"s", "p"}, {}, 0.1);
  run.run();
  // The run ends at 0.1 seconds, when only the tempo command and the first note have sounded, so
  // the last sound is that note.
  EXPECT_EQ(run.heard().back(), "0.000 mlo1 e4");
  EXPECT_EQ(run.text(9, 51, 2), "E ");
  EXPECT_EQ(run.program.noteString, 2);
  // String 2 has the same note five frets higher, at 2 + 5 = 7, which clears the capo at 3.
  EXPECT_EQ(run.program.noteFret, 7);
  EXPECT_EQ(run.program.markerX, stringX(2) - 6);
  EXPECT_EQ(run.program.markerY, fretY[7] - 6);
  EXPECT_EQ(run.program.noteLength, 4);
}

TEST(ScalePlayer, AnUnknownStyleStopsBeforeAnythingIsDrawn) {
  PlayerRun run;
  run.script([](Settings& s) { s.style = "Swing"; }, {"s", "p"}, {}, 1);
  const ProgramEnd end = run.run();
  EXPECT_EQ(end.reason, ProgramEnd::Reason::stop);
  EXPECT_EQ(end.message, "I don't know this styleSwing");
  // Not even the tempo command, the first sound of the other runs, may be recorded.
  EXPECT_TRUE(run.host.sounds().empty());
}

}  // namespace
}  // namespace fw
