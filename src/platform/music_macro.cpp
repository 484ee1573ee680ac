/*
 * Turns a music macro string into a list of tones, each with its pitch, length and sounding time.
 * A small reader hands out lower-cased commands with blanks skipped, and the parse loop acts on
 * them: notes and rests append a tone, while octave, tempo and articulation commands change what
 * the notes after them use. Those settings carry over to the next string, but a rejected string
 * throws std::invalid_argument and changes none of them.
 */
#include "platform/music_macro.h"

#include <cctype>
#include <stdexcept>
#include <string>

#include "platform/pitch.h"

namespace fw {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  bool atEnd() {
    skipBlanks();
    return pos_ >= text_.size();
  }
  // Does not check for the end: call it only after atEnd() returned false or a peek succeeded.
  char next() {
    skipBlanks();
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_++])));
  }
  bool peekIs(char c) {
    skipBlanks();
    return pos_ < text_.size() && std::tolower(static_cast<unsigned char>(text_[pos_])) == c;
  }
  bool peekDigit() {
    skipBlanks();
    return pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]));
  }
  // A whole number, or -1 when none follows.
  int number() {
    if (!peekDigit()) return -1;
    int value = 0;
    // The peek skips blanks too, so "1 6" reads as 16.
    while (peekDigit()) {
      value = value * 10 + (text_[pos_++] - '0');
      // Stops before the int can overflow; a value this large is beyond what any caller accepts,
      // so the unread digits don't matter.
      if (value > 100000) return value;
    }
    return value;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

[[noreturn]] void reject(std::string_view macro, const char* why) {
  throw std::invalid_argument("music macro \"" + std::string(macro) + "\": " + why);
}

}  // namespace

double MusicMacro::frequencyHz(int octave, int semitoneAboveC, double a4Hz) {
  // The macro's octave 0 is the one starting at C2.
  return pitch::frequencyHz(pitch::noteNumber(0, octave + 2) + semitoneAboveC, a4Hz);
}

std::vector<Tone> MusicMacro::parse(std::string_view macro) {
  // Work on copies so a rejected string leaves the player as it was.
  int tempo = tempo_;
  int octave = octave_;
  Articulation articulation = articulation_;
  std::vector<Tone> tones;
  Reader reader(macro);

  const auto readLength = [&]() {
    const int length = reader.number();
    // A bare "c" is the same as "c4"; a written 0 is still rejected.
    if (length == -1) return 4;
    if (length < 1 || length > 64) reject(macro, "length out of range");
    return length;
  };
  const auto addPiece = [&](double frequency, int length) {
    Tone tone;
    tone.frequencyHz = frequency;
    // Four beats of 60 / tempo seconds make a whole note: at tempo 120, length 4 lasts 240 / 480 =
    // 0.5 s.
    tone.durationSeconds = 240.0 / (static_cast<double>(tempo) * length);
    double sounding = 1.0;
    // The rest of the duration is silence, which separates repeated notes: 0.5 s sounds for 0.4375
    // s.
    if (frequency > 0 && articulation == Articulation::normal) sounding = 7.0 / 8.0;
    if (frequency > 0 && articulation == Articulation::staccato) sounding = 3.0 / 4.0;
    tone.soundingSeconds = frequency > 0 ? tone.durationSeconds * sounding : 0.0;
    tones.push_back(tone);
  };

  while (!reader.atEnd()) {
    const char command = reader.next();
    if (command >= 'a' && command <= 'g') {
      int semitone = *pitch::letterPitchClass(command);
      if (reader.peekIs('+') || reader.peekIs('#')) {
        reader.next();
        ++semitone;
      } else if (reader.peekIs('-')) {
        reader.next();
        // May go below 0: "c-" gives -1, the B under this octave's C.
        --semitone;
      }
      addPiece(frequencyHz(octave, semitone, a4Hz_), readLength());
    } else if (command == 'p') {
      addPiece(0.0, readLength());
    } else if (command == 'o') {
      const int value = reader.number();
      // A missing number arrives as -1 and is rejected here as well.
      if (value < 0 || value > 6) reject(macro, "octave must be 0 to 6");
      octave = value;
    } else if (command == 't') {
      const int value = reader.number();
      if (value < 32 || value > 255) reject(macro, "tempo must be 32 to 255");
      tempo = value;
    } else if (command == 'm') {
      if (reader.atEnd()) reject(macro, "'m' without an articulation");
      const char kind = reader.next();
      if (kind == 'l') {
        articulation = Articulation::legato;
      } else if (kind == 'n') {
        articulation = Articulation::normal;
      } else if (kind == 's') {
        articulation = Articulation::staccato;
      } else {
        reject(macro, "unknown 'm' command");
      }
    } else {
      reject(macro, "unknown command");
    }
  }
  tempo_ = tempo;
  octave_ = octave;
  articulation_ = articulation;
  return tones;
}

}  // namespace fw
