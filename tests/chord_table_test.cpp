#include "music/chord_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/chord_voicing.h"
#include "music/note_table.h"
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
    text +=
        (s > 1 ? " " : "") + (voicing.fret(s) == kMuted ? std::string("x") : std::to_string(voicing.fret(s)));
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
    EXPECT_TRUE(isNoteNumber(note)) << "a note the staff cannot write: " << where;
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
    for (int i = 0; i < type.count; ++i)
      inChord |= (chord.root + type.intervals[static_cast<std::size_t>(i)]) % 12 == pc;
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
          ASSERT_FALSE(voicings.empty())
              << chordName(chord) << " on " << instrument.name << ", capo " << capo;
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

// Voicings written as the table writes them: "x32010".
Voicing voicingOf(std::string_view frets, int capo = 0) {
  Voicing voicing;
  voicing.stringCount = static_cast<int>(frets.size());
  for (std::size_t i = 0; i < frets.size(); ++i)
    voicing.frets[i] =
        frets[i] == 'x' ? kMuted : (frets[i] >= 'a' ? frets[i] - 'a' + 10 : frets[i] - '0') + capo;
  return voicing;
}

TEST(ChordTable, FingersAreOneANoteOrABarreAndNothingForMoreThanFourFingers) {
  struct Case {
    const char* frets;  // 'a'.. for 10..
    int capo;
    const char* fingers;  // "-" for no fingering
  } cases[] = {
      {"x32010", 0, "032010"}, {"320003", 0, "210003"}, {"xx0232", 0, "000132"},
      {"022100", 0, "023100"}, {"133211", 0, "134211"},  // the E-shape barre: the index across the first fret
      {"x13331", 0, "012341"},  // the A shape: the index barre, a finger each on the third fret
      {"x32333", 0, "021333"},  // C9: the ring finger across the top strings
      {"x24442", 1, "012341"},  // the B shape under a capo at 1: fingers count from the capo
      {"x02220", 2, "001230"},  // the A shape under a capo at 2: the capo is its open strings
      {"a70988", 0, "410322"},  // a barre over the top strings with a finger above it on one of them
      {"1x1111", 0, "-"},       // a barre cannot lie across a string left out
      {"x1234x", 0, "012340"}, {"123454", 0, "-"},  // five fingers' worth
  };
  for (const Case& c : cases) {
    const auto fingers = fingersOf(voicingOf(c.frets, c.capo), c.capo);
    std::string got = "-";
    if (fingers) {
      got.clear();
      for (std::size_t i = 0; i < std::string_view(c.frets).size(); ++i)
        got += static_cast<char>('0' + (*fingers)[i]);
    }
    EXPECT_EQ(got, c.fingers) << c.frets << " capo " << c.capo;
  }
}

TEST(ChordTable, PlaysChordRefusesNotesOutsideTheChordAMissingToneAndARootThatIsNotLowest) {
  const Instrument guitar = standardGuitar();
  const Chord c = *chordOfName("C");
  const Chord c9 = *chordOfName("C9");
  EXPECT_TRUE(playsChord(voicingOf("x32010"), c, guitar, 0));
  EXPECT_FALSE(playsChord(voicingOf("x32000"), c, guitar, 0)) << "D outside C major";
  EXPECT_FALSE(playsChord(voicingOf("x3201x"), *chordOfName("C7"), guitar, 0)) << "no seventh";
  EXPECT_FALSE(playsChord(voicingOf("032010"), c, guitar, 0)) << "E below the root";
  EXPECT_FALSE(playsChord(voicingOf("x32010", 0), c, guitar, 1)) << "a fret below the capo";
  EXPECT_FALSE(playsChord(voicingOf("x3x015"), c, guitar, 0)) << "wider than four frets";
  // A ninth chord may leave out its fifth, nothing else.
  EXPECT_TRUE(playsChord(voicingOf("x3233x"), c9, guitar, 0));
  EXPECT_FALSE(playsChord(voicingOf("x32x33"), c9, guitar, 0)) << "no seventh";
}

TEST(ChordTable, OtherTuningsTakeTheTableWhereItFitsAndTheSearchElsewhere) {
  const Instrument guitar = standardGuitar();
  Settings dropD;
  dropD.tuning = "Drop D";
  Settings seven;
  seven.tuning = "Seven-string";
  // The open D has no low string to change; the open E's low string is now a D.
  EXPECT_TRUE(voicingsOf(*chordOfName("D"), instrumentOf(dropD), 0).front().fromTable);
  EXPECT_FALSE(voicingsOf(*chordOfName("E"), instrumentOf(dropD), 0).front().fromTable);
  // Seven strings: the table's six on the highest, the low B left out.
  const Voicing g = voicingsOf(*chordOfName("G"), instrumentOf(seven), 0).front();
  EXPECT_TRUE(g.fromTable);
  EXPECT_EQ(g, (Voicing{{kMuted, 3, 2, 0, 0, 0, 3}, 7, true}));
  // DADGAD's C, found by the search: near the nut rather than all six strings up at the seventh fret.
  Settings dadgad;
  dadgad.tuning = "DADGAD";
  const Voicing c = voicingsOf(*chordOfName("C"), instrumentOf(dadgad), 0).front();
  EXPECT_FALSE(c.fromTable);
  for (int s = 1; s <= 6; ++s) EXPECT_LE(c.fret(s), 4) << fretsText(c);
  // Tuned down a half step, the table's shapes sound a semitone lower: A is the shape of A#.
  Settings halfDown;
  halfDown.tuning = "Half step down";
  EXPECT_EQ(voicingsOf(*chordOfName("A"), instrumentOf(halfDown), 0).front(),
            (Voicing{{kMuted, 1, 3, 3, 3, 1, kMuted}, 6, true}));
  // A capo at 3: the frets count from it, and F is the shape of D moved up.
  const std::vector<Voicing> f = voicingsOf(*chordOfName("F"), guitar, 3);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0], (Voicing{{kMuted, kMuted, 3, 5, 6, 5, kMuted}, 6, true}));
  EXPECT_EQ(f[1], (Voicing{{kMuted, 8, 10, 10, 10, 8, kMuted}, 6, true}));
}

TEST(ChordTable, NamesReadAsTypedAndAreWrittenWithSharps) {
  struct Case {
    const char* typed;
    const char* written;  // "" where it names no chord
  } cases[] = {
      {"C", "C"},         {"em", "Em"},       {"Bb7", "A#7"},   {"C#maj7", "C#maj7"}, {"F#m7", "F#m7"},
      {"Dsus2", "Dsus2"}, {"Asus4", "Asus4"}, {"Bdim", "Bdim"}, {"Gaug", "Gaug"},     {"A6", "A6"},
      {"E9", "E9"},       {"E5", "E5"},       {"H", ""},        {"Cmin", ""},         {"", ""},
      {"C#b", ""},        {"c M", ""},
  };
  for (const Case& c : cases) {
    const std::optional<Chord> chord = chordOfName(c.typed);
    EXPECT_EQ(chord ? chordName(*chord) : std::string(), c.written) << c.typed;
  }
}

TEST(ChordTable, ALineOfChordsReadsInOrderOrNamesTheWordThatIsNoChord) {
  const ChordLine line = readChordLine("  G D  Em C ");
  ASSERT_TRUE(line.read());
  std::string names;
  for (const Chord& chord : line.chords) names += chordName(chord) + " ";
  EXPECT_EQ(names, "G D Em C ");
  EXPECT_EQ(readChordLine("G H Em Q").refused, "H");
  EXPECT_FALSE(readChordLine("G H Em").read());
  EXPECT_FALSE(readChordLine("   ").read());
  EXPECT_FALSE(readChordLine("C C C C C C C C C C C C C").read()) << "thirteen";
  EXPECT_TRUE(readChordLine("C C C C C C C C C C C C").read());
}

TEST(ChordTable, ProgressionsGoInTheKeyGiven) {
  struct Case {
    const char* name;
    int key;
    const char* chords;
  } cases[] = {
      {"I-IV-V", 7, "G C D "},
      {"ii-V-I", 0, "Dm7 G7 Cmaj7 "},
      {"12-bar blues", 9, "A7 A7 A7 A7 D7 D7 A7 A7 E7 D7 A7 E7 "},
      {"I-V-vi-IV", 2, "D A Bm G "},
  };
  ASSERT_EQ(std::size(cases), kProgressions.size());
  for (std::size_t i = 0; i < kProgressions.size(); ++i) {
    EXPECT_EQ(kProgressions[i].name, cases[i].name);
    const auto chords = chordsOf(kProgressions[i], cases[i].key);
    std::string names;
    for (int k = 0; k < kProgressions[i].count; ++k)
      names += chordName(chords[static_cast<std::size_t>(k)]) + " ";
    EXPECT_EQ(names, cases[i].chords);
  }
}

}  // namespace
}  // namespace fw
