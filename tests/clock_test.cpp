/*
 * Runs the clock and the waits against a headless host whose time is scripted, and compares the
 * time on the screen and the time reached with worked-out values. Most tests queue time and keys
 * on the host first and then call the program's functions, so the time passes inside their waits.
 * The last test runs the whole start-up instead and looks at the random sequence it leaves behind.
 */
#include "shell/clock.h"

#include <gtest/gtest.h>

#include "headless_fixture.h"
#include "shell/keyboard_input.h"
#include "shell/waits.h"

namespace fw {
namespace {

TEST(Clock, ShowsTheTimeOnlyWhileRunningAndPutsTheCursorBack) {
  HeadlessRun run("09:15:30");
  run.host.advance(3600);
  Program& program = run.program;
  program.screen.locate(9, 51);

  holdClock(program);
  delaySeconds(program, 1.0);
  EXPECT_EQ(run.text(3, 51, 8), "        ") << "held: nothing shown";

  // A tick noted while held is shown as soon as the clock runs again.
  startClock(program);
  EXPECT_EQ(run.text(3, 51, 8), "09:15:31");
  EXPECT_EQ(program.screen.cursorRow(), 9);
  EXPECT_EQ(program.screen.cursorColumn(), 51);

  delaySeconds(program, 2.0);
  EXPECT_EQ(run.text(3, 51, 8), "09:15:33");

  program.clockInMetronome = 1;
  // 1.0 + 2.0 + 0.5 s after the start is still second 33, now read at row 11, column 70.
  delaySeconds(program, 0.5);
  EXPECT_EQ(run.text(11, 70, 8), "09:15:33");

  holdClock(program);
  program.screen.clear();
  delaySeconds(program, 5.0);
  EXPECT_EQ(run.text(11, 70, 8), "        ");
}

TEST(Clock, IsOffUntilFirstHeldAndAnOffClockNotesNothing) {
  HeadlessRun run;
  run.host.advance(3600);
  Program& program = run.program;
  delaySeconds(program, 3.0);
  startClock(program);
  EXPECT_EQ(run.text(3, 51, 8), "        ") << "ticks while off are not noted";
  delaySeconds(program, 0.5);
  EXPECT_EQ(run.text(3, 51, 8), "12:00:03");
}

TEST(Clock, TheFirstStartAfterTheClockIsFirstHeldShowsTheTimeAtOnce) {
  HeadlessRun run;
  run.host.advance(3600);
  Program& program = run.program;
  holdClock(program);
  startClock(program);
  EXPECT_EQ(run.text(3, 51, 8), "12:00:00");
}

TEST(Clock, TicksAreServedWhileWaitingForAKey) {
  HeadlessRun run;
  run.host.advance(2.2);
  run.host.pressKeys({"x"});
  run.host.advance(3600);
  Program& program = run.program;
  holdClock(program);
  startClock(program);
  waitKey(program);
  EXPECT_EQ(program.lastKey, "x");
  EXPECT_EQ(run.text(3, 51, 8), "12:00:02");
  // Time stands where the key came: the wait ends with the key, not at the next tick.
  EXPECT_DOUBLE_EQ(run.host.now(), 2.2);
}

TEST(Delay, LoopsOfShortWaitsKeepToTheirGrid) {
  HeadlessRun run;
  run.host.advance(3600);
  Program& program = run.program;
  for (int i = 0; i < 100; ++i) delaySeconds(program, 0.03);
  EXPECT_NEAR(run.host.now(), 3.0, 1e-9);
  // A quarter note at 150 beats a minute lasts 0.4 s, more than the 0.05 s within which
  // delaySeconds continues from its last deadline. The next deadline is therefore 3.4 + 0.005;
  // counted from the old one it would be 3.005, already past, and time would stay at 3.4.
  sound(program, "t150 mlo1 c4");  // a long step between waits starts a fresh grid
  delaySeconds(program, 0.005);
  EXPECT_NEAR(run.host.now(), 3.405, 1e-9);
}

TEST(StartUp, DrawsOneRandomValueForEachHourOfTheStartTime) {
  const auto firstDraw = [](const char* time) {
    HeadlessRun run(time);
    run.run();  // start-up, then the main menu ends the empty script
    // Equal to drawAfter only if nothing else in start-up or the menu takes a random value.
    return run.program.random.next();
  };
  const auto drawAfter = [](int discarded) {
    Random random;
    for (int i = 0; i < discarded; ++i) random.next();
    return random.next();
  };
  EXPECT_EQ(firstDraw("00:59:59"), drawAfter(0));
  EXPECT_EQ(firstDraw("12:59:59"), drawAfter(12));
  EXPECT_EQ(firstDraw("13:05:00"), drawAfter(13));
  EXPECT_NE(firstDraw("13:05:00"), firstDraw("12:59:59"));
}

}  // namespace
}  // namespace fw
