#include "screen/pendulum.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "options/options_menu.h"
#include "options/tempo_names.h"
#include "platform/palette.h"
#include "screen/pendulum_motion.h"
#include "screen/title_picture.h"
#include "shell/clock.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/waits.h"

namespace fw {

namespace {

struct Panel {
  int x1, y1, x2, y2;
};

constexpr Panel kTitlePanel{200, 42, 440, 72};
constexpr Panel kMetronomePanel{485, 140, 627, 300};

constexpr double kTitleStepSeconds = 0.03;
// A tick goes on the sound timeline this far ahead of its beat: room for the device to take it in
// time even when drawing or the system is slow for a moment. So a beat due within this lead when
// "e" or "o" is read has already been placed and still sounds, as it would have a moment later.
constexpr double kTickLeadSeconds = 0.1;
// Silence before each tick, so that it is heard as a new one even when the tempo the player was
// last given makes it longer than the beat.
constexpr double kTickGapSeconds = 0.02;

enum class SwingEnd { exit, options };

int pixel(double coordinate) {
  return static_cast<int>(std::floor(coordinate + 0.5));
}

void drawBob(Program& program, double x, double radius, int colour) {
  program.screen.circle(x, pendulum::bobRow, radius, colour);
  program.screen.paint(pixel(x), pendulum::bobRow, colour);
}

// The widest bob, filled black: whatever size the old bob had, it is gone.
void eraseBob(Program& program, double x) {
  drawBob(program, x, pendulum::bobRadius, colour::black);
}

// Lines from (foot + first .. foot + last, foot row) up to the pivot.
void drawRod(Program& program, int foot, int first, int last, int colour) {
  for (int dx = first; dx <= last; ++dx)
    program.screen.line(foot + dx, pendulum::rodFootRow, pendulum::pivotX, pendulum::pivotY, colour);
}

void drawPivot(Program& program) {
  program.screen.circle(pendulum::pivotX, pendulum::pivotY, pendulum::pivotRadius, colour::cyan);
}

void drawPendulumAtRest(Program& program) {
  drawBob(program, pendulum::leftEndX, pendulum::bobRadius - 2, colour::lightBlue);
  program.screen.box(160, 335, 480, 360, colour::red);  // the track the bob moves in
  drawRod(program, rodFootX(pendulum::leftEndX), -1, 2, colour::cyan);
  drawPivot(program);
}

// One step of the swing from the bob at previousX to where the step puts it. At an end of the
// swing the metronome's bob flashes and the rod stays as it is; the next step wipes a rod wide
// enough to take it.
void drawSwingStep(Program& program, const PendulumStep& step, double previousX, bool flash) {
  eraseBob(program, previousX);
  const double radius = pendulum::bobRadius - step.shrink;
  if (flash) {
    drawBob(program, step.bobX, radius, colour::lightCyan);
    return;
  }
  drawBob(program, step.bobX, radius, colour::lightBlue);
  drawRod(program, rodFootX(previousX), -4, 4, colour::black);
  drawRod(program, rodFootX(step.bobX), -2, 2, colour::cyan);
  drawPivot(program);
}

void drawMetronomePanel(Program& program) {
  Screen& screen = program.screen;
  program.clockInMetronome = 1;
  startClock(program);
  screen.line(485, 240, 627, 240, colour::red);
  screen.printAt(kMetronomeTimeRow, kMetronomeLabelColumn, "Time: ");
  screen.printAt(12, 63, "Speed:");
  screen.locate(12, 69);
  screen.printNumber(program.settings.speed);
  screen.printAt(13, 63, "Tempo:");
  screen.locate(13, 70);
  tempoName(program);
  screen.printAt(14, 63, "Mute: ");
  screen.printAt(14, 70, program.settings.mute);
  screen.printAt(17, 63, " o --> Options");
  screen.printAt(18, 63, " e --> Exit");
}

// The title swings until any key.
void swingTitle(Program& program) {
  const double angleStep = pendulumAngleStep(false, program.settings.speed);
  const int steps = stepsPerCycle(angleStep);
  double theta = 0;
  double x = pendulum::leftEndX;
  for (;;) {
    for (int i = 0; i < steps; ++i) {
      delaySeconds(program, kTitleStepSeconds);
      const PendulumStep step = pendulumStep(i * angleStep, theta);
      drawSwingStep(program, step, x, false);
      printTitleLine(program, step.bobX);
      theta = step.theta;
      x = step.bobX;
      std::string key = pollKeyboard(program);
      if (!key.empty()) {
        program.lastKey = std::move(key);
        return;
      }
    }
  }
}

// The metronome keeps time by the sound device's clock: its ticks lie on an exact grid of beats
// from the first one, placed on the sound timeline a little ahead, and every step of the picture
// is shown at its own moment of the cycle on the same clock, so drawing time never adds up and the
// flash stays within half a step of its tick however long it runs.
SwingEnd swingMetronome(Program& program) {
  const int speed = program.settings.speed;
  const double angleStep = pendulumAngleStep(true, speed);
  const int steps = stepsPerCycle(angleStep);
  const double beat = beatSeconds(speed);
  const double cycle = 2 * beat;
  const bool ticking = program.settings.mute == "N";
  const std::string tick = "o5 ml" + program.metronomeNote + "16";
  // The first beat a moment ahead, and after any tick of the run before.
  const double firstBeat =
      std::max(soundClockSeconds(program) + kTickLeadSeconds, program.placedSoundEnd + kTickGapSeconds);
  const auto beatTime = [&](long long n) { return firstBeat + static_cast<double>(n) * beat; };
  long long nextTick = 0;
  // Where the host takes the steps ahead, they are drawn before their moments: the ticks are still
  // placed by the sound clock as it is, as far ahead as the host then holds sound, and the host is
  // woken to place each.
  const bool drawnAhead = program.host.showsPicturesAhead();

  double theta = 0;
  double x = pendulum::leftEndX;
  for (long long cycleNumber = 0;; ++cycleNumber) {
    const double cycleStart = firstBeat + static_cast<double>(cycleNumber) * cycle;
    for (int i = 0; i < steps; ++i) {
      const double angle = i * angleStep;
      const double shownAt = cycleStart + stepTimeInCycle(angle, angleStep, cycle);
      const double placedBy = drawnAhead ? std::min(shownAt, soundClockSeconds(program)) : shownAt;
      const double lead = kTickLeadSeconds + (drawnAhead ? program.host.soundHeldAheadSeconds() : 0.0);
      for (; ticking && beatTime(nextTick) <= placedBy + lead; ++nextTick) {
        soundAt(program, tick, beatTime(nextTick), beatTime(nextTick + 1) - kTickGapSeconds);
      }
      const double nextPlacing = ticking ? beatTime(nextTick) - lead : kNoDeadline;
      drawForSoundClock(program, shownAt,
                        program.host.monotonicSeconds() + (nextPlacing - soundClockSeconds(program)));
      const PendulumStep step = pendulumStep(angle, theta);
      drawSwingStep(program, step, x, step.tick);
      theta = step.theta;
      x = step.bobX;
      program.lastKey = pollKeyboard(program);
      if (program.lastKey == "e") return SwingEnd::exit;
      if (program.lastKey == "o") return SwingEnd::options;
    }
  }
}

}  // namespace

void runPendulum(Program& program) {
  for (;;) {
    const bool metronome = program.modeKey == playMode::metronome;
    const Panel panel = metronome ? kMetronomePanel : kTitlePanel;
    Screen& screen = program.screen;
    screen.clear();
    const SavedImage blankPanel = screen.save(panel.x1, panel.y1, panel.x2, panel.y2);

    drawTunnel(program, !metronome);
    drawGuitar(program);
    drawPendulumAtRest(program);
    if (!drawStrings(program, !metronome)) break;

    // The copy taken on the cleared screen wipes the frame lines that cross the panel.
    screen.put(panel.x1, panel.y1, blankPanel);
    screen.box(panel.x1, panel.y1, panel.x2, panel.y2, colour::red);
    if (!metronome) {
      screen.printAt(4, 28, "hit any key to continue...");
      swingTitle(program);
      break;
    }
    drawMetronomePanel(program);
    if (swingMetronome(program) == SwingEnd::exit) break;
    holdClock(program);
    optionsMenu(program);
  }
  holdClock(program);
  program.clockInMetronome = 0;
}

}  // namespace fw
