#include "screen/pendulum.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "options/options_menu.h"
#include "options/tempo_names.h"
#include "platform/palette.h"
#include "platform/sound_timeline.h"
#include "screen/pendulum_motion.h"
#include "screen/title_picture.h"
#include "shell/beat_grid.h"
#include "shell/clock.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/setting_ranges.h"
#include "shell/tap_tempo.h"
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
// Closer than this counts as there: a tenth of a sample.
constexpr double kSoundClockReachedSeconds = 2e-6;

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

// The panel's lines for the metronome's own settings, shown only when one is set, so that the panel
// of a plain beat is as it has always been: the meter and the subdivision on the row above the
// panel's line, the gap trainer on the row above the time.
void printMetronomeExtras(Program& program) {
  const MetronomeSettings& settings = program.settings.metronome;
  std::string ticked(meterOf(settings).name);
  const std::string_view subdivision = subdivisionOf(settings).name;
  if (!subdivision.empty()) ticked += (ticked.empty() ? "" : " ") + std::string(subdivision);
  if (!ticked.empty()) program.screen.printAt(15, kMetronomeLabelColumn, ticked);
  if (settings.gapBarsOn > 0 && settings.gapBarsOff > 0) {
    program.screen.printAt(
        10, kMetronomeLabelColumn,
        "Gap:   " + std::to_string(settings.gapBarsOn) + "+" + std::to_string(settings.gapBarsOff));
  }
}

void printSpeedAndTempo(Program& program) {
  program.screen.locate(12, 69);
  program.screen.printNumber(program.settings.speed);
  program.screen.locate(13, 70);
  tempoName(program);
}

// The taps of a series so far, in the tempo name's place until the series ends.
void printTaps(Program& program, int taps) {
  std::string text = "Tap " + std::to_string(taps);
  text.resize(8, ' ');
  program.screen.printAt(13, 70, text);
}

// Waits for the sound clock as drawForSoundClock does where the host draws no pictures ahead, but
// notes when a key came meanwhile: a tap is timed by when it was typed, not by the next step.
void waitNotingKey(Program& program, double soundSeconds, double& keyAt) {
  Host& host = program.host;
  for (;;) {
    serveClock(program);
    const double ahead = soundSeconds - host.soundSeconds();
    if (ahead <= kSoundClockReachedSeconds) return;
    const double deadline = std::min(host.monotonicSeconds() + ahead, nextClockDeadline(program));
    if (keyAt >= 0) {
      host.sleepUntil(deadline);
      continue;
    }
    host.waitForKey(deadline);
    if (host.monotonicSeconds() < deadline) keyAt = host.monotonicSeconds();
  }
}

// The swing at one speed: where its cycles lie on the sound clock and the step it starts from.
struct SwingPace {
  int speed = 0;
  double angleStep = 0;
  int steps = 0;
  double cycle = 0;
  double cycleStart = 0;    // cycle 0's start, the bob at the left end
  long long startBeat = 0;  // the beat that falls there (one before its first, where that is right)
  int firstStep = 0;
  int rightEndStep = 0;  // the first step past the right end, where it ticks
};

SwingPace swingPace(int speed, double beatAt, long long beat, bool fromStart) {
  SwingPace pace;
  pace.speed = speed;
  pace.angleStep = pendulumAngleStep(true, speed);
  pace.steps = stepsPerCycle(pace.angleStep);
  pace.cycle = 2 * beatSeconds(speed);
  pace.rightEndStep = pace.steps - 1;
  for (int i = 1; i < pace.steps; ++i) {
    if (std::sin(pendulumTheta(i * pace.angleStep)) <= 0) {
      pace.rightEndStep = i;
      break;
    }
  }
  // An even beat falls where the bob is at the left end, an odd one at the right.
  const bool atRight = beat % 2 != 0;
  pace.cycleStart = beatAt - (atRight ? beatSeconds(speed) : 0.0);
  pace.startBeat = beat - (atRight ? 1 : 0);
  pace.firstStep = fromStart ? 0 : atRight ? pace.rightEndStep : 1;
  return pace;
}

// Where in a pace the swing ticks for a beat: the cycle and the step.
struct SwingPlace {
  long long cycle;
  int step;
  auto operator<=>(const SwingPlace&) const = default;
};

SwingPlace tickPlace(const SwingPace& pace, long long beat) {
  const long long m = beat - pace.startBeat;
  return m % 2 == 0 ? SwingPlace{m / 2, 1} : SwingPlace{(m - 1) / 2, pace.rightEndStep};
}

// The metronome keeps time by the sound device's clock: its ticks lie on an exact grid of frames
// from the first one (shell/beat_grid.h), placed on the sound timeline a little ahead, and every
// step of the picture is shown at its own moment of the cycle on the same clock, so drawing time
// never adds up and the flash stays within half a step of its tick however long it runs. "+", "-"
// and taps change the speed from the next beat not yet placed nor flashed: the grid starts afresh
// there, and the swing takes the new pace at that end of it.
SwingEnd swingMetronome(Program& program) {
  const MetronomeSettings& extras = program.settings.metronome;
  const bool ticking = program.settings.mute == "N";
  const std::string& note = program.metronomeNote;
  // The first beat a moment ahead, and after any tick of the run before.
  const double firstBeat =
      std::max(soundClockSeconds(program) + kTickLeadSeconds, program.placedSoundEnd + kTickGapSeconds);
  BeatGrid grid(std::llround(firstBeat * kSampleRateHz), beatFramesAt(program.settings.speed, kSampleRateHz),
                subdivisionOf(extras).ticksPerBeat);
  std::vector<int> gridSpeeds{program.settings.speed};
  const auto tickTime = [&](long long k) { return static_cast<double>(grid.tickFrame(k)) / kSampleRateHz; };
  const int perBeat = grid.ticksPerBeat();
  long long nextTick = 0;
  long long nextFlashBeat = 0;
  // Where the host takes the steps ahead, they are drawn before their moments: the ticks are still
  // placed by the sound clock as it is, as far ahead as the host then holds sound, and the host is
  // woken to place each.
  const bool drawnAhead = program.host.showsPicturesAhead();
  TapTempo taps;
  bool tapsShown = false;

  std::size_t paceGrid = 0;
  SwingPace pace = swingPace(program.settings.speed, tickTime(0), 0, true);
  long long cycleNumber = 0;
  int i = pace.firstStep;
  double theta = 0;
  double x = pendulum::leftEndX;

  // The speed from the next beat that is neither placed nor flashed.
  const auto changeSpeed = [&](int speed) {
    program.settings.speed = speed;
    const bool lastPaceRunning = paceGrid + 1 == grid.grids();
    const long long beat = std::max({(nextTick + perBeat - 1) / perBeat, nextFlashBeat,
                                     grid.gridFirstBeat(grid.grids() - 1) + (lastPaceRunning ? 1 : 0)});
    const std::size_t before = grid.grids();
    grid.changeAt(beat, beatFramesAt(speed, kSampleRateHz));
    if (grid.grids() > before) {
      gridSpeeds.push_back(speed);
    } else {
      gridSpeeds.back() = speed;
    }
    printSpeedAndTempo(program);
    if (tapsShown) printTaps(program, taps.taps());
  };

  for (;;) {
    // The next pace takes over at the end of the swing where its first beat falls.
    if (paceGrid + 1 < grid.grids()) {
      const long long changeBeat = grid.gridFirstBeat(paceGrid + 1);
      if (SwingPlace{cycleNumber, i} >= tickPlace(pace, changeBeat)) {
        ++paceGrid;
        pace = swingPace(gridSpeeds[paceGrid], tickTime(changeBeat * perBeat), changeBeat, false);
        cycleNumber = 0;
        i = pace.firstStep;
        continue;
      }
    }
    const double angle = i * pace.angleStep;
    const double cycleStart = pace.cycleStart + static_cast<double>(cycleNumber) * pace.cycle;
    const double shownAt = cycleStart + stepTimeInCycle(angle, pace.angleStep, pace.cycle);
    const double placedBy = drawnAhead ? std::min(shownAt, soundClockSeconds(program)) : shownAt;
    const double lead = kTickLeadSeconds + (drawnAhead ? program.host.soundHeldAheadSeconds() : 0.0);
    for (; tickTime(nextTick) <= placedBy + lead; ++nextTick) {
      if (!ticking || tickInGap(nextTick, extras)) continue;
      soundAt(program, tickMacro(tickKind(nextTick, extras), note), tickTime(nextTick),
              tickTime(nextTick + 1) - kTickGapSeconds);
    }
    const double nextPlacing = ticking ? tickTime(nextTick) - lead : kNoDeadline;
    double keyAt = -1;
    if (!drawnAhead) waitNotingKey(program, shownAt, keyAt);
    drawForSoundClock(program, shownAt,
                      program.host.monotonicSeconds() + (nextPlacing - soundClockSeconds(program)));
    const PendulumStep step = pendulumStep(angle, theta);
    drawSwingStep(program, step, x, step.tick);
    if (step.tick) ++nextFlashBeat;
    theta = step.theta;
    x = step.bobX;
    program.lastKey = pollKeyboard(program);
    if (program.lastKey == "e") return SwingEnd::exit;
    if (program.lastKey == "o") return SwingEnd::options;
    const double now = program.host.monotonicSeconds();
    if (program.lastKey == "+" || program.lastKey == "-") {
      const int speed = kSpeedRange.clamp(program.settings.speed + (program.lastKey == "+" ? 1 : -1));
      if (speed != program.settings.speed) changeSpeed(speed);
    } else if (program.lastKey == "t") {
      const std::optional<int> found = taps.tap(keyAt >= 0 ? keyAt : now);
      tapsShown = true;
      printTaps(program, taps.taps());
      if (found && *found != program.settings.speed) changeSpeed(*found);
    } else if (tapsShown && !taps.tapping(now)) {
      tapsShown = false;
      printSpeedAndTempo(program);
    }
    if (++i == pace.steps) {
      i = 0;
      ++cycleNumber;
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
    printMetronomeExtras(program);
    if (swingMetronome(program) == SwingEnd::exit) break;
    holdClock(program);
    optionsMenu(program);
  }
  holdClock(program);
  program.clockInMetronome = 0;
}

}  // namespace fw
