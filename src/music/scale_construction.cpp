#include "music/scale_construction.h"

#include <cmath>
#include <string>

#include "music/note_table.h"
#include "platform/pitch.h"
#include "shell/fatal_stop.h"
#include "shell/instruments.h"
#include "shell/program.h"
#include "shell/scale_styles.h"
#include "shell/setting_ranges.h"

namespace fw {

namespace {

constexpr int kOctave = pitch::kOctave;

}  // namespace

std::optional<ScaleSteps> findScaleSteps(std::string_view style) {
  const ScaleStyle* found = findScaleStyle(style);
  if (found == nullptr) return std::nullopt;
  return found->steps;
}

ScaleSteps buildScaleSteps(Program& program) {
  const std::optional<ScaleSteps> steps = findScaleSteps(program.settings.style);
  if (!steps) {
    // Only a setup file can bring an unknown name; there is nothing sensible to play.
    const std::string line = "I don't know this style" + program.settings.style;
    fatalStop(program, {line});
  }
  return *steps;
}

ScaleRun scaleRange(Settings& settings, const ScaleSteps& steps) {
  const int capo = kCapoRange.clamp(settings.capo);
  const Instrument instrument = instrumentOf(settings);
  // The lowest note fretted at the capo, and the highest the neck reaches.
  const int lowest = instrument.lowestNote() + capo;
  const int highest = instrument.highestNote();
  if (steps.randomNotes) {
    settings.direction = 0;
    settings.directionLabel = "Low->High";
    return {lowest, highest};
  }
  ScaleRun run;
  // The tonic is the lowest note of the key's name that sounds at or above the capo.
  run.tonic = pitch::noteNumber(kKeyshiftRange.clamp(settings.keyshift), 3);
  while (run.tonic >= lowest + kOctave) run.tonic -= kOctave;
  while (run.tonic < lowest) run.tonic += kOctave;
  run.topNote = run.tonic + kOctave * kOctavesRange.clamp(settings.octaves);
  while (run.topNote > highest) run.topNote -= kOctave;
  return run;
}

ScalePass nextPass(const ScaleSteps& steps, const ScaleRun& run, const Settings& settings, Random& random) {
  ScalePass ascending;
  const int octaves = kOctavesRange.clamp(settings.octaves);
  for (int octave = 1; octave <= octaves + 1; ++octave) {
    bool complete = false;
    for (int s = 1; s <= steps.count; ++s) {
      // The run closes on the tonic of the octave above the last one.
      if (octave == octaves + 1 && s == 2) {
        complete = true;
        break;
      }
      int candidate = 0;
      if (steps.randomNotes) {
        const int span = run.topNote - run.tonic + 1;
        candidate = run.tonic + static_cast<int>(std::floor(span * random.next()));
      } else {
        candidate = run.tonic + (steps.steps[s - 1] - 1) + kOctave * (octave - 1);
      }
      if (candidate > run.topNote) {
        complete = true;
        break;
      }
      ascending.push_back(candidate);
    }
    if (complete) break;
  }

  switch (settings.direction) {
    case 1:
      return ScalePass(ascending.rbegin(), ascending.rend());
    case 2: {
      // Back down without the top note again, leaving the bottom note to start the next pass.
      ScalePass pass = ascending;
      const int top = static_cast<int>(ascending.size()) - 1;
      for (int i = top - 1; i >= 1; --i) pass.push_back(ascending[static_cast<std::size_t>(i)]);
      return pass;
    }
    default:
      return ascending;
  }
}

}  // namespace fw
