#pragma once

#include <string>

namespace fw {

struct Program;
struct SongTable;
class SequentialFile;

// A song file: ten titles, then records of three numbers (slot, code, value) until the end of the
// file. A header record (code -8) starts the song its value names; every other record fills the
// next slot of that song. A record whose slot number is ahead of the next free slot gets one
// separator in front of it; one behind it, or past the last slot a song can hold, is corrupt.
// Reading replaces the titles and the present flags and overwrites only the slots it fills.

// What reading the records found.
struct SongFileRead {
  bool corrupt = false;
};

// Reads the titles and records into the table (nothing about opening or messages). A record is
// corrupt, and the ones after it are not read, when: its slot number is behind the next free slot
// or that slot is past 995; a header names no song 0 to 9; a code is not a whole number an int holds; it
// comes before the file's first header; the file ends inside it. Blank lines and blanks at the end of the
// file are no record.
SongFileRead readSongFields(SequentialFile& file, SongTable& table);

// Reads the named song file into the song table, with the messages for a file that cannot be
// opened and for corrupt data and their "hit any key" waits.
void readSongFile(Program& program, const std::string& name);
// The song menu's "r": asks for a file name, starting from the last one, and reads that file.
void chooseSongFile(Program& program);

}  // namespace fw
