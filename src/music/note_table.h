#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/pitch.h"

namespace fw {

// Note numbers are the pitch module's, 1 the standard low E (E2); the notes of the lower tunings
// (drop D's D2, drop C's C2, the seven-string's B1) number 0 down to -4, and note 38 is the high
// string tuned a half step up at its twelfth fret.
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

// Where each note is written on the staff: its head's row and its ledger lines. The rest of a
// note's entry follows from its number.
struct StaffPlace {
  int staffY;
  std::array<int, 5> ledgerLines;
  int ledgerCount;
};
constexpr std::array<StaffPlace, std::tuple_size_v<NoteTable>> kStaffPlaces{{
    {420, {340, 360, 380, 400, 420}, 5},  // B1
    {410, {340, 360, 380, 400}, 4},       // C2
    {410, {340, 360, 380, 400}, 4},       // C#2
    {400, {340, 360, 380, 400}, 4},       // D2
    {400, {340, 360, 380, 400}, 4},       // D#2
    {390, {340, 360, 380}, 3},            // E2
    {380, {340, 360, 380}, 3},            // F2
    {380, {340, 360, 380}, 3},            // F#2
    {370, {340, 360}, 2},                 // G2
    {370, {340, 360}, 2},                 // G#2
    {360, {340, 360}, 2},                 // A2
    {360, {340, 360}, 2},                 // A#2
    {350, {340}, 1},                      // B2
    {340, {340}, 1},                      // C3
    {340, {340}, 1},                      // C#3
    {330, {}, 0},                         // D3
    {330, {}, 0},                         // D#3
    {320, {}, 0},                         // E3
    {310, {}, 0},                         // F3
    {310, {}, 0},                         // F#3
    {300, {}, 0},                         // G3
    {300, {}, 0},                         // G#3
    {290, {}, 0},                         // A3
    {290, {}, 0},                         // A#3
    {280, {}, 0},                         // B3
    {270, {}, 0},                         // C4
    {270, {}, 0},                         // C#4
    {260, {}, 0},                         // D4
    {260, {}, 0},                         // D#4
    {250, {}, 0},                         // E4
    {240, {}, 0},                         // F4
    {240, {}, 0},                         // F#4
    {230, {}, 0},                         // G4
    {230, {}, 0},                         // G#4
    {220, {220}, 1},                      // A4
    {220, {220}, 1},                      // A#4
    {210, {220}, 1},                      // B4
    {200, {220, 200}, 2},                 // C5
    {200, {220, 200}, 2},                 // C#5
    {190, {220, 200}, 2},                 // D5
    {190, {220, 200}, 2},                 // D#5
    {180, {220, 200, 180}, 3},            // E5
    {170, {220, 200, 180}, 3},            // F5
}};

// Every note of the instruments' ranges, from the seven-string's open B to the twelfth fret of a
// high E tuned up a half step.
constexpr NoteTable noteTable = [] {
  NoteTable table{};
  for (int n = kLowestNote; n <= kHighestNote; ++n) {
    const auto at = static_cast<std::size_t>(n - kLowestNote);
    const StaffPlace& place = kStaffPlaces[at];
    table[at] = {.name = pitch::name(n),
                 .noteText = pitch::macroText(n),
                 .staffY = place.staffY,
                 .sharp = pitch::isSharp(n),
                 .ledgerLines = place.ledgerLines,
                 .ledgerCount = place.ledgerCount};
  }
  return table;
}();
static_assert(pitch::hasMacroText(kLowestNote) && pitch::hasMacroText(kHighestNote));

constexpr bool isNoteNumber(int n) {
  return n >= kLowestNote && n <= kHighestNote;
}

// The entry of note n, kLowestNote..kHighestNote.
constexpr const NoteEntry& noteEntry(int n) {
  return noteTable[static_cast<std::size_t>(n - kLowestNote)];
}

}  // namespace fw
