#pragma once

#include <string_view>
#include <vector>

#include "platform/pitch.h"

namespace fw {

// One piece of a music-macro string: a tone (frequencyHz > 0) or a pause (frequencyHz == 0).
struct Tone {
  double frequencyHz = 0;
  double durationSeconds = 0;  // the piece's full length on the timeline
  double soundingSeconds = 0;  // how much of it sounds: all of it in legato, less in normal/staccato
};

// The music-macro language of the speaker: "o0".."o6" octave, "t32".."t255" tempo in quarter notes
// a minute, "a".."g" with "+" (or "#") for a sharp and "-" for a flat, "p" a pause, a length 1..64
// after a note or pause (default 4), "ml" legato, "mn" normal, "ms" staccato; blanks are ignored.
// Tempo, octave and articulation persist from one string to the next, as on the speaker.
class MusicMacro {
 public:
  static constexpr int kStartTempo = 120;
  static constexpr int kStartOctave = 2;

  // Parses one string into its pieces. A string that does not parse is a programming error: it
  // throws std::invalid_argument naming the string, and the state stays as it was.
  std::vector<Tone> parse(std::string_view macro);

  int tempo() const { return tempo_; }
  int octave() const { return octave_; }
  // The A4 the notes of the strings parsed from now on are tuned from (pitch.h), 440 Hz at start.
  void tuneTo(double a4Hz) { a4Hz_ = a4Hz; }
  double a4Hz() const { return a4Hz_; }

  // Equal temperament from A4 (pitch.h); octave 0 starts at the C below the guitar's low E (65.41 Hz
  // from the standard A4).
  static double frequencyHz(int octave, int semitoneAboveC, double a4Hz = pitch::kStandardA4Hz);

 private:
  enum class Articulation { normal, legato, staccato };
  int tempo_ = kStartTempo;
  int octave_ = kStartOctave;
  double a4Hz_ = pitch::kStandardA4Hz;
  Articulation articulation_ = Articulation::normal;
};

}  // namespace fw
