/*
 * Draws the practice screen on a headless run and checks what is left there: frames and staff
 * lines by the colour of single points, the key help and status panel by the text read back from a
 * row and column. Every case starts from a new HeadlessRun, so no setting or drawing carries over
 * from the one before.
 */
#include "screen/practice_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "headless_fixture.h"

namespace fw {
namespace {

// Draws straight from the program's present state, with no keys played first, so a test must
// change the settings or the play mode before calling it.
HeadlessRun& drawn(HeadlessRun& run) {
  drawPracticeScreen(run.program);
  return run;
}

TEST(PracticeScreen, FramesAreCyanOutlines) {
  HeadlessRun run;
  drawn(run);
  const Screen& screen = run.program.screen;
  // Corners are inclusive. The last two entries have no width or no height: they are single lines,
  // a vertical one at x 480 and a horizontal one at y 120, and the loops below simply check them
  // twice.
  struct Rectangle {
    int x1, y1, x2, y2;
  } frames[] = {{0, 0, 639, 479},    {1, 1, 638, 478},    {2, 2, 637, 477},    {3, 3, 636, 476},
                {4, 4, 635, 475},    {290, 5, 634, 410},  {291, 7, 632, 409},  {292, 9, 630, 408},
                {293, 11, 628, 150}, {294, 13, 626, 149}, {480, 14, 480, 148}, {294, 120, 480, 120}};
  for (const Rectangle& r : frames) {
    for (int x = r.x1; x <= r.x2; ++x) {
      EXPECT_EQ(screen.point(x, r.y1), 3) << x << "," << r.y1;
      EXPECT_EQ(screen.point(x, r.y2), 3) << x << "," << r.y2;
    }
    for (int y = r.y1; y <= r.y2; ++y) {
      EXPECT_EQ(screen.point(r.x1, y), 3) << r.x1 << "," << y;
      EXPECT_EQ(screen.point(r.x2, y), 3) << r.x2 << "," << y;
    }
  }
  // The gaps between the lines of the triple and double frames stay open.
  EXPECT_EQ(screen.point(400, 6), 0);
  EXPECT_EQ(screen.point(400, 12), 0);
  // Column 633 lies between the right edges at 634 and 632, and row 200 is well below the double
  // frame, which ends at 150.
  EXPECT_EQ(screen.point(633, 200), 0);
}

TEST(PracticeScreen, StaffLinesRunFrom330To560) {
  HeadlessRun run;
  drawn(run);
  const Screen& screen = run.program.screen;
  for (int y = 240; y <= 320; y += 20) {
    for (int x = 330; x <= 560; ++x) EXPECT_EQ(screen.point(x, y), 15) << x << "," << y;
    // The points just past either end must be blank, so a line drawn one pixel too long fails.
    EXPECT_EQ(screen.point(329, y), 0);
    EXPECT_EQ(screen.point(561, y), 0);
  }
  EXPECT_EQ(screen.point(450, 250), 0) << "nothing between the lines";
}

TEST(PracticeScreen, KeyHelpNamesTheSpaceKeyByPlayMode) {
  // The first pair spells out its type and the second takes it over. Only the space key's row
  // changes with the mode.
  for (auto [mode, spaceKey] : {std::pair{"i", "<sp> ->NextNote"}, {"s", "<sp> ->Pause   "}}) {
    HeadlessRun run;
    run.program.modeKey = mode;
    drawn(run);
    EXPECT_EQ(run.text(4, 62, 15), " o:  ->Options ");
    EXPECT_EQ(run.text(5, 62, 15), " r:  ->Restart ");
    EXPECT_EQ(run.text(6, 62, 15), " e:  ->Exit    ");
    EXPECT_EQ(run.text(7, 62, 15), spaceKey) << "mode " << mode;
  }
}

TEST(StatusPanel, ShowsTheSettingsInForce) {
  struct Case {
    const char* what;
    // Runs before the drawing; an empty change leaves the defaults, such as speed 150.
    std::function<void(Settings&)> change;
    int row;
    std::string expected;  // from column 40
  } cases[] = {
      {"time label", [](Settings&) {}, 3, "Time:               "},
      {"speed 150", [](Settings&) {}, 4, "Speed:     150      "},
      {"tempo of 150", [](Settings&) {}, 5, "Tempo:     Vivace   "},
      {"speed 151", [](Settings& s) { s.speed = 151; }, 4, "Speed:     151      "},
      {"no tempo name for 151", [](Settings& s) { s.speed = 151; }, 5, "Tempo:     --       "},
      {"sound on", [](Settings&) {}, 6, "Mute:      N        "},
      {"muted", [](Settings& s) { s.mute = "Y"; }, 6, "Mute:      Y        "},
      {"key of C", [](Settings&) {}, 7, "Keyshift:  C        "},
      {"keyshift 10", [](Settings& s) { s.keyshift = 10; }, 7, "Keyshift:  A#       "},
      {"note label", [](Settings&) {}, 9, "Note:               "},
  };
  for (const Case& c : cases) {
    HeadlessRun run;
    c.change(run.program.settings);
    // Twenty columns are compared, trailing blanks included, so stray characters after a short
    // value fail too. Keyshift counts semitones up from C at 0, which makes 10 an A#.
    drawn(run);
    EXPECT_EQ(run.text(c.row, 40, 20), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace fw
