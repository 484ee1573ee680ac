#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace fw {

// The values each practice setting may take. The menus produce only these; a setup file's value is
// taken only if it is one of them, so nothing read from a file can reach a table with a value it
// has no entry for.
namespace settingValues {

constexpr int kMinSpeed = 40;
constexpr int kMaxSpeed = 240;
constexpr int kMinOctaves = 1;
constexpr int kMaxOctaves = 3;
constexpr int kMaxDirection = 2;  // 0 low to high, 1 high to low, 2 both
constexpr int kMaxKeyshift = 11;
constexpr int kMaxCapo = 8;
constexpr int kMaxSongNumber = 9;
constexpr std::string_view kMuteOn = "Y";
constexpr std::string_view kMuteOff = "N";

// The scale styles, by the names the style setting keeps.
constexpr std::array<std::string_view, 12> kStyleNames{"Ionian",     "Dorian",  "Phrygian", "Lydian",
                                                       "Mixolydian", "Aeolian", "Locrian",  "PenMajor",
                                                       "PenMinor",   "Blues",   "All",      "Random"};

constexpr bool isStyleName(std::string_view name) {
  return std::find(kStyleNames.begin(), kStyleNames.end(), name) != kStyleNames.end();
}

}  // namespace settingValues

}  // namespace fw
