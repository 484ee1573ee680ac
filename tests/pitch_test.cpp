/*
 * Checks the conversions between note numbers, names, octaves, frequencies, MIDI keys, macro
 * spellings and typed names. Each is held against a second source where there is one: a chromatic
 * walk with piano key numbers, the music macro parser, or the table printed by the Python song
 * tools. The loops cover the range from kLowestMacroNote to kHighestMacroNote, -4 to 80, and
 * single cases probe just outside it.
 */
#include "platform/pitch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/music_macro.h"

namespace fw {
namespace {

// What a note is, worked out another way than the module does: walking the chromatic scale up
// from B1, the octave counted up at each C, and the frequency from the piano's key numbers, on
// which E2 is key 20 and A4 key 49.
struct Expected {
  int note;
  std::string name;
  char letter;
  std::string accidental;
  int octave;
  double frequencyHz;
};

std::vector<Expected> walkedNotes() {
  static const char* const kWalk[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  std::vector<Expected> notes;
  // Starting on B of octave 1, the first step wraps to C and raises the octave to 2; octaves
  // change at C, not at A.
  int step = 11;  // B
  int octave = 1;
  for (int note = pitch::kLowestMacroNote; note <= pitch::kHighestMacroNote; ++note) {
    const std::string name = kWalk[step];
    // Note 1 becomes key 20 and note 30 key 49, where the exponent is 0 and the frequency exactly
    // 440.
    const int pianoKey = note + 19;
    notes.push_back(
        {note, name, name[0], name.substr(1), octave, 440.0 * std::pow(2.0, (pianoKey - 49) / 12.0)});
    if (++step == 12) {
      step = 0;
      ++octave;
    }
  }
  return notes;
}

TEST(Pitch, EveryNoteHasItsNameLetterAccidentalOctaveAndFrequency) {
  const std::vector<Expected> notes = walkedNotes();
  // Pins the range itself, since the loop below would pass on whatever range the constants gave.
  ASSERT_EQ(notes.front().note, -4);
  ASSERT_EQ(notes.back().note, 80);
  for (const Expected& e : notes) {
    EXPECT_EQ(pitch::name(e.note), e.name) << e.note;
    EXPECT_EQ(pitch::letter(e.note), e.letter) << e.note;
    EXPECT_EQ(pitch::accidental(e.note), e.accidental) << e.note;
    EXPECT_EQ(pitch::isSharp(e.note), e.accidental == "#") << e.note;
    EXPECT_EQ(pitch::octave(e.note), e.octave) << e.note;
    EXPECT_EQ(pitch::nameWithOctave(e.note), e.name + std::to_string(e.octave)) << e.note;
    // Pitch class and octave together must lead back to the same number, so neither may lose
    // information.
    EXPECT_EQ(pitch::noteNumber(pitch::pitchClass(e.note), e.octave), e.note) << e.note;
    // The tolerance scales with the frequency, as the two formulas may round differently; A4 alone
    // is compared exactly further down.
    EXPECT_NEAR(pitch::frequencyHz(e.note), e.frequencyHz, e.frequencyHz * 1e-12) << e.note;
    EXPECT_EQ(pitch::midiKey(e.note), e.note + 39) << e.note;
    EXPECT_EQ(pitch::noteOfMidiKey(e.note + 39), e.note) << e.note;
  }
  // The landmarks the program and its song file are built on.
  EXPECT_EQ(pitch::nameWithOctave(1), "E2");
  EXPECT_EQ(pitch::nameWithOctave(9), "C3");
  EXPECT_EQ(pitch::nameWithOctave(pitch::kA4Note), "A4");
  EXPECT_EQ(pitch::frequencyHz(pitch::kA4Note), 440.0);
  // MIDI's lowest and highest keys still have names.
  EXPECT_EQ(pitch::nameWithOctave(pitch::noteOfMidiKey(0)), "C-1");
  // Keys 0 and 127 are notes -39 and 88, both beyond the macro range, so naming must not depend on
  // a note having a macro spelling.
  EXPECT_EQ(pitch::nameWithOctave(pitch::noteOfMidiKey(127)), "G9");
}

// The music macro sounds each note's spelling at the note's own frequency, from octave 0's C flat
// (B1) to octave 6's B.
TEST(Pitch, EachNotesMacroSpellingSoundsTheNote) {
  for (int note = pitch::kLowestMacroNote; note <= pitch::kHighestMacroNote; ++note) {
    ASSERT_TRUE(pitch::hasMacroText(note));
    const std::string text(pitch::macroText(note));
    // A new parser for each note keeps the octave of the previous text from carrying over; every
    // spelling has to set its own.
    MusicMacro macro;
    const std::vector<Tone> tones = macro.parse(text);
    ASSERT_EQ(tones.size(), 1U) << text;
    // Exact equality is meant: the sounded tone and the computed pitch must be the same double.
    EXPECT_EQ(tones[0].frequencyHz, pitch::frequencyHz(note)) << text;
    // From C2 (note -3) up, the macro octave is the note's octave less two: F#3, note 15, is "o1
    // f+". B1 would need octave -1, so its C flat spelling is checked separately.
    if (note >= pitch::noteNumber(0, 2)) {
      EXPECT_EQ(text,
                "o" + std::to_string(pitch::octave(note) - 2) + " " +
                    std::string(pitch::kMacroLetters[static_cast<std::size_t>(pitch::pitchClass(note))]));
    }
  }
  EXPECT_EQ(pitch::macroText(-4), "o0 c-");
  EXPECT_EQ(pitch::macroText(1), "o0 e");
  EXPECT_EQ(pitch::macroText(15), "o1 f+");
  EXPECT_FALSE(pitch::hasMacroText(-5));
  EXPECT_FALSE(pitch::hasMacroText(81));
}

TEST(Pitch, TheNearestNoteAndItsCentsFromTheReference) {
  // Cents are signed and measured from the nearest note: 0.3 of a semitone above A4 is 30, while
  // 0.7 above is already the A# at -30. Against a reference of 442, a 440 Hz tone is still A4,
  // about 7.85 cents flat. Zero, negative and NaN input all give note 0 with 0 cents.
  struct Case {
    double hz;
    double a4Hz;
    int note;
    double cents;
  } cases[] = {
      {440.0, 440.0, 30, 0},
      {82.406889228, 440.0, 1, 0},
      {440.0 * std::pow(2.0, 0.3 / 12), 440.0, 30, 30},
      {440.0 * std::pow(2.0, -0.45 / 12), 440.0, 30, -45},
      {440.0 * std::pow(2.0, 0.7 / 12), 440.0, 31, -30},  // nearer the A# above
      {61.735412657, 440.0, -4, 0},
      // Another reference moves every note with it.
      {442.0, 442.0, 30, 0},
      {440.0, 442.0, 30, 1200 * std::log2(440.0 / 442.0)},
      {82.406889228 * 432 / 440, 432.0, 1, 0},
      // No frequency: nothing heard.
      {0.0, 440.0, 0, 0},
      {-5.0, 440.0, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 440.0, 0, 0},
  };
  for (const Case& c : cases) {
    const pitch::Nearest near = pitch::nearest(c.hz, c.a4Hz);
    EXPECT_EQ(near.note, c.note) << c.hz << " Hz against A4 = " << c.a4Hz;
    EXPECT_NEAR(near.cents, c.cents, 1e-6) << c.hz << " Hz against A4 = " << c.a4Hz;
  }
  EXPECT_NEAR(pitch::frequencyHz(1, 432.0), 82.406889228 * 432 / 440, 1e-8);
}

TEST(Pitch, TypedNamesAndLetters) {
  // The letter may be in either case, but the sign must be a "#" or a small "b", so "db" is a name
  // and "cB" is not. Signs wrap round the octave: B# is 0 and Cb is 11. A second sign, a leading
  // space or a sign alone gives no value.
  struct Case {
    const char* text;
    std::optional<int> pitchClass;
  } cases[] = {
      {"C", 0},
      {"c", 0},
      {"C#", 1},
      {"db", 1},
      {"Db", 1},
      {"E", 4},
      {"e#", 5},
      {"Fb", 4},
      {"B", 11},
      {"B#", 0},
      {"Cb", 11},
      {"g#", 8},
      {"A", 9},
      {"", std::nullopt},
      {"H", std::nullopt},
      {"C##", std::nullopt},
      {"C+", std::nullopt},
      {"#", std::nullopt},
      {"cB", std::nullopt},
      {" C", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pitch::pitchClassOfName(c.text), c.pitchClass) << '"' << c.text << '"';
  for (char letter = 'A'; letter <= 'G'; ++letter) {
    // The dereference relies on all seven letters having a pitch class.
    const int pitchClass = *pitch::letterPitchClass(letter);
    EXPECT_EQ(pitch::kNames[static_cast<std::size_t>(pitchClass)], std::string(1, letter));
    EXPECT_EQ(pitch::letterPitchClass(static_cast<char>(letter - 'A' + 'a')), pitchClass);
  }
  EXPECT_EQ(pitch::letterPitchClass('h'), std::nullopt);
  // '@' comes just before 'A' in ASCII, so it tests the lower edge of the letter range as 'h' does
  // the upper.
  EXPECT_EQ(pitch::letterPitchClass('@'), std::nullopt);
}

// The song tools are Python and keep their own module: its table of every note is the program's.
TEST(Pitch, TheSongToolsNameAndTuneEveryNoteAsTheProgramDoes) {
  const std::string command =
      std::string(FRETWISE_PYTHON) + " " + FRETWISE_SOURCE_DIR + "/tools/songs/pitch.py --table";
  // The pointer owns the pipe, so pclose also runs when an assertion below leaves the test early.
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_NE(pipe, nullptr) << command;
  int expectedNote = pitch::kLowestMacroNote;
  char line[128];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    int note = 0, octave = 0;
    // Three characters and the terminator fill each array, which is why the format limits every
    // field to %3s.
    char name[4] = {}, letter[4] = {}, accidental[4] = {};
    double hz = 0;
    ASSERT_EQ(std::sscanf(line, "%d %3s %3s %3s %d %lf", &note, name, letter, accidental, &octave, &hz), 6)
        << line;
    // The counter advances with each line, so a skipped, repeated or reordered note stops the test
    // at that line.
    ASSERT_EQ(note, expectedNote++) << line;
    EXPECT_EQ(name, pitch::name(note)) << line;
    EXPECT_EQ(letter, std::string(1, pitch::letter(note))) << line;
    // The table prints "-" for a natural, as sscanf could not read an empty field.
    EXPECT_EQ(accidental, pitch::isSharp(note) ? std::string("#") : std::string("-")) << line;
    EXPECT_EQ(octave, pitch::octave(note)) << line;
    EXPECT_NEAR(hz, pitch::frequencyHz(note), 1e-8) << line;
  }
  // popen succeeds once the shell starts, even if the script then fails; with no lines read the
  // counter would still be at -4, and this is where it shows.
  EXPECT_EQ(expectedNote, pitch::kHighestMacroNote + 1) << "the song tools' table ends early";
}

}  // namespace
}  // namespace fw
