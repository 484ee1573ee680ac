#include "music/chord_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/chord_voicing.h"
#include "shell/instruments.h"
#include "shell/program.h"

namespace fw {
namespace {

// Every instrument of the instrument menu: each tuning of the table, the own one with the widest
// gaps it may have, either hand.
std::vector<Instrument> everyInstrument() {
  std::vector<Instrument> all;
  for (const Tuning& tuning : kTunings) {
    for (const char* hand : {"N", "Y"}) {
      Settings settings;
      settings.tuning = std::string(tuning.name);
      settings.ownTuning = "C G C G C F";
      settings.leftHanded = hand;
      all.push_back(instrumentOf(settings));
    }
  }
  return all;
}

std::string fretsText(const Voicing& voicing) {
  std::string text;
  for (int s = 1; s <= voicing.stringCount; ++s)
    text += (s > 1 ? " " : "") + (voicing.fret(s) == kMuted ? std::string("x") : std::to_string(voicing.fret(s)));
  return text;
}

// What the chord practice offers is checked here on its own terms, not by playsChord, so a fault
// in that check does not hide one in the voicings.
void expectPlays(const Voicing& voicing, Chord chord, const Instrument& instrument, int capo) {
  const std::string where = chordName(chord) + " on " + std::string(instrument.name) +
                            (instrument.leftHanded ? " left-handed" : "") + ", capo " + std::to_string(capo) +
                            ": " + fretsText(voicing);
  ASSERT_EQ(voicing.stringCount, instrument.stringCount) << where;
  const SoundedStrings notes = soundedNotes(voicing, instrument);
  std::vector<int> classes;
  int lowest = 1000;
  int lowestFret = 100;
  int highestFret = -1;
  for (int s = 1; s <= instrument.stringCount; ++s) {
    const int fret = voicing.fret(s);
    if (fret == kMuted) continue;
    EXPECT_GE(fret, capo) << where;
    EXPECT_LE(fret, 14) << where;
    if (fret > capo) lowestFret = std::min(lowestFret, fret), highestFret = std::max(highestFret, fret);
    const int note = *notes[static_cast<std::size_t>(s - 1)];
    EXPECT_EQ(note, instrument.openNote(s) + fret) << where;
    classes.push_back(pitch::pitchClass(note));
    lowest = std::min(lowest, note);
  }
  ASSERT_FALSE(classes.empty()) << where;
  EXPECT_EQ(pitch::pitchClass(lowest), chord.root) << "root lowest: " << where;
  const ChordType& type = typeOf(chord);
  for (int i = 0; i < type.count; ++i) {
    const int interval = type.intervals[static_cast<std::size_t>(i)];
    const int tone = (chord.root + interval) % 12;
    const bool sounds = std::find(classes.begin(), classes.end(), tone) != classes.end();
    if (interval != type.mayLeaveOut) {
      EXPECT_TRUE(sounds) << "tone " << interval << " missing: " << where;
    }
  }
  for (const int pc : classes) {
    bool inChord = false;
    for (int i = 0; i < type.count; ++i) inChord |= (chord.root + type.intervals[static_cast<std::size_t>(i)]) % 12 == pc;
    EXPECT_TRUE(inChord) << "note outside the chord: " << where;
  }
  // A stretch of one fret more only where the search finds nothing within the hand's reach.
  if (highestFret >= 0 && highestFret - lowestFret >= kVoicingSpan) {
    EXPECT_LT(highestFret - lowestFret, kStretchSpan) << where;
    EXPECT_FALSE(voicing.fromTable) << where;
    EXPECT_TRUE(searchVoicings(chord, instrument, capo, 1).empty()) << where;
  }
  const auto fingers = fingersOf(voicing, capo);
  ASSERT_TRUE(fingers.has_value()) << "four fingers cannot hold " << where;
  for (int s = 1; s <= instrument.stringCount; ++s) {
    const int finger = (*fingers)[static_cast<std::size_t>(s - 1)];
    if (voicing.fret(s) > capo) {
      EXPECT_GE(finger, 1) << where;
      EXPECT_LE(finger, kFingers) << where;
    } else {
      EXPECT_EQ(finger, 0) << where;
    }
  }
}

TEST(ChordTable, EveryChordOnEveryInstrumentHandAndCapoHasVoicingsThatSoundExactlyItsNotes) {
  for (const Instrument& instrument : everyInstrument()) {
    for (int capo = 0; capo <= 8; ++capo) {
      for (int root = 0; root < 12; ++root) {
        for (int type = 0; type < kChordTypeCount; ++type) {
          const Chord chord{root, type};
          const std::vector<Voicing> voicings = voicingsOf(chord, instrument, capo);
          ASSERT_FALSE(voicings.empty()) << chordName(chord) << " on " << instrument.name << ", capo " << capo;
          for (const Voicing& voicing : voicings) expectPlays(voicing, chord, instrument, capo);
        }
      }
    }
  }
}

TEST(ChordTable, EveryShapeSoundsItsChordOnTheStandardGuitar) {
  const Instrument guitar = standardGuitar();
  for (const ChordShape& shape : kChordShapes) {
    const Chord chord = *chordOfName(shape.chord);
    Voicing voicing;
    for (int s = 1; s <= 6; ++s) voicing.frets[static_cast<std::size_t>(s - 1)] = shape.fret(s);
    expectPlays(voicing, chord, guitar, 0);
    // And the chord practice offers it.
    bool offered = false;
    for (const Voicing& v : voicingsOf(chord, guitar, 0)) offered |= v.fromTable && v.frets == voicing.frets;
    EXPECT_TRUE(offered) << shape.chord;
  }
}

}  // namespace
}  // namespace fw
