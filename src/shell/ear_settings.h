#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// What the ear training asks, kept with the other settings and on the setup file's extra lines.

// The intervals, a minor second (1 semitone) up to the octave (12): short names for the file and
// the menus, and the words the mistakes are told in.
inline constexpr int kEarIntervals = 12;
inline constexpr std::array<std::string_view, kEarIntervals> kIntervalSymbols{
    "m2", "M2", "m3", "M3", "P4", "TT", "P5", "m6", "M6", "m7", "M7", "P8"};
inline constexpr std::array<std::string_view, kEarIntervals> kIntervalWords{
    "minor second",  "major second", "minor third", "major third",   "perfect fourth", "tritone",
    "perfect fifth", "minor sixth",  "major sixth", "minor seventh", "major seventh",  "octave"};

// The chord qualities asked, each a kind of the chord table (music/chord_table.h), in this order.
inline constexpr int kEarChords = 7;
inline constexpr std::array<std::string_view, kEarChords> kEarChordSymbols{"maj", "min",  "dim", "aug",
                                                                           "7",   "maj7", "m7"};
inline constexpr std::array<std::string_view, kEarChords> kEarChordWords{
    "major chord",  "minor chord", "diminished chord", "augmented chord",
    "dominant 7th", "major 7th",   "minor 7th"};

// How an interval is played: the lower note first, the higher first, the two together (as the
// one-voice speaker sounds a chord, the pair arpeggiated fast), or any of the three a question.
enum class EarDirection { rising, falling, together, mixed };
inline constexpr int kEarDirections = 4;
inline constexpr std::array<std::string_view, kEarDirections> kEarDirectionNames{"rising", "falling",
                                                                                 "together", "mixed"};

struct EarSettings {
  // A bit a choice: bit k - 1 for the interval of k semitones, bit q for the chord quality q.
  int intervals = (1 << kEarIntervals) - 1;
  int chords = (1 << kEarChords) - 1;
  EarDirection direction = EarDirection::rising;
  int key = 0;  // the melodies' major key, 0 = C .. 11 = B

  bool operator==(const EarSettings&) const = default;
};

// A set of choices as the file keeps it, their short names apart by blanks ("m3 M3 P5"), and back:
// nothing for an empty set, a name not of the list, or one named twice.
template <std::size_t n>
std::string choicesText(int bits, const std::array<std::string_view, n>& symbols) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) {
    if ((bits & (1 << i)) == 0) continue;
    if (!text.empty()) text += ' ';
    text += symbols[i];
  }
  return text;
}

template <std::size_t n>
std::optional<int> choicesOfText(std::string_view text, const std::array<std::string_view, n>& symbols) {
  int bits = 0;
  while (!text.empty()) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::string_view word = text.substr(0, text.find(' '));
    text.remove_prefix(word.size());
    std::size_t i = 0;
    while (i < n && symbols[i] != word) ++i;
    if (i == n || (bits & (1 << i)) != 0) return std::nullopt;
    bits |= 1 << i;
  }
  if (bits == 0) return std::nullopt;
  return bits;
}

}  // namespace fw
