#pragma once

#include <array>
#include <string_view>

namespace fw {

// Music-macro note letters and note names by pitch class, 0 = C ... 11 = B.
constexpr std::array<std::string_view, 12> noteLetters{"c",  "c+", "d",  "d+", "e",  "f",
                                                       "f+", "g",  "g+", "a",  "a+", "b"};
constexpr std::array<std::string_view, 12> noteNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                     "F#", "G",  "G#", "A",  "A#", "B"};

// Neck geometry: the pixel row where a note at each fret (0 = open, above the nut) is marked.
constexpr std::array<int, 13> fretY{40, 70, 105, 140, 175, 210, 240, 275, 305, 335, 363, 390, 415};
// The one horizontal shift of the whole neck picture.
constexpr int neckOffsetX = -280;
// Pixel column of string 1 (low E) .. 6 (high E).
constexpr int stringX(int string) {
  return neckOffsetX + 400 + 15 * (string - 1);
}

// Where the name of the note being played is printed.
constexpr int noteNameRow = 9;
constexpr int noteNameColumn = 51;

}  // namespace fw
