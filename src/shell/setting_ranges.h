#pragma once

#include <algorithm>
#include <string_view>

#include "shell/scale_styles.h"

namespace fw {

// The range a whole-number setting keeps. The menus never leave it, and the setup file's reader
// refuses what lies outside it; a value that still arrives out of range (from a file written
// elsewhere, from a test) is brought to the nearest end where it is used, so a table is never
// indexed with it and no player is left with nothing to play.
struct SettingRange {
  int lowest;
  int highest;

  constexpr int clamp(int value) const { return std::clamp(value, lowest, highest); }
  constexpr bool contains(int value) const { return value >= lowest && value <= highest; }
};

inline constexpr SettingRange kSpeedRange{40, 240};
inline constexpr SettingRange kOctavesRange{1, 3};
inline constexpr SettingRange kDirectionRange{0, 2};
inline constexpr SettingRange kKeyshiftRange{0, 11};
inline constexpr SettingRange kCapoRange{0, 8};
inline constexpr SettingRange kSongNumberRange{0, 9};
// The reference A4 in hertz, about a third of a semitone either side of the standard 440.
inline constexpr SettingRange kReferenceA4Range{430, 450};

// The two values of the mute setting.
inline constexpr std::string_view kMuteOn = "Y";
inline constexpr std::string_view kMuteOff = "N";

// The style setting takes the name of a style of the table, spelt as it is there.
constexpr bool isStyleName(std::string_view name) {
  return findScaleStyle(name) != nullptr;
}

}  // namespace fw
