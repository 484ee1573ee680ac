/*
 * Checks the arithmetic behind a swinging pendulum without drawing anything. An angle running from
 * 0 up to 3600 makes one cycle, from the left end to the right and back. Each step turns its angle
 * into a position and a size, and finds a tick by comparing itself with the theta of the step
 * before, so steps must be taken in order.
 */
#include "screen/pendulum_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "screen/title_picture.h"

namespace fw {
namespace {

// Theta uses 3.14, so 1800 stays just short of the real pi and belongs to the first half, while
// 1801 gives 3.1417 and ticks. At speed 150 a step is about 65.2: step 27 is at 1761, and step 28,
// at 1826, is the first past pi.
TEST(PendulumMotion, EachStepFromItsAngleAndTheOneBefore) {
  const double step150 = 150 / 2.3;
  struct Case {
    const char* name;
    double angle;
    double previousAngle;
    double bobX;
    double shrink;
    bool tick;
    int rodFoot;
  } cases[] = {
      {"at rest at the left end: no tick at A = 0", 0, 0, 172, 1.85, false, 215},
      {"the step after A = 0 is the left end's tick", step150, 0, 172.957, 1.838, true, 216},
      {"and the one after it is not", 2 * step150, step150, 175.815, 1.802, false, 218},
      {"the middle, full size", 900, 870, 319.882, 0.001, false, 320},
      {"just short of pi: still the first half", 1800, 1770, 468.000, 1.850, false, 425},
      {"the first step past pi is the right end's tick", 28 * step150, 27 * step150, 467.857, 1.848, true,
       425},
      {"a step that only just passes pi", 1801, 1800, 468.000, 1.850, true, 425},
      {"the last step of a cycle, just short of a turn", 3590, 3560, 172.031, 1.850, false, 215},
      {"a new cycle's A = 0 after the second half: no tick", 0, 3590, 172, 1.85, false, 215},
  };
  for (const Case& c : cases) {
    const PendulumStep step = pendulumStep(c.angle, pendulumTheta(c.previousAngle));
    EXPECT_DOUBLE_EQ(step.theta, c.angle * 3.14 / 1800) << c.name;
    EXPECT_NEAR(step.bobX, c.bobX, 1e-3) << c.name;
    EXPECT_NEAR(step.shrink, c.shrink, 1e-3) << c.name;
    EXPECT_EQ(step.tick, c.tick) << c.name;
    EXPECT_EQ(rodFootX(step.bobX), c.rodFoot) << c.name;
  }
}

// With the metronome the step is speed / 2.3; without it, 30 at both speeds tried. The count
// rounds up: 3600 / 65.2174 is 55.2, so 56 steps. Speed 40 gives exactly 207, since one more step
// would already be the next cycle's 0.
TEST(PendulumMotion, AngleStepAndStepsPerCycle) {
  struct Case {
    bool metronome;
    int speed;
    double angleStep;
    int steps;
  } cases[] = {
      {false, 150, 30, 120},    {false, 40, 30, 120},     {true, 40, 17.3913, 207},
      {true, 150, 65.2174, 56}, {true, 240, 104.348, 35},
  };
  for (const Case& c : cases) {
    const double angleStep = pendulumAngleStep(c.metronome, c.speed);
    EXPECT_NEAR(angleStep, c.angleStep, 1e-3) << c.speed;
    EXPECT_EQ(stepsPerCycle(angleStep), c.steps) << c.speed;
  }
}

// Every speed the options allow: a cycle lasts two beats, its steps come in order within it, and
// each end of the swing flashes once, within half a step of its beat.
TEST(PendulumMotion, TheFlashesFollowTheirBeatsWithinOneStepAtEverySpeed) {
  for (int speed = 40; speed <= 240; ++speed) {
    SCOPED_TRACE(speed);
    const double angleStep = pendulumAngleStep(true, speed);
    const double cycle = 2 * beatSeconds(speed);
    // One step's share of a full turn, in seconds: at speed 150 the cycle is 0.8 s and a step
    // about 0.0145 s.
    const double stepSeconds = angleStep * 3.14 / 1800 / (2 * std::numbers::pi) * cycle;
    EXPECT_DOUBLE_EQ(beatSeconds(speed), 60.0 / speed);
    // Carried from cycle to cycle, so the jump from the end of a turn back to 0 is tested too.
    double previousTheta = 0;
    for (int cycleNumber = 0; cycleNumber < 3; ++cycleNumber) {
      std::vector<double> flashes;
      // The first step may come before its beat, so the order check starts a whole step below 0.
      double previousOffset = -stepSeconds;
      for (int i = 0; i < stepsPerCycle(angleStep); ++i) {
        const double offset = stepTimeInCycle(i * angleStep, angleStep, cycle);
        EXPECT_GT(offset, previousOffset);
        EXPECT_LT(offset, cycle - stepSeconds / 2);
        previousOffset = offset;
        const PendulumStep step = pendulumStep(i * angleStep, previousTheta);
        if (step.tick) flashes.push_back(offset);
        previousTheta = step.theta;
      }
      ASSERT_EQ(flashes.size(), 2u);
      // The 1e-12 absorbs rounding when a flash is exactly half a step off.
      EXPECT_LE(std::fabs(flashes[0]), stepSeconds / 2 + 1e-12);
      EXPECT_LE(std::fabs(flashes[1] - cycle / 2), stepSeconds / 2 + 1e-12);
    }
  }
}

// The edges are 16 pixels apart, the first at 267 and the ninth at 395, and the bob must be
// strictly past one: at 331 four characters show, at 331.01 five. Beyond the ninth the count stays
// at 9.
TEST(TitleLine, ACharacterShowsOnceTheBobIsPastItsCell) {
  struct Case {
    double bobX;
    int uncovered;
  } cases[] = {
      {172, 0}, {267, 0},    {267.01, 1}, {283, 1},    {283.5, 2}, {320, 4},
      {331, 4}, {331.01, 5}, {395, 8},    {395.01, 9}, {468, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(titleCharactersUncovered(c.bobX), c.uncovered) << c.bobX;
}

}  // namespace
}  // namespace fw
