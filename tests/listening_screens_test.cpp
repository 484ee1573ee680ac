// What the listening screens show of the input: the level bar under the staff's box, "No sound
// heard" within a second of silence and "No input device" without one, in the place each screen
// keeps for its notice; the reference A4 that the tuner's tones and its readings are tuned from;
// and the beat of timed listening.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/input_meter.h"
#include "music/listen_beat.h"
#include "options/setup_extras.h"
#include "options/setup_file.h"
#include "platform/palette.h"
#include "pluck_signal.h"

namespace fw {
namespace {

struct ListeningScreen {
  const char* name;
  std::vector<std::string> keys;  // from the main menu to listening
  int row, column, width;         // the notice's field
  std::string noSound, noDevice;  // the field as each notice leaves it
};

const ListeningScreen kScreens[] = {
    {"tuner", {"t", "l"}, 5, 39, 20, "   No sound heard   ", "  No input device   "},
    {"listened scale", {"s", "l"}, 8, 62, 17, " No sound heard  ", " No input device "},
    {"listened song", {"p", "l"}, 8, 62, 17, " No sound heard  ", " No input device "},
    {"fretboard quiz, play round", {"f", "p"}, 25, 38, 15, "No sound heard ", "No input device"},
};

enum class Input { silence, tone, noDevice };

// The lit cells of the level bar on its middle line: the green of the RMS, from the left.
int greenCells(const Screen& screen) {
  int count = 0;
  for (int x = InputMeter::kBarLeft + 1; x < InputMeter::kBarRight; ++x)
    count += screen.point(x, (InputMeter::kBarTop + InputMeter::kBarBottom) / 2) == colour::lightGreen;
  return count;
}

TEST(ListeningScreens, SayWhenNothingIsHeardWithinASecondAndNothingWhileATonePlays) {
  struct Case {
    Input input;
    const char* name;
  } inputs[] = {{Input::silence, "silence"}, {Input::tone, "a tone"}, {Input::noDevice, "no device"}};
  for (const ListeningScreen& screen : kScreens) {
    for (const Case& c : inputs) {
      SCOPED_TRACE(std::string(screen.name) + ", " + c.name);
      HeadlessRun run;
      run.host.hasCaptureDevice = c.input != Input::noDevice;
      run.startAtMainMenu();
      run.host.pressKeys(screen.keys);
      // A tone that no screen takes as its note (the quiz's and the scale's are E2 and C3 up to
      // C4): a B3 a little flat.
      if (c.input == Input::tone)
        run.host.then([&] { run.host.feedInput(harmonicTone(noteFrequencyHz(20) * 0.97, 3.0)); });
      std::string early, shown, label;
      run.host.advance(0.3);
      run.host.then([&] { early = run.text(screen.row, screen.column, screen.width); });
      run.host.advance(0.7);
      run.host.then([&] {
        shown = run.text(screen.row, screen.column, screen.width);
        label = run.text(InputMeter::kRow, InputMeter::kLabelColumn, 5);
      });
      run.run();
      const std::string blank(static_cast<std::size_t>(screen.width), ' ');
      if (c.input == Input::tone) {
        // Heard: whatever the screen makes of the tone, it says no notice.
        EXPECT_EQ(shown.find("No "), std::string::npos) << shown;
        EXPECT_EQ(early.find("No "), std::string::npos) << early;
        continue;
      }
      EXPECT_EQ(shown, c.input == Input::noDevice ? screen.noDevice : screen.noSound);
      EXPECT_EQ(early, c.input == Input::noDevice ? screen.noDevice : blank) << "not before its time";
      EXPECT_EQ(label, "Input");
    }
  }
}

// The tuner reads the open A; the string stops: within a second the note, the cents and the needle
// are gone, and the field says so. Plucked again, it reads again.
TEST(ListeningScreens, TheTunerDropsWhatItLastHeardWhenNothingComes) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"t", "l"});
  run.host.then([&] { run.host.feedInput(harmonicTone(noteFrequencyHz(6), 1.0)); });
  struct Look {
    std::string cents, note;
    int needle;
  };
  std::vector<Look> looks;
  const auto look = [&] {
    run.host.then([&] {
      looks.push_back({run.text(5, 39, 20), run.text(9, 51, 2), run.program.screen.point(387, 86)});
    });
  };
  run.host.advance(0.9);
  look();
  run.host.advance(1.0);  // the tone ended 0.1 s after the first look
  look();
  run.host.then([&] { run.host.feedInput(harmonicTone(noteFrequencyHz(6), 1.0)); });
  run.host.advance(0.5);
  look();
  run.host.pressKeys({"e"});
  run.run();
  ASSERT_EQ(looks.size(), 3u);
  EXPECT_EQ(looks[0].cents, "      0 cents       ");
  EXPECT_EQ(looks[0].note, "A ");
  EXPECT_EQ(looks[0].needle, colour::lightGreen);
  EXPECT_EQ(looks[1].cents, "   No sound heard   ");
  EXPECT_EQ(looks[1].note, "  ");
  EXPECT_EQ(looks[1].needle, colour::black) << "no needle standing at the centre";
  EXPECT_EQ(looks[2].cents, "      0 cents       ");
  EXPECT_EQ(looks[2].note, "A ");
}

// The bar follows the level: empty in silence, 20 dB louder lights 40 more cells (2 a dB), and
// the number beside it says the RMS.
TEST(ListeningScreens, TheLevelBarShowsTheInputLevelAndMovesWithIt) {
  struct Case {
    double level;  // the tone's amplitude, 0 for silence
  } cases[] = {{0}, {0.03}, {0.3}};
  std::vector<int> lit;
  std::vector<std::string> numbers;
  for (const Case& c : cases) {
    HeadlessRun run;
    run.startAtMainMenu();
    run.host.pressKeys({"t", "l"});
    if (c.level > 0)
      run.host.then([&] { run.host.feedInput(harmonicTone(noteFrequencyHz(6), 2.0, c.level)); });
    run.host.advance(1.0);
    run.host.then([&] {
      lit.push_back(greenCells(run.program.screen));
      numbers.push_back(run.text(InputMeter::kRow, InputMeter::kLevelColumn, 7));
    });
    run.host.pressKeys({"e"});
    run.run();
  }
  ASSERT_EQ(lit.size(), 3u);
  EXPECT_EQ(lit[0], 0) << "silence";
  EXPECT_EQ(numbers[0], "       ");
  EXPECT_GT(lit[1], 0);
  EXPECT_NEAR(lit[2] - lit[1], 40, 1) << "20 dB louder";
  // The RMS of the louder tone, as the bar's number gives it, and where the bar's end stands.
  const double rmsDb = 20 * std::log10(rmsOf(harmonicTone(noteFrequencyHz(6), 2.0, 0.3)));
  EXPECT_EQ(numbers[2], std::to_string(std::lround(rmsDb)) + " dB ");
  EXPECT_NEAR(lit[2], (rmsDb - InputMeter::kLowestDb) * InputMeter::kPixelsPerDb, 2);
}

// A4 = 432: a 440 Hz A reads 31.8 cents sharp, in chromatic mode and on the A string alike, and the
// tuner's strings sound 31.8 cents lower; at 440 all is as before.
TEST(ListeningScreens, TheReferenceA4TunesTheTunersTonesAndItsReadings) {
  struct Case {
    int a4;
    const char* chromatic;  // the reading of 440 Hz
    const char* onString;   // of 110 Hz
    double aStringHz;       // what key 2 sounds
  } cases[] = {{440, "0 cents", "0 cents", 110.0},
               {432, "+32 cents", "+32 cents", 108.0},
               {450, "-39 cents", "-39 cents", 112.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a4);
    HeadlessRun run;
    run.startAtMainMenu();
    run.host.then([&] { run.program.settings.referenceA4Hz = c.a4; });
    run.host.pressKeys({"t", "2"});
    run.host.advance(0.1);
    run.host.pressKeys({"l", "c"});
    run.host.then([&] { run.host.feedInput(harmonicTone(440.0, 1.5)); });
    std::string chromatic, onString;
    run.host.advance(1.0);
    run.host.then([&] { chromatic = run.text(5, 39, 20); });
    run.host.pressKeys({"c"});
    run.host.then([&] { run.host.feedInput(harmonicTone(110.0, 1.5)); });
    run.host.advance(1.0);
    run.host.then([&] { onString = run.text(5, 39, 20); });
    run.host.pressKeys({"e"});
    run.run();
    EXPECT_NE(chromatic.find(c.chromatic), std::string::npos) << chromatic;
    EXPECT_NE(onString.find(c.onString), std::string::npos) << onString;
    bool sounded = false;
    for (const HeadlessHost::SoundRecord& sound : run.host.sounds()) {
      if (sound.macro.find("a") == std::string::npos || sound.frequenciesHz.empty()) continue;
      EXPECT_NEAR(sound.frequenciesHz.front(), c.aStringHz, 1e-9) << sound.macro;
      sounded = true;
    }
    EXPECT_TRUE(sounded);
  }
}

// The setting's line: written only off 440, read back, refused outside 430..450.
TEST(ListeningScreens, TheReferenceA4IsOneSetupLineWrittenOnlyOffItsDefault) {
  Settings settings;
  const std::string nine = setupFileText(settings);
  EXPECT_EQ(extraSettingLines(settings), "");
  settings.referenceA4Hz = 432;
  EXPECT_EQ(extraSettingLines(settings), "\"Reference A4\",432\r\n");
  Settings back;
  EXPECT_TRUE(readSetupFields(setupFileText(settings), back).valid);
  EXPECT_EQ(back.referenceA4Hz, 432);
  for (const char* refused : {"429", "451", "440.5"}) {
    Settings kept;
    kept.referenceA4Hz = 445;
    EXPECT_FALSE(readSetupFields(nine + "\"Reference A4\"," + refused + "\r\n", kept).valid) << refused;
    EXPECT_EQ(kept.referenceA4Hz, 445) << refused;
  }
}

// Set in the instrument menu: "a", the number, Enter; one out of range is refused and said.
TEST(ListeningScreens, TheReferenceA4IsSetInTheInstrumentMenu) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"o", "i"});
  std::string before, after, refused, message;
  run.host.then([&] { before = run.text(15, 24, 25); });
  run.host.pressKeys({"a", "4", "3", "2", "\r"});
  run.host.then([&] { after = run.text(15, 24, 25); });
  run.host.pressKeys({"a", "4", "6", "0", "\r"});
  run.host.then([&] {
    refused = run.text(15, 24, 25);
    message = run.text(18, 26, 25);
  });
  run.run();
  EXPECT_EQ(before, " a --> A4 pitch:   440 Hz");
  EXPECT_EQ(after, " a --> A4 pitch:   432 Hz");
  EXPECT_EQ(refused, " a --> A4 pitch:   432 Hz");
  EXPECT_EQ(message, "No such A4: 430 to 450 Hz");
  EXPECT_EQ(run.program.settings.referenceA4Hz, 432);
}

// Timed listening's beat at speed 150 (0.4 s), the C major scale plucked on it `shiftMs` late.
// The count-in plays unless muted; the tick sounds every beat after it through headphones only, as
// through a speaker it would silence the input when the notes are due. Heard, the beat grades every
// note, the first too; with none the first note sets the beat, as before.
TEST(ListeningScreens, TimedListeningTicksTheBeatAndHonoursTheCountIn) {
  struct Case {
    const char* name;
    bool headphones;
    int countIn;
    const char* mute;
    bool timed;
    double shiftMs;
    bool countInPlayed;
    int ticks;         // placed from the first note's beat over the next 2.4 s
    double averageMs;  // what the report gives
  } cases[] = {
      {"count-in through the speaker", false, 4, "N", true, 25, true, 0, 25},
      {"count-in and ticks through headphones", true, 4, "N", true, 30, true, 6, 30},
      {"ticks through headphones, no count-in, early", true, 0, "N", true, -20, false, 6, -20},
      {"muted", true, 4, "Y", true, 25, false, 0, 0},
      {"neither count-in nor headphones", false, 0, "N", true, 25, false, 0, 0},
      {"waiting, not timed", true, 4, "N", false, 25, false, 0, 0},
  };
  const std::vector<int> scale{9, 11, 13, 14, 16, 18, 20, 21};
  const std::string tick = ListenBeat::tickMacro(150, "c");
  const auto isCountIn = [](const std::string& macro) { return macro.rfind("t 150 ml o6", 0) == 0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessRun run;
    run.host.hearWhileSounding = c.headphones;
    run.startAtMainMenu();
    run.host.then([&] {
      run.program.settings.countInBeats = c.countIn;
      run.program.settings.mute = c.mute;
    });
    run.script(c.timed ? "key s\nkey l\nkey t\n" : "key s\nkey l\n");
    // Where the notes begin: after the count-in, on the third tick, or anywhere without a beat.
    double firstBeat = -1;
    run.host.advance(0.05);
    run.host.then([&] {
      const double now = run.host.now();
      firstBeat = now + 0.2;
      bool ticked = false;
      for (const HeadlessHost::SoundRecord& sound : run.host.sounds()) {
        if (isCountIn(sound.macro)) firstBeat = sound.startSeconds + 4 * 0.4;
        if (sound.macro == tick && c.countIn == 0 && !ticked) firstBeat = sound.startSeconds + 0.8;
        ticked = ticked || sound.macro == tick;
      }
      const std::vector<double> starts = evenStarts(scale.size(), 0.4, firstBeat - now + c.shiftMs / 1000);
      run.host.feedInput(ringingPlucks(scale, starts, 0.1));
    });
    // Through the speaker the count-in silences the input: no notice of it.
    std::string notice;
    run.host.advance(1.3);
    run.host.then([&] { notice = run.text(8, 62, 17); });
    run.host.advance(3.7);
    run.run();
    if (c.countInPlayed && !c.headphones) {
      EXPECT_EQ(notice, std::string(17, ' '));
    }
    int countIns = 0, ticks = 0;
    for (const HeadlessHost::SoundRecord& sound : run.host.sounds()) {
      countIns += isCountIn(sound.macro);
      ticks += sound.macro == tick && sound.startSeconds >= firstBeat - 1e-6 &&
               sound.startSeconds < firstBeat + 2.4 - 1e-6;
    }
    EXPECT_EQ(countIns, c.countInPlayed ? 1 : 0);
    EXPECT_EQ(ticks, c.ticks);
    std::vector<std::string> lines;
    for (int r = 12; r < 18; ++r) lines.push_back(run.text(r, 26, 32));
    EXPECT_EQ(lines[0].substr(0, 17), "Notes:          8");
    EXPECT_EQ(lines[1].substr(0, 17), "Wrong notes:    0");
    if (!c.timed) {
      EXPECT_EQ(lines[4].find("On average"), std::string::npos);
      continue;
    }
    char word[8] = "";
    int ms = 0;
    const bool graded = std::sscanf(lines[4].c_str(), "On average:     %7s %d ms", word, &ms) == 2;
    const double average = !graded ? 0 : std::string(word) == "late" ? ms : -ms;
    EXPECT_NEAR(average, c.averageMs, 8) << lines[4];
  }
}

}  // namespace
}  // namespace fw
