#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

struct Program;
struct Settings;

// The most strings an instrument of the table has.
constexpr int kMostStrings = 7;
// The frets a note may be marked at: the open string and the twelve above it.
constexpr int kHighestFret = 12;

// Open notes are note numbers: note n sounds n - 1 semitones above the standard low E (E2), so
// the notes below it have the numbers 0 (D#2) down to -4 (B1).
using OpenNotes = std::array<int, kMostStrings>;

// One tuning of the instrument menu: its name as the menu and the setup file spell it, the key
// that chooses it, and its strings' open notes, low to high.
struct Tuning {
  std::string_view name;
  std::string_view key;
  int stringCount;
  OpenNotes openNotes;
};

// The tuning whose notes the user types; its row holds the standard notes it starts from.
constexpr std::string_view kOwnTuningName = "Own";

// Adding a tuning is adding its row, with a key of its own: the tuning list shows them all, a page
// at a time, and the setup file keeps a tuning by its name. The first row is the standard guitar.
constexpr auto kTunings = std::to_array<Tuning>({
    {"Standard", "1", 6, {1, 6, 11, 16, 20, 25}},
    {"Half step down", "2", 6, {0, 5, 10, 15, 19, 24}},
    {"Whole step down", "3", 6, {-1, 4, 9, 14, 18, 23}},
    {"Drop D", "4", 6, {-1, 6, 11, 16, 20, 25}},
    {"Drop C", "5", 6, {-3, 4, 9, 14, 18, 23}},
    {"DADGAD", "6", 6, {-1, 6, 11, 16, 18, 23}},
    {"Open G", "7", 6, {-1, 4, 11, 16, 20, 23}},
    {"Open D", "8", 6, {-1, 6, 11, 15, 18, 23}},
    {"Open E", "9", 6, {1, 8, 13, 17, 20, 25}},
    {"Open C", "0", 6, {-3, 4, 9, 16, 21, 25}},
    {"Seven-string", "s", 7, {-4, 1, 6, 11, 16, 20, 25}},
    {kOwnTuningName, "u", 6, {1, 6, 11, 16, 20, 25}},
});

// The instrument the settings name: the strings, low to high, and the hand.
struct Instrument {
  std::string_view name;
  int stringCount = 6;
  OpenNotes openNotes{};
  bool leftHanded = false;

  int openNote(int string) const { return openNotes[static_cast<std::size_t>(string - 1)]; }
  // The range it plays: the lowest open string up to the twelfth fret of the highest.
  int lowestNote() const { return openNote(1); }
  int highestNote() const { return openNote(stringCount) + kHighestFret; }
  bool plays(int note) const { return note >= lowestNote() && note <= highestNote(); }
  // The column of string 1 (the lowest) .. stringCount on the screen.
  int stringColumn(int string) const;
  bool operator==(const Instrument&) const = default;
};

// Where a note is fretted: string 1 (the lowest) up, fret 0 the open string.
struct NeckPosition {
  int string = 1;
  int fret = 0;
  bool operator==(const NeckPosition&) const = default;
};

// Where a note the instrument plays sits without a capo: on the highest string whose open note is
// not above it.
NeckPosition homePosition(const Instrument& instrument, int note);
// Where a note fretted at a position sits with a capo: at the same pitch on the first string down
// from it whose fret is at or above the capo, each string lower lying as many frets higher as the
// strings are tuned apart. On the lowest string it stops: a fret still below the capo there is a
// note the capo leaves off the neck.
NeckPosition resolve(NeckPosition position, const Instrument& instrument, int capo);

const Tuning* findTuning(std::string_view name);
bool isTuningName(std::string_view name);

// An own tuning is six note names low to high, apart by blanks ("D A D G B E"; a sharp as "#",
// a flat as "b"). Each string is taken as the note of that name nearest below or at its
// standard one, or a half step above it: strings go slack tuned down as far as a fourth, and
// tuned up further they are in danger of breaking.
std::optional<OpenNotes> ownTuningNotes(std::string_view text);
bool isOwnTuningText(std::string_view text);
// The own tuning as the program keeps and shows it, however it was typed: each name with a capital
// letter and its sign, one blank apart ("d  a d g b d" gives "D A D G B D"); nothing when the text
// does not read. So kept, it is never longer than six names of two letters and their five blanks.
std::optional<std::string> ownTuningText(std::string_view typed);

// The standard six-string guitar, right-handed.
Instrument standardGuitar();

// The settings' instrument; a tuning name that is none of the table's, or an own tuning that does
// not read, gives the standard guitar.
Instrument instrumentOf(const Settings& settings);
// The same, kept in the program: worked out again only when its settings have changed.
const Instrument& instrumentOf(const Program& program);

}  // namespace fw
