#pragma once

#include <array>
#include <string_view>

#include "platform/pitch.h"

namespace fw {

// Music-macro note letters and note names by pitch class, 0 = C ... 11 = B: the pitch module's.
inline constexpr const std::array<std::string_view, 12>& noteLetters = pitch::kMacroLetters;
inline constexpr const std::array<std::string_view, 12>& noteNames = pitch::kNames;

// Neck geometry: the pixel row where a note at each fret (0 = open, above the nut) is marked.
// Frets 13 and 14 are reached only with a capo on a tuning with strings a fifth apart (open C's
// two lowest), where a note under the capo moves to the lower string.
constexpr std::array<int, 15> fretY{40, 70, 105, 140, 175, 210, 240, 275, 305, 335, 363, 390, 415, 441, 466};
// The one horizontal shift of the whole neck picture.
constexpr int neckOffsetX = -280;
// Pixel column of string 1 (low E) .. 6 (high E).
constexpr int stringX(int string) {
  return neckOffsetX + 400 + 15 * (string - 1);
}
// A left-handed neck is the right-handed one mirrored about the middle of its fretboard: a column
// x is drawn at kMirrorSum - x.
constexpr int kMirrorSum = stringX(1) + stringX(6) - 4;
// The column of string 1 (the lowest) .. stringCount: six strings lie as they always have, more
// are spread over the same width, and a left-handed neck has them the other way round.
constexpr int stringX(int string, int stringCount, bool leftHanded) {
  const int span = stringX(6) - stringX(1);
  const int gaps = stringCount - 1;
  const int x = stringX(1) + (span * (string - 1) + gaps / 2) / gaps;
  return leftHanded ? kMirrorSum - x : x;
}

}  // namespace fw
