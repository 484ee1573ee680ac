#pragma once

#include <array>
#include <string_view>

namespace fw {

constexpr int kLowestNote = 1;
constexpr int kHighestNote = 37;

// One playable pitch: note n sounds n - 1 semitones above the open low E string.
struct NoteEntry {
  std::string_view name;      // as printed beside the staff, "F#"
  std::string_view noteText;  // music-macro octave and letter, "o0 f+"
  int staffY;                 // pixel row of the note head (the staff shows every note an octave up)
  bool sharp;
  int homeString;  // 1 (low E) .. 6 (high E), where the note sits without a capo
  int homeFret;
  std::array<int, 3> ledgerLines;  // rows to draw, from the staff outwards; ledgerCount of them
  int ledgerCount;
};

using NoteTable = std::array<NoteEntry, kHighestNote>;

// Every note of the guitar's range from the open low E to the twelfth fret of the high E.
constexpr NoteTable noteTable{{
    {"E", "o0 e", 390, false, 1, 0, {340, 360, 380}, 3},
    {"F", "o0 f", 380, false, 1, 1, {340, 360, 380}, 3},
    {"F#", "o0 f+", 380, true, 1, 2, {340, 360, 380}, 3},
    {"G", "o0 g", 370, false, 1, 3, {340, 360}, 2},
    {"G#", "o0 g+", 370, true, 1, 4, {340, 360}, 2},
    {"A", "o0 a", 360, false, 2, 0, {340, 360}, 2},
    {"A#", "o0 a+", 360, true, 2, 1, {340, 360}, 2},
    {"B", "o0 b", 350, false, 2, 2, {340}, 1},
    {"C", "o1 c", 340, false, 2, 3, {340}, 1},
    {"C#", "o1 c+", 340, true, 2, 4, {340}, 1},
    {"D", "o1 d", 330, false, 3, 0, {}, 0},
    {"D#", "o1 d+", 330, true, 3, 1, {}, 0},
    {"E", "o1 e", 320, false, 3, 2, {}, 0},
    {"F", "o1 f", 310, false, 3, 3, {}, 0},
    {"F#", "o1 f+", 310, true, 3, 4, {}, 0},
    {"G", "o1 g", 300, false, 4, 0, {}, 0},
    {"G#", "o1 g+", 300, true, 4, 1, {}, 0},
    {"A", "o1 a", 290, false, 4, 2, {}, 0},
    {"A#", "o1 a+", 290, true, 4, 3, {}, 0},
    {"B", "o1 b", 280, false, 5, 0, {}, 0},
    {"C", "o2 c", 270, false, 5, 1, {}, 0},
    {"C#", "o2 c+", 270, true, 5, 2, {}, 0},
    {"D", "o2 d", 260, false, 5, 3, {}, 0},
    {"D#", "o2 d+", 260, true, 5, 4, {}, 0},
    {"E", "o2 e", 250, false, 6, 0, {}, 0},
    {"F", "o2 f", 240, false, 6, 1, {}, 0},
    {"F#", "o2 f+", 240, true, 6, 2, {}, 0},
    {"G", "o2 g", 230, false, 6, 3, {}, 0},
    {"G#", "o2 g+", 230, true, 6, 4, {}, 0},
    {"A", "o2 a", 220, false, 6, 5, {220}, 1},
    {"A#", "o2 a+", 220, true, 6, 6, {220}, 1},
    {"B", "o2 b", 210, false, 6, 7, {220}, 1},
    {"C", "o3 c", 200, false, 6, 8, {220, 200}, 2},
    {"C#", "o3 c+", 200, true, 6, 9, {220, 200}, 2},
    {"D", "o3 d", 190, false, 6, 10, {220, 200}, 2},
    {"D#", "o3 d+", 190, true, 6, 11, {220, 200}, 2},
    {"E", "o3 e", 180, false, 6, 12, {220, 200, 180}, 3},
}};

constexpr bool isNoteNumber(int n) {
  return n >= kLowestNote && n <= kHighestNote;
}

// The entry of note n, 1..37.
constexpr const NoteEntry& noteEntry(int n) {
  return noteTable[static_cast<std::size_t>(n - kLowestNote)];
}

}  // namespace fw
