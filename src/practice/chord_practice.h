#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "music/chord_table.h"
#include "music/chord_voicing.h"

namespace fw {

struct Program;

// What listening to one strum against the chord shown came to: right, and the words to show
// ("Right", or what was heard), at most two lines of 16 apart by "; " ("Heard Am; A on 5th string").
struct StrumVerdict {
  bool right = false;
  std::string told;
};

// The listened check of a strum: given the chord shown as the notes its strings sound (string 1
// the lowest; nothing for a string not played), it listens for one strum on the guitar and says
// what it heard; nothing when the learner leaves first. The chord screen offers "l" to listen only
// when it is given one, and moves on to the next chord after a right strum.
using StrumCheck = std::function<std::optional<StrumVerdict>(Program& program, const SoundedStrings& target)>;

// The chord-change drill of a row of chords (practice/chord_drill.h), with the row's title.
using ChordDrill =
    std::function<void(Program& program, std::span<const Chord> chords, std::string_view title)>;

// The chord screen: the chords in order, each drawn on the neck and the staff and strummed, the
// first of its voicings shown; the keys step through the chords and their voicings. `title` names
// the row of chords in the panel (empty for a chord alone). A row given a check and a drill offers
// "d" for the drill.
void practiseChords(Program& program, std::span<const Chord> chords, std::string_view title,
                    const StrumCheck& check = nullptr, const ChordDrill& drill = nullptr);

// The chord screen as the drill shows it: chord `shown` of the row in its first shape, the key
// help only "e" and the word "Drilling"; and the drill's words in the verdict's two lines.
void drawDrillScreen(Program& program, std::span<const Chord> chords, std::size_t shown,
                     std::string_view title);
void printChordVerdict(Program& program, std::string_view text);

// The chord practice, from the main menu: a chord of a root and a type, a progression of the table
// in that root's key, or a line of chords typed.
void chordPractice(Program& program, const StrumCheck& check, const ChordDrill& drill = nullptr);
void chordPractice(Program& program);
// The same, a strum checked by listening to the guitar on "l" (practice/chord_listen.h), and a
// row's chord changes drilled on "d".
void listenedChordPractice(Program& program);

}  // namespace fw
