#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/setting_ranges.h"

namespace fw {

// The practice tools beside the nine settings: each is off until the user turns it on, so play
// sounds and looks as it always has while they are off.

// A setting that is on or off, as the setup file spells it.
inline constexpr std::string_view kSettingOn = "Y";
inline constexpr std::string_view kSettingOff = "N";

// The speed trainer: continuous play runs its passes from the start speed, each pass the step
// faster (or slower, where the target lies below the start), up to the target, where it holds.
struct SpeedTrainer {
  bool on = false;
  int startSpeed = 100;
  int step = 5;
  int targetSpeed = 150;

  bool operator==(const SpeedTrainer&) const = default;
};

inline constexpr SettingRange kTrainerStepRange{1, 50};
// The count-in: no ticks, or up to a bar of four, the one the menu turns on.
inline constexpr SettingRange kCountInBeatsRange{0, 4};

// A stretch of a song's bars that continuous play goes round, bars counted from 1 by the song's
// separators; firstBar 0 plays the whole song. It belongs to the song it was chosen for: the bars
// of one song are no section of another.
struct LoopSection {
  int firstBar = 0;
  int lastBar = 0;
  int songNumber = 0;

  bool onFor(int song) const { return firstBar > 0 && song == songNumber; }
  bool operator==(const LoopSection&) const = default;
};

// The trainer as the setup file keeps it, one text: on or off ("Y"/"N"), the start speed, the step
// and the target, apart by blanks: "Y 90 5 140". Nothing when the text is no trainer: a number out
// of its range, a fraction, a word missing or one too many.
std::optional<SpeedTrainer> speedTrainerFromText(std::string_view text);
std::string speedTrainerText(const SpeedTrainer& trainer);

}  // namespace fw
