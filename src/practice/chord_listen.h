#pragma once

#include <optional>
#include <string>

#include "platform/chord_check.h"
#include "practice/chord_practice.h"

namespace fw {

struct Instrument;

// The chord check as a target: each sounding string's note as a MIDI key, one entry a string of the
// instrument, the lowest first.
ChordTarget chordTargetOf(const SoundedStrings& sounded, const Instrument& instrument);

// A verdict in the words the chord screen shows, two short lines apart by "; ": "Right", with a
// hint where a string may have been a fret off ("Right; 2nd a fret low"); or what was heard,
// "Heard Am", with the string that sounded a note outside the chord where the check can tell
// ("Heard C7; A# on 3rd string"). Strings are counted as guitarists count them, the highest the
// 1st; `target` is the one the check judged by.
StrumVerdict verdictWords(const ChordVerdict& verdict, const ChordTarget& target);

// The listened check of the chord screen: listens to the guitar until the check judges a strum,
// showing the input's level and its notices meanwhile; nothing when "e" or Escape leaves first.
std::optional<StrumVerdict> listenForStrum(Program& program, const SoundedStrings& target);

}  // namespace fw
