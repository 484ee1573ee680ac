#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fw {

struct Program;
struct SongTable;
class SequentialFile;

// A song file: ten titles, then records of three numbers (slot, code, value) until the end of the
// file. A header record (code -8) starts the song its value names; every other record fills the
// next slot of that song. A record whose slot number is ahead of the next free slot gets one
// separator in front of it; one behind it, or past the last slot a song can hold, is corrupt.
// Reading replaces the titles and the present flags and overwrites only the slots it fills.

// The longest song file read. Ten songs of 996 slots, each record three fields of at most 255
// characters, make under 8 MB even written as long as the fields allow (what fretwise-import writes
// is under 150 KB); twice that leaves room for blanks, comments after a song and a song given twice.
// A file longer than this is none of ours and is not read at all: it is refused as one that cannot
// be opened.
constexpr std::size_t kLongestSongFile = std::size_t{16} << 20;

// What reading the records found.
struct SongFileRead {
  bool corrupt = false;
};

// Reads the titles and records of the file's bytes into the table (nothing about opening or
// messages). A record is corrupt, and the ones after it are not read, when: its slot number is
// behind the next free slot or that slot is past 995; a header names no song 0 to 9; a code is not a
// whole number an int holds; a field is longer than any number; it comes before the file's first
// header; the file ends inside it. Blank lines and blanks at the end of the file are no record.
SongFileRead readSongFields(std::string_view bytes, SongTable& table);
// The same for the rest of a file opened for reading; a read that fails sets the file's flag and
// gives what came before it.
SongFileRead readSongFields(SequentialFile& file, SongTable& table);

// Reads the named song file into the song table, with the messages for a file that cannot be
// opened and for corrupt data and their "hit any key" waits.
void readSongFile(Program& program, const std::string& name);
// The song menu's "r": asks for a file name, starting from the last one, and reads that file.
void chooseSongFile(Program& program);

}  // namespace fw
