#pragma once

#include <string>
#include <string_view>

namespace fw {

struct Program;

// The music-macro string for one note (its noteText, or "p" for a rest) of noteLength sixteenths:
// "ml" and whole notes, then at most one half, quarter, eighth and sixteenth. A fractional length
// rounds up to whole sixteenths; zero or less gives "ml" alone. Muted ("Y"), the note becomes a rest
// of the same length so the pace does not change.
std::string playString(std::string_view noteText, double noteLength, std::string_view mute);

// Sounds a note's noteText (or "p") for program.noteLength, honouring the mute setting; returns
// when it has sounded.
void playNote(Program& program, std::string_view noteText);
// Names note n beside the staff, writes it on the staff, marks it on the fretboard and sounds it.
// A note the settings' instrument does not reach (on the standard guitar, any number outside
// 1..37) does nothing at all.
void showNote(Program& program, int n);
// The same without sounding it: named, written and marked.
void markNote(Program& program, int n);
// Takes the note off the staff and the fretboard and keeps silence for one note length.
void clearAndRest(Program& program);

}  // namespace fw
