#include "music/chord_voicing.h"

#include <algorithm>
#include <climits>
#include <span>

#include "music/note_table.h"

namespace fw {

namespace {

// Enough for a choice of places on the neck, few enough to step through.
constexpr int kSearchedVoicings = 3;

int bitOf(int note) {
  return 1 << pitch::pitchClass(note);
}

struct Fretted {
  int string;
  int fret;  // above the capo, 1 up
};

// Fingers for notes in order of fret, then string: each finger one past the one before at least,
// and, where the hand has fingers to spare, one finger a fret (the index on the lowest fret).
// Nothing when that takes more than kFingers.
bool assignFingers(std::span<const Fretted> notes, int lowestFret, std::array<int, kMostStrings>& fingers) {
  const int count = static_cast<int>(notes.size());
  if (count > kFingers) return false;
  int previous = 0;
  for (int i = 0; i < count; ++i) {
    const Fretted& note = notes[static_cast<std::size_t>(i)];
    const int spare = kFingers - (count - 1 - i);  // the highest finger this note may take
    const int finger = std::min(std::max(previous + 1, 1 + note.fret - lowestFret), spare);
    fingers[static_cast<std::size_t>(note.string - 1)] = finger;
    previous = finger;
  }
  return true;
}

// A fingering's merit, higher the better: every string that sounds fills the strum, a string left
// out between sounding ones breaks it, and the lower on the neck the easier: three frets lower is
// worth a string more, so a full chord high up gives way to one of five strings near the nut.
int merit(const Voicing& voicing, int capo) {
  int sounding = 0;
  int gaps = 0;
  int lowest = INT_MAX;
  int first = 0;
  int last = 0;
  for (int s = 1; s <= voicing.stringCount; ++s) {
    const int fret = voicing.fret(s);
    if (fret == kMuted) continue;
    ++sounding;
    if (first == 0) first = s;
    last = s;
    if (fret > capo) lowest = std::min(lowest, fret - capo);
  }
  for (int s = first; s <= last; ++s) gaps += voicing.fret(s) == kMuted ? 1 : 0;
  if (lowest == INT_MAX) lowest = 0;
  return 10 * sounding - 30 * gaps - 3 * lowest;
}

// The search, string by string from the lowest: each string muted, open, or at a fret that sounds a
// tone of the chord, within the span of the frets fingered so far.
class VoicingSearch {
 public:
  VoicingSearch(Chord chord, const Instrument& instrument, int capo, int span)
      : chord_(chord), instrument_(instrument), capo_(capo), span_(span), tones_(tonesOf(chord)) {
    current_.stringCount = instrument.stringCount;
  }

  std::vector<Voicing> run() {
    step(1, INT_MAX, INT_MIN);
    return std::move(found_);
  }

 private:
  void step(int string, int lowest, int highest) {
    if (string > instrument_.stringCount) {
      if (playsChord(current_, chord_, instrument_, capo_, span_)) found_.push_back(current_);
      return;
    }
    auto& fret = current_.frets[static_cast<std::size_t>(string - 1)];
    fret = kMuted;
    step(string + 1, lowest, highest);
    const int open = instrument_.openNote(string) + capo_;
    for (int above = 0; capo_ + above <= kHighestChordFret; ++above) {
      if ((tones_ & bitOf(open + above)) == 0) continue;
      int low = lowest;
      int high = highest;
      if (above > 0) {
        low = std::min(low, above);
        high = std::max(high, above);
        if (high - low >= span_) continue;
      }
      fret = capo_ + above;
      step(string + 1, low, high);
    }
    fret = kMuted;
  }

  Chord chord_;
  const Instrument& instrument_;
  int capo_;
  int span_;
  int tones_;
  Voicing current_;
  std::vector<Voicing> found_;
};

}  // namespace

SoundedStrings soundedNotes(const Voicing& voicing, const Instrument& instrument) {
  SoundedStrings notes{};
  for (int s = 1; s <= voicing.stringCount && s <= instrument.stringCount; ++s) {
    if (voicing.fret(s) != kMuted)
      notes[static_cast<std::size_t>(s - 1)] = instrument.openNote(s) + voicing.fret(s);
  }
  return notes;
}

std::optional<std::array<int, kMostStrings>> fingersOf(const Voicing& voicing, int capo) {
  std::vector<Fretted> notes;
  for (int s = 1; s <= voicing.stringCount; ++s) {
    if (voicing.fret(s) > capo) notes.push_back({s, voicing.fret(s) - capo});
  }
  std::array<int, kMostStrings> fingers{};
  if (notes.empty()) return fingers;
  std::stable_sort(notes.begin(), notes.end(),
                   [](const Fretted& a, const Fretted& b) { return a.fret < b.fret; });
  const int lowestFret = notes.front().fret;
  if (assignFingers(notes, lowestFret, fingers)) return fingers;
  // Too many notes for a finger each: one finger lies flat across the notes of one fret as a barre.
  // It presses every string it lies across, so each string under it must be fretted there or
  // higher; on the fret of the lowest notes it reaches across all of them, on a higher fret
  // (the ring finger over the top strings) from the highest string down.
  const auto fretAbove = [&voicing, capo](int s) {
    return voicing.fret(s) == kMuted ? 0 : voicing.fret(s) - capo;
  };
  for (const Fretted& at : notes) {
    const int fret = at.fret;
    int last = 0;
    for (const Fretted& note : notes) {
      if (note.fret == fret) last = std::max(last, note.string);
    }
    int first = last;
    if (fret == lowestFret) {
      for (const Fretted& note : notes) {
        if (note.fret == fret) first = std::min(first, note.string);
      }
    } else {
      while (first > 1 && fretAbove(first - 1) >= fret) --first;
    }
    bool pressed = true;
    for (int s = first; s <= last; ++s) pressed &= fretAbove(s) >= fret;
    if (!pressed) continue;
    // The barre is fingered as its lowest note; the others under it take the same finger.
    const auto underBarre = [fret, first, last](const Fretted& note) {
      return note.fret == fret && note.string >= first && note.string <= last;
    };
    const auto lead = std::find_if(notes.begin(), notes.end(), underBarre);
    std::vector<Fretted> held;
    for (const Fretted& note : notes) {
      if (!underBarre(note) || note.string == lead->string) held.push_back(note);
    }
    std::array<int, kMostStrings> barred{};
    if (!assignFingers(held, lowestFret, barred)) continue;
    for (const Fretted& note : notes) {
      if (underBarre(note))
        barred[static_cast<std::size_t>(note.string - 1)] =
            barred[static_cast<std::size_t>(lead->string - 1)];
    }
    return barred;
  }
  return std::nullopt;
}

bool playsChord(const Voicing& voicing, Chord chord, const Instrument& instrument, int capo, int span) {
  if (voicing.stringCount != instrument.stringCount) return false;
  int sounded = 0;
  int lowestNote = INT_MAX;
  int lowestFret = INT_MAX;
  int highestFret = INT_MIN;
  for (int s = 1; s <= voicing.stringCount; ++s) {
    const int fret = voicing.fret(s);
    if (fret == kMuted) continue;
    if (fret < capo || fret > kHighestChordFret) return false;
    if (fret > capo) {
      lowestFret = std::min(lowestFret, fret);
      highestFret = std::max(highestFret, fret);
    }
    const int note = instrument.openNote(s) + fret;
    // Every note is written on the staff, whose table ends a semitone above the twelfth fret of
    // the high E.
    if (!isNoteNumber(note)) return false;
    sounded |= bitOf(note);
    lowestNote = std::min(lowestNote, note);
  }
  if (sounded == 0 || (sounded & ~tonesOf(chord)) != 0) return false;
  if ((sounded & neededTonesOf(chord)) != neededTonesOf(chord)) return false;
  if (pitch::pitchClass(lowestNote) != chord.root) return false;
  if (lowestFret != INT_MAX && highestFret - lowestFret >= span) return false;
  return fingersOf(voicing, capo).has_value();
}

std::vector<Voicing> searchVoicings(Chord chord, const Instrument& instrument, int capo, int most, int span) {
  std::vector<Voicing> all = VoicingSearch(chord, instrument, capo, span).run();
  std::vector<int> merits;
  merits.reserve(all.size());
  for (const Voicing& voicing : all) merits.push_back(merit(voicing, capo));
  std::vector<std::size_t> order(all.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&merits](std::size_t a, std::size_t b) { return merits[a] > merits[b]; });
  std::vector<Voicing> best;
  std::vector<int> startFrets;
  for (const std::size_t i : order) {
    if (static_cast<int>(best.size()) == most) break;
    const Voicing& voicing = all[i];
    int start = 0;
    for (int s = 1; s <= voicing.stringCount; ++s) {
      if (voicing.fret(s) > capo && (start == 0 || voicing.fret(s) < start)) start = voicing.fret(s);
    }
    if (std::find(startFrets.begin(), startFrets.end(), start) != startFrets.end()) continue;
    startFrets.push_back(start);
    best.push_back(voicing);
  }
  return best;
}

std::vector<Voicing> voicingsOf(Chord chord, const Instrument& instrument, int capo) {
  std::vector<Voicing> voicings;
  // A shape is tried as it stands on every tuning: under a capo, or on a guitar tuned down as a
  // whole, it sounds the chord it names moved by as many semitones, and on a tuning that changes
  // some strings it still fits where it leaves them out. The table's six strings lie on the
  // instrument's six highest.
  const int below = instrument.stringCount - 6;
  for (const ChordShape& shape : kChordShapes) {
    const std::optional<Chord> named = chordOfName(shape.chord);
    if (!named || named->type != chord.type) continue;
    Voicing voicing;
    voicing.stringCount = instrument.stringCount;
    voicing.fromTable = true;
    for (int s = 1; s <= 6; ++s) {
      const int fret = shape.fret(s);
      voicing.frets[static_cast<std::size_t>(below + s - 1)] = fret == kMuted ? kMuted : fret + capo;
    }
    if (playsChord(voicing, chord, instrument, capo)) voicings.push_back(voicing);
  }
  if (voicings.empty()) voicings = searchVoicings(chord, instrument, capo, kSearchedVoicings);
  if (voicings.empty()) voicings = searchVoicings(chord, instrument, capo, kSearchedVoicings, kStretchSpan);
  return voicings;
}

}  // namespace fw
