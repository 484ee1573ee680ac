/*
 * Runs the tuner in a scripted headless program and checks its sounds, its screen and its
 * arithmetic. The scripted tests queue keys, time steps and checks on run.host, and nothing of
 * that happens until run.run() plays the script, so whatever a queued callback captures by
 * reference must live until then. scriptTuner builds the common opening of such a script. The
 * other tests call tunerChoice, tunerReading and centsText directly. Notes are numbered in
 * semitones with the open low E as 1, which puts the open strings of the standard guitar at 1, 6,
 * 11, 16, 20 and 25.
 */
#include "practice/tuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "platform/palette.h"
#include "pluck_signal.h"

namespace fw {
namespace {

// The seconds count from the entry into the tuner, not from the previous element of the list.
struct TimedKeys {
  double seconds;
  std::vector<std::string> keys;
};

// From the main menu into the tuner at 0 s, keys at their times, the run ending at endSeconds. The
// setup changes the program at the main menu, once start-up has read its files.
void scriptTuner(HeadlessRun& run, const std::vector<TimedKeys>& keys, double endSeconds,
                 const std::function<void(Program&)>& setup = nullptr) {
  run.startAtMainMenu();
  // Queued ahead of the t, so the tuner opens with the changed settings. The callback copies
  // setup, because the function passed in may be a temporary that is gone before the script is
  // played.
  if (setup) run.host.then([&run, setup] { setup(run.program); });
  run.host.pressKeys({"t"});
  double at = 0;
  for (const TimedKeys& timed : keys) {
    // Turns a time since entry into a step from the previous one, so the times in keys must not
    // decrease. Keys at 0 and 1.2 s with the end at 5 s give steps of 0, 1.2 and 3.8 s.
    run.host.advance(timed.seconds - at);
    at = timed.seconds;
    run.host.pressKeys(timed.keys);
  }
  run.host.advance(endSeconds - at);
}

TEST(Tuner, SoundsTheChosenStringAQuarterOnAndAQuarterOffUntilAnotherSOrE) {
  // Each entry of heard is a start time and the macro played. A quarter lasts 0.5 s unless a case
  // sets the tempo, so note and rest make a cycle of 1 s, and a key typed during a cycle takes
  // effect when it ends: a 3 typed at 0.2 s is heard from 1.0 s. With t 60 the cycle is 2 s long.
  // Many cases end 0.1 s after a sound starts, which still catches that sound but not the next.
  struct Case {
    std::string name;
    std::function<void(Program&)> setup;
    std::vector<TimedKeys> keys;
    double endSeconds;
    std::vector<std::string> heard;
    bool backInMainMenu = false;
  } cases[] = {
      {"nothing pressed: silence", nullptr, {}, 3, {}},
      {"1 repeats the low E with a rest after each",
       nullptr,
       {{0, {"1"}}},
       2.1,
       {"0.000 mlo0 e4", "0.500 mlp4", "1.000 mlo0 e4", "1.500 mlp4", "2.000 mlo0 e4"}},
      {"3 during the E: the E and its rest finish, then D",
       nullptr,
       {{0, {"1"}}, {0.2, {"3"}}},
       2.1,
       {"0.000 mlo0 e4", "0.500 mlp4", "1.000 mlo1 d4", "1.500 mlp4", "2.000 mlo1 d4"}},
      {"keys typed in one cycle are read one a cycle, in order",
       nullptr,
       {{0, {"1"}}, {0.2, {"2", "6"}}},
       2.6,
       {"0.000 mlo0 e4", "0.500 mlp4", "1.000 mlo0 a4", "1.500 mlp4", "2.000 mlo2 e4", "2.500 mlp4"}},
      {"every string has its note",
       nullptr,
       {{0, {"4"}}, {0.2, {"5"}}},
       1.1,
       {"0.000 mlo1 g4", "0.500 mlp4", "1.000 mlo1 b4"}},
      {"s: silence after the current cycle",
       nullptr,
       {{0, {"1"}}, {1.2, {"s"}}},
       5,
       {"0.000 mlo0 e4", "0.500 mlp4", "1.000 mlo0 e4", "1.500 mlp4"}},
      {"x, E and Escape are ignored",
       nullptr,
       {{0, {"1"}}, {0.2, {"x"}}, {1.2, {"E"}}, {2.2, {keys::escape}}},
       3.1,
       {"0.000 mlo0 e4", "0.500 mlp4", "1.000 mlo0 e4", "1.500 mlp4", "2.000 mlo0 e4", "2.500 mlp4",
        "3.000 mlo0 e4"}},
      {"a string key in silence starts at once",
       nullptr,
       {{0.7, {"2"}}},
       1.3,
       {"0.700 mlo0 a4", "1.200 mlp4"}},
      {"e returns after the current cycle",
       nullptr,
       {{0, {"1"}}, {0.2, {"e"}}},
       3,
       {"0.000 mlo0 e4", "0.500 mlp4"},
       true},
      {"e in silence returns at once", nullptr, {{0.5, {"e"}}}, 1, {}, true},
      {"muted, the same rhythm in rests",
       [](Program& program) { program.settings.mute = "Y"; },
       {{0, {"1"}}},
       1.1,
       {"0.000 mlp4", "0.500 mlp4", "1.000 mlp4"}},
      {"no tempo of its own: the one last sent",
       [](Program& program) { program.music.parse("t 60"); },
       {{0, {"1"}}},
       2.1,
       {"0.000 mlo0 e4", "1.000 mlp4", "2.000 mlo0 e4"}},
      {"drop D: 1 is the low D, the other strings as on the standard guitar",
       [](Program& program) { program.settings.tuning = "Drop D"; },
       {{0, {"1"}}, {0.2, {"2"}}},
       1.1,
       {"0.000 mlo0 d4", "0.500 mlp4", "1.000 mlo0 a4"}},
      {"seven strings: 1 the low B, below the macro's lowest C, and 7 the high E",
       [](Program& program) { program.settings.tuning = "Seven-string"; },
       {{0, {"1"}}, {0.2, {"7"}}},
       1.1,
       {"0.000 mlo0 c-4", "0.500 mlp4", "1.000 mlo2 e4"}},
      {"six strings: 7 is no string",
       nullptr,
       {{0, {"1"}}, {0.2, {"7"}}},
       1.1,
       {"0.000 mlo0 e4", "0.500 mlp4", "1.000 mlo0 e4"}},
      {"an own tuning sounds the notes typed",
       [](Program& program) { program.settings.tuning = "Own", program.settings.ownTuning = "C G C G C E"; },
       {{0, {"5"}}},
       0.6,
       {"0.000 mlo2 c4", "0.500 mlp4"}},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    scriptTuner(run, c.keys, c.endSeconds, c.setup);
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
    EXPECT_EQ(run.heard(), c.heard) << c.name;
    // Compares two truth values, so a case also fails if the main menu shows while the tuner
    // should still be running.
    EXPECT_EQ(run.text(13, 30, 22) == " s --> Scales Practice", c.backInMainMenu) << c.name;
  }
}

TEST(Tuner, ShowsTheNoteWhileItSoundsAndKeepsItsNameInTheRest) {
  HeadlessRun run;
  scriptTuner(run, {}, 0, [](Program& program) { program.settings.mute = "Y"; });  // shown all the same
  const Screen& screen = run.program.screen;
  run.host.then([&] {
    EXPECT_EQ(run.text(9, 40, 13), "Note:        ") << "no name before a note";
    EXPECT_EQ(run.text(3, 62, 12), "   1  -->  E");
    EXPECT_EQ(run.text(8, 62, 12), "   6  -->  E");
    EXPECT_EQ(run.text(4, 40, 15), "  s  -->   Stop");
    EXPECT_EQ(run.text(5, 40, 15), "  e  -->   Exit");
  });
  run.host.pressKeys({"1"});
  // Halfway through the first quarter, while the note is on.
  run.host.advance(0.25);
  run.host.then([&] {
    EXPECT_EQ(run.text(9, 51, 2), "E ");
    EXPECT_EQ(screen.point(120, 40), colour::white) << "the marker on string 1 at the nut";
    EXPECT_EQ(screen.point(460, 390), colour::cyan) << "the note head below the staff";
    EXPECT_EQ(run.text(3, 51, 8), "        ") << "no time on the tuner";
  });
  // This makes 0.75 s since the key, halfway through the rest that lasts from 0.5 to 1.0 s.
  run.host.advance(0.5);
  run.host.then([&] {
    EXPECT_EQ(run.text(9, 51, 2), "E ");
    EXPECT_NE(screen.point(120, 40), colour::white);
    EXPECT_EQ(screen.point(460, 390), colour::black);
  });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

TEST(Tuner, RunsWithoutTheCapoAndPutsItBackAfterwards) {
  HeadlessRun run;
  // The 1 keeps a cycle running from 0 to 1 s, so the checks at 0.25 s see the tuner with a note
  // on the neck.
  scriptTuner(run, {{0, {"1"}}}, 0.25, [](Program& program) { program.settings.capo = 3; });
  run.host.then([&] {
    EXPECT_EQ(run.program.settings.capo, 0);
    EXPECT_EQ(run.program.noteFret, 0) << "the low E open, not moved up for a capo";
    EXPECT_NE(run.program.screen.point(160, 137), colour::lightGrey) << "no capo bar at fret 3";
  });
  run.host.pressKeys({"e"});
  // The e typed at 0.25 s takes effect only when the cycle ends at 1 s. This step reaches 1.25 s,
  // past the return to the main menu, where the capo is expected again.
  run.host.advance(1);
  run.host.then([&] { EXPECT_EQ(run.program.settings.capo, 3); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  EXPECT_EQ(run.text(15, 30, 18), " t --> Tune Guitar");
}

TEST(Tuner, ChoosesFromTheKeyAndTheCurrentSelection) {
  // A typed string number, s or e replaces the current selection, and other input leaves it alone:
  // x with 5 selected stays 5. Letter case matters, so E and S change nothing, and 7 is no string
  // when no seven-string instrument is given.
  struct Case {
    const char* key;
    const char* tunerKey;
    const char* choice;
  } cases[] = {
      {"", "s", "s"},  {"", "3", "3"},  {"1", "s", "1"},    {"6", "2", "6"}, {"s", "4", "s"},
      {"e", "4", "e"}, {"e", "s", "e"}, {"x", "5", "5"},    {"E", "5", "5"}, {"S", "1", "1"},
      {"7", "1", "1"}, {"0", "s", "s"}, {"\x1b", "2", "2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tunerChoice(c.key, c.tunerKey), c.choice) << c.key << " " << c.tunerKey;
  EXPECT_EQ(tunerChoice(keys::up, "3"), "3");
}

TEST(Tuner, MeasuresAFrequencyAgainstTheNearestStringOrTheNearestNote) {
  // The expected reading lists heard, note, string, cents and inTune. A semitone is 100 cents, so
  // 30 cents above note 12 is 130 above the D string's 11 but 370 below the G string's 16, and the
  // D string wins. In chromatic mode the nearest note counts instead and string is 0. The cases at
  // 0.8 and -1.2 cents put the limit for being in tune between those distances.
  struct Case {
    double cents;  // off note `note`
    int note;
    bool chromatic;
    TunerReading expected;
  } cases[] = {
      {-10, 6, false, {true, 6, 2, -10, false}},
      {0.8, 25, false, {true, 25, 6, 0.8, true}},
      {-1.2, 1, false, {true, 1, 1, -1.2, false}},
      {-150, 11, false, {true, 11, 3, -150, false}},  // a D string tuned far down is still the D string
      {30, 12, false, {true, 11, 3, 130, false}},     // D# lies nearer the D string than the G
      {30, 12, true, {true, 12, 0, 30, false}},
      {-45, 40, true, {true, 40, 0, -45, false}},  // off the neck, still named
  };
  for (const Case& c : cases) {
    const TunerReading reading =
        tunerReading(noteFrequencyHz(c.note) * std::pow(2.0, c.cents / 1200), c.chromatic);
    EXPECT_EQ(reading.heard, c.expected.heard);
    EXPECT_EQ(reading.note, c.expected.note) << c.note << " " << c.cents;
    EXPECT_EQ(reading.string, c.expected.string) << c.note << " " << c.cents;
    // The cents went into a frequency through a power of two and are worked out again from it, so
    // floating-point rounding rules out an exact comparison.
    EXPECT_NEAR(reading.cents, c.expected.cents, 1e-6) << c.note << " " << c.cents;
    EXPECT_EQ(reading.inTune, c.expected.inTune) << c.note << " " << c.cents;
  }
  // The distance in cents is a logarithm, which has no value at 0, so a frequency of 0 must give a
  // reading marked as not heard.
  EXPECT_FALSE(tunerReading(0, false).heard);
  // Cents are shown rounded to whole numbers. A positive result gets a plus sign, but one that
  // rounds to 0 gets no sign.
  EXPECT_EQ(centsText(-10.4), "-10 cents");
  EXPECT_EQ(centsText(3), "+3 cents");
  EXPECT_EQ(centsText(0.2), "0 cents");
}

// "l" in the tuner: the A string 10 cents flat, then in tune, as a guitarist plays it; the reading
// holds still on a steady tone, and the next key goes back to the tuner as it was.
TEST(Tuner, ListensAndShowsTheNearestStringAndItsCents) {
  struct Case {
    double cents;
    const char* shown;
    bool inTuneMark;
  } cases[] = {{-10, "-10 cents", false}, {0.4, "0 cents", true}, {7.6, "+8 cents", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    HeadlessRun run;
    // Note 6 is the open A. An octave is 1200 cents, so 10 cents flat multiplies its frequency by
    // about 0.9942.
    const std::vector<float> tone = harmonicTone(noteFrequencyHz(6) * std::pow(2.0, c.cents / 1200), 3.0);
    scriptTuner(run, {{0, {"l"}}}, 0);
    // Fed from inside the script, so the sound arrives after the l has been pressed. The reference
    // to tone holds because run.run() is called further down in the same scope.
    run.host.then([&] { run.host.feedInput(tone); });
    std::vector<std::string> texts;
    // Takes 25 readings, 0.1 s apart, from 0.1 to 2.5 s after the tone was fed. The vector stays
    // empty until the script is played, which is why its contents are checked only after
    // run.run().
    for (int step = 0; step < 25; ++step) {
      run.host.advance(0.1);
      run.host.then([&] { texts.push_back(run.text(5, 39, 20)); });
    }
    run.host.then([&] {
      EXPECT_EQ(run.text(9, 40, 13), "Note:      A ");
      EXPECT_EQ(run.text(4, 75, 2), "<-") << "the A string's line";
      EXPECT_EQ(run.program.screen.point(373, 100), c.inTuneMark ? colour::lightGreen : colour::black);
    });
    // No note cycle is running while the tuner listens, so this e both ends the listening and
    // leaves the tuner without a wait.
    run.host.pressKeys({"e"});
    run.run();
    // Heard from the fourth reading on, then the same to the end.
    ASSERT_EQ(texts.size(), 25u);
    // Index 3 is the reading at 0.4 s. Whole texts are compared, so a display that flickers by a
    // single cent fails.
    for (std::size_t i = 3; i < texts.size(); ++i) EXPECT_EQ(texts[i], texts[3]) << i;
    EXPECT_NE(texts[3].find(c.shown), std::string::npos) << texts[3];
    EXPECT_EQ(run.text(15, 30, 18), " t --> Tune Guitar") << "e left the tuner";
  }
}

TEST(Tuner, AKeyEndsListeningAndCountsAsTypedInTheTuner) {
  HeadlessRun run;
  scriptTuner(run, {{0, {"l"}}, {0.5, {"1"}}}, 1.1);
  run.host.then(
      [&] { EXPECT_EQ(run.text(4, 40, 15), "  s  -->   Stop") << "the tuner's own key help again"; });
  run.run();
  // The 1 that ends the listening at 0.5 s starts the low E at that same moment, and its rest
  // follows at 1.0 s. Listening itself adds nothing to the list.
  EXPECT_EQ(run.heard(), (std::vector<std::string>{"0.500 mlo0 e4", "1.000 mlp4"}));
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// Default settings with only the tuning changed, turned into the instrument that tunerReading
// takes as its third argument.
Instrument tunedTo(const char* tuning) {
  Settings settings;
  settings.tuning = tuning;
  return instrumentOf(settings);
}

TEST(Tuner, ListensForTheStringsOfTheTuning) {
  // The same pitch can belong to another string once the tuning changes. Note 18 less 20 cents is
  // 20 flat of DADGAD's fifth string, but on the standard guitar it would lie 180 above the G at
  // 16 and 220 below the B at 20, and so count as the G string. With seven strings the low B is
  // string 1, which moves the high E from 6 to 7.
  struct Case {
    const char* tuning;
    int note;  // heard in tune
    double cents;
    int string, measuredNote;
    double measuredCents;
  } cases[] = {
      {"Drop D", -1, 0, 1, -1, 0},        // the low D is the low string, no longer a flat E
      {"Standard", -1, 0, 1, 1, -200},    // on the standard guitar it is the E, a whole step flat
      {"Seven-string", -4, 5, 1, -4, 5},  // the low B
      {"Seven-string", 25, 0, 7, 25, 0},  // the high E is the seventh string
      {"DADGAD", 18, -20, 5, 18, -20},    // the A the B string is tuned down to
      {"Open G", 4, 0, 2, 4, 0},
  };
  for (const Case& c : cases) {
    const TunerReading reading =
        tunerReading(noteFrequencyHz(c.note) * std::pow(2.0, c.cents / 1200), false, tunedTo(c.tuning));
    EXPECT_EQ(reading.string, c.string) << c.tuning << " note " << c.note;
    EXPECT_EQ(reading.note, c.measuredNote) << c.tuning << " note " << c.note;
    EXPECT_NEAR(reading.cents, c.measuredCents, 1e-6) << c.tuning << " note " << c.note;
  }
}

// Drop D's low D played into the listening tuner: named, marked on the low string's line, in tune.
TEST(Tuner, ListeningOnDropDMarksTheLowDString) {
  HeadlessRun run;
  const std::vector<float> tone = harmonicTone(noteFrequencyHz(-1), 3.0);
  scriptTuner(run, {{0, {"l"}}}, 0, [](Program& program) { program.settings.tuning = "Drop D"; });
  run.host.then([&] { run.host.feedInput(tone); });
  run.host.advance(1.5);
  run.host.then([&] {
    EXPECT_EQ(run.text(9, 40, 13), "Note:      D ");
    // String n has its line on row n + 2, so row 3 belongs to string 1, and row 4, the A string's,
    // must stay unmarked.
    EXPECT_EQ(run.text(3, 75, 2), "<-") << "the low string's line";
    EXPECT_EQ(run.text(4, 75, 2), "  ");
    EXPECT_NE(run.text(5, 39, 20).find("0 cents"), std::string::npos) << run.text(5, 39, 20);
    EXPECT_EQ(run.program.noteString, 1);
    // Frets count from the open note of the chosen tuning, so the low D is fret 0 although it lies
    // two semitones below the standard E.
    EXPECT_EQ(run.program.noteFret, 0);
  });
  run.host.pressKeys({"e"});
  run.run();
}

}  // namespace
}  // namespace fw
