#pragma once

#include <string>
#include <vector>

#include "platform/write_lock.h"
#include "shell/song_table.h"

namespace fw::import {

// The longest title the song list and the song menu show whole.
constexpr std::size_t kTitleWidth = 21;

// A title as the song file and the screen can hold it: in the PC character set the screen draws
// (letters it lacks become "?"), without double quotes (which would end the quoted field; they
// become ') or control characters, cut to 21 characters. `notes` gets a line for each change.
std::string fittedTitle(const std::string& utf8Title, std::vector<std::string>& notes);

// The lock of the song file's folder, held from reading the song file to writing its new version, so
// that two imports into one file at once both keep their songs: the second waits for the first.
// Throws ImportFailure when another writer keeps it for the whole wait.
WriteLock lockSongFile(const std::string& path, const LockWait& wait = {});

// The song file as it is: read by the program's own reader. A file that does not exist reads as
// ten empty titles and no songs. A file the reader finds corrupt, or cannot read, throws
// ImportFailure: rewriting it would lose what the reader did not get to.
SongTable readExistingSongFile(const std::string& path, bool& existed);

// The text of a song file holding the table: ten quoted titles, then for every present song its
// header and its slots up to its end mark, one "slot,code,value" record a line, every line ending
// in CR LF. Read back by the program, it gives the same titles, songs and slots.
std::string songFileText(const SongTable& table);

// Puts the song in the table under its number.
void putSong(SongTable& table, int number, const std::string& title, const std::vector<SongSlot>& slots);

// Writes the text over the file through a temporary file beside it, renamed over the target only
// once it is written whole, under the lock taken before the file was read; throws ImportFailure,
// saying why, when that fails (the old file is then untouched). A song file that is a symbolic link
// stays one: the file it leads to gets the new text.
void writeSongFile(const std::string& path, const std::string& text, const WriteLock& lock);

}  // namespace fw::import
