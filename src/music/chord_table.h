#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pitch.h"

namespace fw {

// One kind of chord: the symbol written after its root ("m7": Am7), its name in words, and its
// tones as semitones above the root. A tone may be one the chord is still itself without: a ninth
// chord is its root, third, seventh and ninth, with or without the fifth, as guitarists play it
// (five tones on six strings with the root lowest leave too few strings to double any).
struct ChordType {
  std::string_view symbol;
  std::string_view words;
  std::array<int, 5> intervals{};
  int count = 0;
  int mayLeaveOut = -1;  // an interval of the tones that need not sound, or -1
};

// Every kind of chord the program shows: the chord menu, the name reader and the voicings all read
// this table, so a kind of chord is added here, in one row.
inline constexpr auto kChordTypes = std::to_array<ChordType>({
    {"", "major", {0, 4, 7}, 3},
    {"m", "minor", {0, 3, 7}, 3},
    {"7", "seventh", {0, 4, 7, 10}, 4},
    {"m7", "minor seventh", {0, 3, 7, 10}, 4},
    {"maj7", "major seventh", {0, 4, 7, 11}, 4},
    {"sus2", "suspended 2nd", {0, 2, 7}, 3},
    {"sus4", "suspended 4th", {0, 5, 7}, 3},
    {"dim", "diminished", {0, 3, 6}, 3},
    {"aug", "augmented", {0, 4, 8}, 3},
    {"6", "sixth", {0, 4, 7, 9}, 4},
    {"9", "ninth", {0, 4, 7, 10, 14}, 5, 7},
    {"5", "power chord", {0, 7}, 2},
});
inline constexpr int kChordTypeCount = static_cast<int>(kChordTypes.size());

// A chord: its root's pitch class (0 = C .. 11 = B) and its kind, an index into kChordTypes.
struct Chord {
  int root = 0;
  int type = 0;
  bool operator==(const Chord&) const = default;
};

constexpr const ChordType& typeOf(Chord chord) {
  return kChordTypes[static_cast<std::size_t>(chord.type)];
}

// The pitch classes of a chord as a set of bits (bit 0 = C): all its tones, and those that must sound.
constexpr int tonesOf(Chord chord) {
  int tones = 0;
  const ChordType& type = typeOf(chord);
  for (int i = 0; i < type.count; ++i)
    tones |= 1 << ((chord.root + type.intervals[static_cast<std::size_t>(i)]) % 12);
  return tones;
}
constexpr int neededTonesOf(Chord chord) {
  const ChordType& type = typeOf(chord);
  if (type.mayLeaveOut < 0) return tonesOf(chord);
  return tonesOf(chord) & ~(1 << ((chord.root + type.mayLeaveOut) % 12));
}

// A chord as written: its root's name, sharps as the program writes them, and its symbol: "F#m7".
std::string chordName(Chord chord);

// A chord name as typed: a root letter in either case with "#" or "b" at most, then a symbol of
// the table exactly ("Bb7", "em", "C#maj7"); nothing for anything else.
constexpr std::optional<Chord> chordOfName(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const std::size_t rootLength = text.size() >= 2 && (text[1] == '#' || text[1] == 'b') ? 2 : 1;
  const std::optional<int> root = pitch::pitchClassOfName(text.substr(0, rootLength));
  if (!root) return std::nullopt;
  const std::string_view symbol = text.substr(rootLength);
  for (int type = 0; type < kChordTypeCount; ++type) {
    if (kChordTypes[static_cast<std::size_t>(type)].symbol == symbol) return Chord{*root, type};
  }
  return std::nullopt;
}

// A fret of a voicing; kMuted for a string not played.
inline constexpr int kMuted = -1;

// A voicing of the standard six-string guitar: the chord it sounds and a fret per string, low to
// high, as guitarists write them ("x32010": the low string not played, the A string at fret 3, ...).
// Open chords, and the barres of the E and A shapes across the first frets.
struct ChordShape {
  std::string_view chord;
  std::string_view frets;

  constexpr int fret(int string) const {
    const char c = frets[static_cast<std::size_t>(string - 1)];
    return c == 'x' ? kMuted : c - '0';
  }
};

inline constexpr auto kChordShapes = std::to_array<ChordShape>({
    // Major: open, the E shape from the low string's root, the A shape from the A string's.
    {"C", "x32010"},
    {"A", "x02220"},
    {"G", "320003"},
    {"E", "022100"},
    {"D", "xx0232"},
    {"F", "133211"},
    {"F#", "244322"},
    {"G", "355433"},
    {"G#", "466544"},
    {"A", "577655"},
    {"A#", "x13331"},
    {"B", "x24442"},
    {"C", "x35553"},
    {"C#", "x46664"},
    {"D", "x57775"},
    {"D#", "x68886"},
    // Minor.
    {"Am", "x02210"},
    {"Em", "022000"},
    {"Dm", "xx0231"},
    {"Fm", "133111"},
    {"F#m", "244222"},
    {"Gm", "355333"},
    {"G#m", "466444"},
    {"A#m", "x13321"},
    {"Bm", "x24432"},
    {"Cm", "x35543"},
    {"C#m", "x46654"},
    {"D#m", "x68876"},
    // Seventh.
    {"C7", "x35353"},
    {"A7", "x02020"},
    {"B7", "x21202"},
    {"D7", "xx0212"},
    {"E7", "020100"},
    {"G7", "320001"},
    {"F7", "131211"},
    {"F#7", "242322"},
    {"G#7", "464544"},
    {"A#7", "x13131"},
    {"C#7", "x46464"},
    {"D#7", "x68686"},
    // Minor seventh.
    {"Am7", "x02010"},
    {"Em7", "020000"},
    {"Dm7", "xx0211"},
    {"Fm7", "131111"},
    {"F#m7", "242222"},
    {"Gm7", "353333"},
    {"G#m7", "464444"},
    {"A#m7", "x13121"},
    {"Bm7", "x24232"},
    {"Cm7", "x35343"},
    {"C#m7", "x46454"},
    {"D#m7", "x68676"},
    // Major seventh: the E shape leaves out the A string and the top.
    {"Cmaj7", "x32000"},
    {"Amaj7", "x02120"},
    {"Dmaj7", "xx0222"},
    {"Emaj7", "021100"},
    {"Fmaj7", "xx3210"},
    {"Gmaj7", "320002"},
    {"F#maj7", "2x332x"},
    {"G#maj7", "4x554x"},
    {"A#maj7", "x13231"},
    {"Bmaj7", "x24342"},
    {"C#maj7", "x46564"},
    {"D#maj7", "x68786"},
    // Suspended second and fourth.
    {"Asus2", "x02200"},
    {"Dsus2", "xx0230"},
    {"Csus2", "x3001x"},
    {"A#sus2", "x13311"},
    {"Bsus2", "x24422"},
    {"C#sus2", "x46644"},
    {"D#sus2", "x68866"},
    {"Asus4", "x02230"},
    {"Dsus4", "xx0233"},
    {"Esus4", "022200"},
    {"Fsus4", "133311"},
    {"Gsus4", "355533"},
    {"Bsus4", "x24452"},
    {"Csus4", "x35563"},
    // Diminished and augmented.
    {"Bdim", "x2343x"},
    {"Cdim", "x3454x"},
    {"C#dim", "x4565x"},
    {"Ddim", "xx0131"},
    {"Edim", "0120xx"},
    {"Caug", "x32110"},
    {"Eaug", "032110"},
    {"Aaug", "x03221"},
    {"Daug", "xx0332"},
    {"Gaug", "321003"},
    // Sixth and ninth.
    {"C6", "x35555"},
    {"A6", "x02222"},
    {"D6", "xx0202"},
    {"E6", "022120"},
    {"G6", "320000"},
    {"C9", "x32333"},
    {"E9", "020102"},
    {"A9", "x02423"},
    {"G9", "3x0201"},
    {"B9", "x21222"},
    // Power chords: root and fifth, the root doubled an octave up.
    {"E5", "022xxx"},
    {"A5", "x022xx"},
    {"D5", "xx023x"},
    {"F5", "133xxx"},
    {"G5", "355xxx"},
    {"B5", "x244xx"},
    {"C5", "x355xx"},
});

// Every shape names a chord of the table and gives six strings a fret or an x.
static_assert([] {
  for (const ChordShape& shape : kChordShapes) {
    if (!chordOfName(shape.chord) || shape.frets.size() != 6) return false;
    for (const char c : shape.frets) {
      if (c != 'x' && (c < '0' || c > '9')) return false;
    }
  }
  return true;
}());

// A row of chords to practise in order, each a step above the key and a kind of chord.
struct ProgressionStep {
  int above = 0;  // semitones above the key
  int type = 0;
};
struct Progression {
  std::string_view name;
  std::array<ProgressionStep, 12> steps{};
  int count = 0;
};

namespace chord_type {
inline constexpr int major = 0;
inline constexpr int minor = 1;
inline constexpr int seventh = 2;
inline constexpr int minorSeventh = 3;
inline constexpr int majorSeventh = 4;
}  // namespace chord_type

// The common ones, in any key.
inline constexpr auto kProgressions = std::to_array<Progression>({
    {"I-IV-V", {{{0, chord_type::major}, {5, chord_type::major}, {7, chord_type::major}}}, 3},
    {"ii-V-I", {{{2, chord_type::minorSeventh}, {7, chord_type::seventh}, {0, chord_type::majorSeventh}}}, 3},
    {"12-bar blues",
     {{{0, chord_type::seventh},
       {0, chord_type::seventh},
       {0, chord_type::seventh},
       {0, chord_type::seventh},
       {5, chord_type::seventh},
       {5, chord_type::seventh},
       {0, chord_type::seventh},
       {0, chord_type::seventh},
       {7, chord_type::seventh},
       {5, chord_type::seventh},
       {0, chord_type::seventh},
       {7, chord_type::seventh}}},
     12},
    {"I-V-vi-IV",
     {{{0, chord_type::major}, {7, chord_type::major}, {9, chord_type::minor}, {5, chord_type::major}}},
     4},
});

// The chords of a progression in a key (a root's pitch class).
std::array<Chord, 12> chordsOf(const Progression& progression, int key);

// The most chords a typed line holds, as many as the longest progression of the table.
inline constexpr int kMostLineChords = 12;

// A line of chord names as typed, apart by blanks ("G D Em C"): its chords in order; or, where a
// word names no chord, that word, and where there are none or more than kMostLineChords, nothing.
struct ChordLine {
  std::vector<Chord> chords;
  std::string refused;  // the first word that names no chord
  bool read() const {
    return refused.empty() && !chords.empty() && chords.size() <= static_cast<std::size_t>(kMostLineChords);
  }
};
ChordLine readChordLine(std::string_view text);

}  // namespace fw
