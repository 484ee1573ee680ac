// Settings that no menu can make (a setup file written elsewhere, a slip in a caller) must not make
// the players read past a table, stall without a note, or hand the speaker a string it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "shell/tables.h"
#include "shell/waits.h"

namespace fw {
namespace {

// Each case plays for three seconds with a setting out of range and must behave as with the
// nearest legal value: keyshift 12 is shown as B, which is 11, and speed 1000 is sent as 240.
TEST(OutOfRangeSettings, ScalesStillPlayWithTheNearestValueInRange) {
  struct Case {
    const char* name;
    std::function<void(Settings&)> change;
    std::string keyshiftShown;  // row 7 from column 51
    std::string tempoSent;
  } cases[] = {
      {"keyshift past B", [](Settings& s) { s.keyshift = 12; }, "B ", "t 150"},
      {"keyshift below C", [](Settings& s) { s.keyshift = -1; }, "C ", "t 150"},
      {"capo past fret 8", [](Settings& s) { s.capo = 13; }, "C ", "t 150"},
      {"capo below 0", [](Settings& s) { s.capo = -3; }, "C ", "t 150"},
      {"random notes with the capo past the neck",
       [](Settings& s) {
         s.capo = 40;
         s.style = "Random";
       },
       "C ", "t 150"},
      {"no octaves", [](Settings& s) { s.octaves = -1; }, "C ", "t 150"},
      {"a hundred octaves", [](Settings& s) { s.octaves = 100; }, "C ", "t 150"},
      {"a direction that is none", [](Settings& s) { s.direction = 7; }, "C ", "t 150"},
      {"speed 0", [](Settings& s) { s.speed = 0; }, "C ", "t 40"},
      {"speed 1000", [](Settings& s) { s.speed = 1000; }, "C ", "t 240"},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    run.startAtMainMenu();
    // Once start-up has read the setup file, as a caller could leave them.
    run.host.then([&] { c.change(run.program.settings); });
    run.host.pressKeys({"s", "p"});
    run.host.advance(3);
    std::string keyshiftShown;
    bool markerOnAFret = false;
    run.host.then([&] {
      keyshiftShown = run.text(7, 51, 2);
      // markerY lies 6 above the marker's centre, so adding 6 must give one of the fret positions.
      const int y = run.program.markerY + 6;
      markerOnAFret = std::find(fretY.begin(), fretY.end(), y) != fretY.end();
    });
    // These keys back out of play and quit from the main menu. Ending with quit shows that the
    // setting neither stopped the program nor left it deaf to keys.
    run.host.pressKeys({"e"});
    run.host.pressKeys({"e"});
    run.host.pressKeys({"q", "y"});

    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::quit) << c.name;
    EXPECT_EQ(keyshiftShown, c.keyshiftShown) << c.name;
    EXPECT_TRUE(markerOnAFret) << c.name << ": marker at y " << run.program.markerY;
    const auto& sounds = run.host.sounds();
    ASSERT_FALSE(sounds.empty()) << c.name;
    EXPECT_EQ(sounds.front().macro, c.tempoSent) << c.name;
    // Tempo strings begin with t, so they are not counted as notes.
    const auto notes = std::count_if(sounds.begin(), sounds.end(), [](const HeadlessHost::SoundRecord& s) {
      return s.macro.starts_with("ml");
    });
    // Two is reached even at the slowest speed, 40, where a beat lasts 1.5 seconds.
    EXPECT_GE(notes, 2) << c.name << ": three seconds of play";
  }
}

// The players keep the tempo within 40 to 240, inside the speaker's 32 to 255, so a refusal has to
// be provoked by calling sound directly.
TEST(SoundWait, AStringTheSpeakerRefusesIsAFatalStop) {
  HeadlessRun run;
  run.host.advance(3600);
  // Fixes where the error appears: on the row below the cursor.
  run.program.screen.locate(10, 1);
  try {
    sound(run.program, "t 1000 c");
    FAIL() << "the string was sounded";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.reason, ProgramEnd::Reason::stop);
    EXPECT_NE(end.message.find("tempo must be 32 to 255"), std::string::npos) << end.message;
  }
  EXPECT_EQ(run.text(11, 1, 24), "error: cannot sound this");
  EXPECT_TRUE(run.host.sounds().empty());
}

}  // namespace
}  // namespace fw
