#pragma once

#include <array>
#include <string>
#include <string_view>

namespace fw {

// Note numbers count semitones from the standard low E, note 1 (E2), as the song file's codes
// always have; the notes of the lower tunings (drop D's D2, drop C's C2, the seven-string's B1)
// number 0 down to -4, and note 38 is the high string tuned a half step up at its twelfth fret.
constexpr int kLowestNote = -4;
constexpr int kHighestNote = 38;

// One playable pitch: note n sounds n - 1 semitones above the open low E string.
struct NoteEntry {
  std::string_view name;      // as printed beside the staff, "F#"
  std::string_view noteText;  // music-macro octave and letter, "o0 f+"; B1, below the macro's
                              // lowest octave, is its C flat
  int staffY;                 // pixel row of the note head (the staff shows every note an octave up)
  bool sharp;
  std::array<int, 5> ledgerLines;  // rows to draw, from the staff outwards; ledgerCount of them
  int ledgerCount;
};

using NoteTable = std::array<NoteEntry, kHighestNote - kLowestNote + 1>;

// Every note of the instruments' ranges, from the seven-string's open B to the twelfth fret of a
// high E tuned up a half step.
constexpr NoteTable noteTable{{
    {"B", "o0 c-", 420, false, {340, 360, 380, 400, 420}, 5},
    {"C", "o0 c", 410, false, {340, 360, 380, 400}, 4},
    {"C#", "o0 c+", 410, true, {340, 360, 380, 400}, 4},
    {"D", "o0 d", 400, false, {340, 360, 380, 400}, 4},
    {"D#", "o0 d+", 400, true, {340, 360, 380, 400}, 4},
    {"E", "o0 e", 390, false, {340, 360, 380}, 3},
    {"F", "o0 f", 380, false, {340, 360, 380}, 3},
    {"F#", "o0 f+", 380, true, {340, 360, 380}, 3},
    {"G", "o0 g", 370, false, {340, 360}, 2},
    {"G#", "o0 g+", 370, true, {340, 360}, 2},
    {"A", "o0 a", 360, false, {340, 360}, 2},
    {"A#", "o0 a+", 360, true, {340, 360}, 2},
    {"B", "o0 b", 350, false, {340}, 1},
    {"C", "o1 c", 340, false, {340}, 1},
    {"C#", "o1 c+", 340, true, {340}, 1},
    {"D", "o1 d", 330, false, {}, 0},
    {"D#", "o1 d+", 330, true, {}, 0},
    {"E", "o1 e", 320, false, {}, 0},
    {"F", "o1 f", 310, false, {}, 0},
    {"F#", "o1 f+", 310, true, {}, 0},
    {"G", "o1 g", 300, false, {}, 0},
    {"G#", "o1 g+", 300, true, {}, 0},
    {"A", "o1 a", 290, false, {}, 0},
    {"A#", "o1 a+", 290, true, {}, 0},
    {"B", "o1 b", 280, false, {}, 0},
    {"C", "o2 c", 270, false, {}, 0},
    {"C#", "o2 c+", 270, true, {}, 0},
    {"D", "o2 d", 260, false, {}, 0},
    {"D#", "o2 d+", 260, true, {}, 0},
    {"E", "o2 e", 250, false, {}, 0},
    {"F", "o2 f", 240, false, {}, 0},
    {"F#", "o2 f+", 240, true, {}, 0},
    {"G", "o2 g", 230, false, {}, 0},
    {"G#", "o2 g+", 230, true, {}, 0},
    {"A", "o2 a", 220, false, {220}, 1},
    {"A#", "o2 a+", 220, true, {220}, 1},
    {"B", "o2 b", 210, false, {220}, 1},
    {"C", "o3 c", 200, false, {220, 200}, 2},
    {"C#", "o3 c+", 200, true, {220, 200}, 2},
    {"D", "o3 d", 190, false, {220, 200}, 2},
    {"D#", "o3 d+", 190, true, {220, 200}, 2},
    {"E", "o3 e", 180, false, {220, 200, 180}, 3},
    {"F", "o3 f", 170, false, {220, 200, 180}, 3},
}};

constexpr bool isNoteNumber(int n) {
  return n >= kLowestNote && n <= kHighestNote;
}

// The entry of note n, kLowestNote..kHighestNote.
constexpr const NoteEntry& noteEntry(int n) {
  return noteTable[static_cast<std::size_t>(n - kLowestNote)];
}

// A note's name with its octave as musicians number them: note 1 is "E2", note 37 "E5".
inline std::string noteWithOctave(int n) {
  // Note 9 is C3; the division rounds down for the notes below it.
  const int fromC3 = n - 9;
  const int octave = 3 + (fromC3 >= 0 ? fromC3 / 12 : -((11 - fromC3) / 12));
  return std::string(noteEntry(n).name) + std::to_string(octave);
}

}  // namespace fw
