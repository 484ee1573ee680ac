#pragma once

#include "shell/instruments.h"

namespace fw {

struct Program;
struct Song;

// What one slot of a song does when play reaches it.
struct SongStep {
  enum class Kind {
    end,   // the song is over: its end mark, or play would leave the song's slots
    pass,  // nothing sounds and no time passes: a separator, a repeat mark, an unknown code
    rest,  // silence of `length` sixteenths
    note,  // song note `code` (before the keyshift) for `length` sixteenths
  };
  Kind kind = Kind::end;
  int nextSlot = 0;
  int code = 0;
  double length = 0;  // of a note or rest, at most Song::kLongestLength
};

// The slot stepping of a song as a decision: what `slot` does and where play goes on. A repeat
// mark counts its pass in the counter slot after it: while the passes made are short of the repeat
// count play goes back to the mark's target, after that the counter starts again from 0 and play
// goes on past the counter. Play never leaves slots 1 to 996: a target outside them, or running
// past slot 996, is the end of the song.
SongStep stepSong(Song& song, int slot);

// The note a song's note slot shows and sounds on the instrument: its code raised by the keyshift,
// at most the top of the neck; 0 when that lies below the lowest note fretted at the capo, where it
// cannot be played and is passed over. Songs sound nothing below note 1, the lowest a song file
// writes (code 0 never sounds, as it never has), whatever the instrument reaches.
int songNote(int code, int keyshift, int capo, const Instrument& instrument = standardGuitar());

// The note slots of a song, raised by the keyshift, that the standard guitar plays and the
// instrument does not reach: above its top (played as the top) and below its lowest open string
// (passed over). Both are 0 on the standard guitar, whatever the song.
struct NotesOutOfReach {
  int above = 0;
  int below = 0;
};
NotesOutOfReach notesOutOfReach(const Song& song, int keyshift, const Instrument& instrument);

// Sets every pass counter of the song to 0, so each play of a song sounds the same however the
// last one ended.
void resetPassCounters(Song& song);

// Plays the song program.settings.songNumber on the practice screen, continuously (modeKey
// playMode::continuous) or one slot a key (playMode::step), with the play keys of the scale player;
// at the song's end it waits for a key. Continuous play goes round a looped section (or the whole
// song while the speed trainer runs) pass after pass, but never after a pass that showed no note
// with a length: it then waits as at the end. A restart plays from slot 1 the song the settings then
// name. A song the table does not hold, at the start or at a restart, is reported and not played.
// Leaves the screen cleared and the clock held.
void playSong(Program& program);

// The message for a song the table does not hold (or for no song file at all), on the menu frame,
// until a key.
void showAbsentSong(Program& program);

}  // namespace fw
