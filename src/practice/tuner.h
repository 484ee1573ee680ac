#pragma once

#include <string>
#include <string_view>

#include "platform/pitch.h"
#include "shell/instruments.h"

namespace fw {

struct Program;

// The tuning aid: sounds one open string of the instrument over and over, a quarter note on and a quarter
// rest off, shown on the staff and the fretboard, until another string, "s" (silence) or "e" (back to the
// caller). It sends no tempo: the notes go at the tempo last sent, 120 before any. The main menu
// takes the capo off around it.
//
// "l" listens instead: the guitar's pitch is shown against the nearest open string of its tuning (or, after
// "c", the nearest note), named, marked on the staff and the neck, as a signed number of cents and as a
// needle in the key help's box, with a mark when it is in tune. The next key ends listening and
// counts as typed in the tuner ("l" again goes back to silence).
void tuner(Program& program);
// The practice screen's frames and staff with the tuner's key help.
void drawTunerScreen(Program& program);

// What the tuner does next, from the key read between two cycles (or "" when none) and the current
// selection tunerKey: a string key "1" up to the instrument's number of strings ("6" on a guitar
// of six), "s" or "e" is taken, anything else keeps tunerKey.
std::string tunerChoice(std::string_view key, std::string_view tunerKey, int stringCount = 6);

// Within this many cents a string counts as in tune.
constexpr double kInTuneCents = 1.0;

// What the listening tuner shows for a frequency heard (0: nothing heard).
struct TunerReading {
  bool heard = false;
  int note = 0;    // the note it is measured against, on the neck's numbering
  int string = 0;  // the open string (1 the lowest) that note is, 0 in chromatic mode
  double cents = 0;
  bool inTune = false;
};
// Against the nearest open string of the instrument, or in chromatic mode the nearest note, the
// notes tuned from the given A4.
TunerReading tunerReading(double frequencyHz, bool chromatic, const Instrument& instrument = standardGuitar(),
                          double a4Hz = pitch::kStandardA4Hz);
// A signed whole number of cents: "-10 cents", "+3 cents", "0 cents".
std::string centsText(double cents);

}  // namespace fw
