#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "shell/scale_styles.h"

namespace fw {

struct Program;
struct Settings;
class Random;

// The first note of a run and the highest it may reach.
struct ScaleRun {
  int tonic = 0;
  int topNote = 0;
};

// The note numbers of one pass, in playing order.
using ScalePass = std::vector<int>;

// The steps of a style name as the style setting holds it; nothing for a name that is no style.
std::optional<ScaleSteps> findScaleSteps(std::string_view style);
// The steps of program.settings.style; a name that is no style ends the program.
ScaleSteps buildScaleSteps(Program& program);

// The run for the instrument, keyshift, capo and octave count: the lowest note fretted at or above
// the capo with the key's name, up as many of the octaves as the neck reaches (on the standard
// guitar: from capo + 1, up to note 37). "Random" spans the whole neck above the capo and turns
// the direction setting to low-to-high for good; its run's notes are drawn from that span.
ScaleRun scaleRange(Settings& settings, const ScaleSteps& steps);

// One pass of the run in the direction setting: up, down, or up and back down without repeating
// either end. "Random" draws fresh notes from the generator at every pass.
ScalePass nextPass(const ScaleSteps& steps, const ScaleRun& run, const Settings& settings, Random& random);

}  // namespace fw
