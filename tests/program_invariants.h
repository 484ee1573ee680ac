#pragma once

// What must hold of the program between any two of its steps, whatever keys came before: used by
// the monkey run and the whole-program fuzz target.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "platform/palette.h"
#include "shell/instruments.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/tables.h"

namespace fw {

// How many fretboard markers the screen shows: a white dot with a blue rim at a string and fret
// of the settings' instrument.
inline int markersShown(const Program& program) {
  const Screen& screen = program.screen;
  const Instrument instrument = instrumentOf(program.settings);
  int found = 0;
  for (int string = 1; string <= instrument.stringCount; ++string) {
    for (const int y : fretY) {
      const int x = instrument.stringColumn(string);
      if (screen.point(x, y) == colour::white && screen.point(x - 5, y) == colour::blue &&
          screen.point(x + 5, y) == colour::blue && screen.point(x, y - 5) == colour::blue)
        ++found;
    }
  }
  return found;
}

// What the screen on show tells about the program behind it, for the checks that hold only there.
// Each is false where nothing is known, so a caller that does not know the screen checks only what
// holds everywhere.
struct ScreenFacts {
  bool neckShown = false;     // the fretboard is on the screen: its marker is shown once or not at all
  bool clockHeld = false;     // a menu, dialog or message, the tuner or the title: no time is shown
  bool noMetronome = false;   // nothing a metronome run opened: clockInMetronome is 0
  bool metronomeRun = false;  // the running metronome: its clock runs, at the panel's place
  bool tuner = false;         // the tuner, which takes the capo off while it runs
};

// The first thing that does not hold, or "" when everything does. The marker is only checked where
// the neck is on the screen; elsewhere its position is left over from the last one.
inline std::string brokenInvariant(const Program& program, const ScreenFacts& shown) {
  const Settings& s = program.settings;
  const auto within = [](int value, int lowest, int highest) { return value >= lowest && value <= highest; };
  if (!within(s.speed, 40, 240)) return "speed " + std::to_string(s.speed);
  if (!within(s.octaves, 1, 3)) return "octaves " + std::to_string(s.octaves);
  if (!within(s.direction, 0, 2)) return "direction " + std::to_string(s.direction);
  if (!within(s.keyshift, 0, 11)) return "keyshift " + std::to_string(s.keyshift);
  if (!within(s.capo, 0, 8)) return "capo " + std::to_string(s.capo);
  if (s.mute != "Y" && s.mute != "N") return "mute \"" + s.mute + "\"";
  if (!within(s.songNumber, 0, 9)) return "songNumber " + std::to_string(s.songNumber);
  if (!isStyleName(s.style)) return "style \"" + s.style + "\"";
  if (std::find(noteLetters.begin(), noteLetters.end(), program.metronomeNote) == noteLetters.end())
    return "metronomeNote \"" + program.metronomeNote + "\"";
  // Every file operation clears the flag of its own failures before it returns.
  if (program.ioErrorFlag != 0) return "ioErrorFlag " + std::to_string(program.ioErrorFlag);
  if ((program.markerX == -1) != (program.markerY == -1)) return "only one of markerX and markerY is -1";
  if (shown.neckShown) {
    const int markers = markersShown(program);
    if (markers != (program.markerX == -1 ? 0 : 1))
      return std::to_string(markers) + " markers shown with markerX " + std::to_string(program.markerX);
  }
  if (shown.clockHeld && program.clock.state == ClockState::running)
    return "the clock runs where no time is shown";
  if (shown.noMetronome && program.clockInMetronome != 0)
    return "clockInMetronome " + std::to_string(program.clockInMetronome) + " outside the metronome";
  if (shown.metronomeRun && (program.clock.state != ClockState::running || program.clockInMetronome != 1))
    return "the metronome's clock is not running at its panel";
  if (shown.tuner && s.capo != 0) return "capo " + std::to_string(s.capo) + " in the tuner";
  return "";
}

}  // namespace fw
