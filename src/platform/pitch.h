#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one vocabulary of pitch. A note is a number: semitones counted from the guitar's open low E
// (E2), note 1, as the song file's codes always have, so the notes below it number 0 (D#2) down.
// Its name, letter, accidental, octave, music-macro spelling and frequency all follow from that
// number and one reference pitch, here and nowhere else.
namespace fw::pitch {

constexpr int kOctave = 12;

// The reference: A4 (note 30), 440 Hz unless a caller tunes to another.
constexpr int kA4Note = 30;
constexpr double kStandardA4Hz = 440.0;
// MIDI numbers the same A 69, so a MIDI key is a note number moved by a constant.
constexpr int kA4MidiKey = 69;

// Names by pitch class, 0 = C .. 11 = B; black keys are written as sharps.
constexpr std::array<std::string_view, kOctave> kNames{"C",  "C#", "D",  "D#", "E",  "F",
                                                       "F#", "G",  "G#", "A",  "A#", "B"};
// The same pitch classes as the music macro spells them.
constexpr std::array<std::string_view, kOctave> kMacroLetters{"c",  "c+", "d",  "d+", "e",  "f",
                                                              "f+", "g",  "g+", "a",  "a+", "b"};

namespace detail {
constexpr int floorDivide(int a, int b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}
// Note 1 is E, four semitones above the C that starts its octave, octave 2.
constexpr int kSemitonesOfNote0AboveC2 = 3;
}  // namespace detail

// 0 = C .. 11 = B.
constexpr int pitchClass(int note) {
  const int fromC2 = note + detail::kSemitonesOfNote0AboveC2;
  return fromC2 - kOctave * detail::floorDivide(fromC2, kOctave);
}
// The octave as musicians number them, starting at each C: note 1 is E2, note 9 C3, note 0 D#2.
constexpr int octave(int note) {
  return 2 + detail::floorDivide(note + detail::kSemitonesOfNote0AboveC2, kOctave);
}
// The note of a pitch class in an octave: noteNumber(0, 3) is C3, note 9.
constexpr int noteNumber(int pitchClass, int octave) {
  return (octave - 2) * kOctave + pitchClass - detail::kSemitonesOfNote0AboveC2;
}

constexpr std::string_view name(int note) {
  return kNames[static_cast<std::size_t>(pitchClass(note))];
}
// 'C' .. 'B'.
constexpr char letter(int note) {
  return name(note)[0];
}
// "#" or nothing.
constexpr std::string_view accidental(int note) {
  return name(note).substr(1);
}
constexpr bool isSharp(int note) {
  return !accidental(note).empty();
}
// "E2", "F#3".
std::string nameWithOctave(int note);

// The pitch class of a letter, 'A'..'G' or 'a'..'g'.
constexpr std::optional<int> letterPitchClass(char letter) {
  constexpr std::array<int, 7> kFromA{9, 11, 0, 2, 4, 5, 7};
  if (letter >= 'a' && letter <= 'g') return kFromA[static_cast<std::size_t>(letter - 'a')];
  if (letter >= 'A' && letter <= 'G') return kFromA[static_cast<std::size_t>(letter - 'A')];
  return std::nullopt;
}
// The pitch class of a typed name: a letter, upper or lower case, then "#" (a sharp) or "b" (a
// flat) at most: "C#", "db", "E".
constexpr std::optional<int> pitchClassOfName(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  const std::optional<int> natural = letterPitchClass(text[0]);
  if (!natural) return std::nullopt;
  int shift = 0;
  if (text.size() == 2) {
    if (text[1] == '#') {
      shift = 1;
    } else if (text[1] == 'b') {
      shift = -1;
    } else {
      return std::nullopt;
    }
  }
  return (*natural + shift + kOctave) % kOctave;
}

// The notes the music macro can spell: its octaves 0 (from C2) to 6, and B1 below them as octave
// 0's C flat.
constexpr int kLowestMacroNote = noteNumber(0, 2) - 1;
constexpr int kHighestMacroNote = noteNumber(11, 8);
constexpr bool hasMacroText(int note) {
  return note >= kLowestMacroNote && note <= kHighestMacroNote;
}

namespace detail {
struct MacroSpelling {
  std::array<char, 5> text{};
  std::size_t size = 0;
};
constexpr MacroSpelling macroSpelling(int note) {
  MacroSpelling spelling;
  const auto add = [&spelling](std::string_view part) {
    for (const char c : part) spelling.text[spelling.size++] = c;
  };
  if (note < noteNumber(0, 2)) {
    add("o0 c-");
    return spelling;
  }
  spelling.text[0] = 'o';
  spelling.text[1] = static_cast<char>('0' + octave(note) - 2);
  spelling.text[2] = ' ';
  spelling.size = 3;
  add(kMacroLetters[static_cast<std::size_t>(pitchClass(note))]);
  return spelling;
}
inline constexpr auto kMacroSpellings = [] {
  std::array<MacroSpelling, kHighestMacroNote - kLowestMacroNote + 1> all{};
  for (int note = kLowestMacroNote; note <= kHighestMacroNote; ++note)
    all[static_cast<std::size_t>(note - kLowestMacroNote)] = macroSpelling(note);
  return all;
}();
}  // namespace detail

// The note as a music-macro octave and letter, "o0 f+"; only for hasMacroText(note).
constexpr std::string_view macroText(int note) {
  const detail::MacroSpelling& spelling =
      detail::kMacroSpellings[static_cast<std::size_t>(note - kLowestMacroNote)];
  return {spelling.text.data(), spelling.size};
}

constexpr int midiKey(int note) {
  return note - kA4Note + kA4MidiKey;
}
constexpr int noteOfMidiKey(int key) {
  return key - kA4MidiKey + kA4Note;
}

// Equal temperament from the reference A4.
double frequencyHz(int note, double a4Hz = kStandardA4Hz);

// The note nearest a frequency and how far the frequency lies from it.
struct Nearest {
  int note = 0;
  double cents = 0;  // from the note to the frequency: + sharp, - flat
};
// Nothing is near a frequency that is not above 0: that gives note 0 at 0 cents.
Nearest nearest(double frequencyHz, double a4Hz = kStandardA4Hz);

}  // namespace fw::pitch
