/*
 * Runs one import from raw arguments to exit status: the arguments become one struct, the input is
 * read whole into memory, and its first bytes and extension choose between three readers that all
 * fill a Score. From there the tracks are either listed or one melody is chosen, converted and put
 * into the song file. Refusals travel as a thrown ImportFailure that gains context on its way up
 * and is turned into a message and a status in a single place. The order matters: the melody is
 * converted before the song file is locked, and the lock spans both reading and writing that file.
 */
#include "import_command.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "import_failure.h"
#include "midi_reader.h"
#include "musicxml_reader.h"
#include "mxl_reader.h"
#include "platform/version.h"
#include "song_file_update.h"
#include "song_slots.h"

namespace fw::import {

namespace {

// The short form, which usage() puts after the reason for a refused command line; the long kHelp
// is printed only on request.
constexpr const char* kUsage =
    "usage: fretwise-import FILE --list\n"
    "       fretwise-import FILE [--track N] --song N [--title TEXT]\n"
    "                       [--transpose N] [--octave N] [--no-bars] SONGFILE\n";

// The limits in this text are typed out, not computed from kLargestInput, kLargestMidiFile,
// kWidestTransposition or SongTable::kSongs, so a change to one of those needs a change here too.
constexpr const char* kHelp = R"(usage: fretwise-import FILE --list
       fretwise-import FILE [--track N] --song N [--title TEXT]
                       [--transpose N] [--octave N] [--no-bars] SONGFILE

Turns the melody of a MIDI file (.mid) or of an uncompressed MusicXML score
(.musicxml, .xml) into a song of a Fretwise song file, to be practised on the
neck and the staff. A compressed MusicXML score (.mxl) is read as well.

  --list        shows the tracks (MIDI) or parts (MusicXML) with their number
                of notes, their lowest and highest notes and whether they hold
                chords (a track of drums alone is shown as such: it cannot be
                imported); writes nothing
  --track N     the track or part to import, counted from 1 as --list shows
                them (--part N is the same); needed only when more than one
                holds notes
  --song N      the song to write, 0 to 9; the file's other songs stay as they
                are, and a file that does not exist is made with nine empty
                titles
  --title TEXT  the song's title (default: the score's title, else the track's
                name, else the file's name); a title longer than 21 characters
                is cut there, with a note
  --transpose N moves the melody by N semitones, up or down (-24 to 24), before
                the octave move; for a melody that no octave move puts on the
                neck
  --octave N    moves the melody by N octaves (default: the smallest move that
                puts every note on the neck, E2 to E5; the move made is
                reported)
  --no-bars     no separator at the bar lines
  --help        shows this text
  --version     shows the version

The song plays one note at a time (the top note of a chord), with the lengths
rounded to sixteenths; gaps become rests. Plain repeats of a score become
repeat marks with their counts; volta brackets, da capo, dal segno, coda and
fine are written out in full. A note names the tunings of the program's
instrument menu that do not reach all of the song's notes, and what play does
with them there. The song file is written to a new file beside it that replaces
it only once it is complete: a failed import leaves the song file as it was.

Exit status:
  0  done
  1  FILE cannot be read: missing, damaged (the message names the line or
     byte), larger than 32 MB (a MIDI file 4 MB), or of a kind that is not
     read (a timewise score, SMPTE-timed MIDI)
  2  wrong command line, or no such track or part
  3  the melody does not fit a song: no notes (or drums alone), notes wider
     than the neck's three octaves, notes that no whole-octave move puts on
     the neck (the message names the --transpose that does), more than 995
     slots, or an --octave that moves notes off the neck
  4  SONGFILE is corrupt or cannot be read or written; it is left as it was
)";

// An empty optional means that the option was not given, which differs from a given 0: without
// --octave the converter picks the move, while --octave 0 asks for none. With --list, songFile
// stays empty and song may be unset.
struct Arguments {
  std::string input;
  std::string songFile;
  bool list = false;
  std::optional<int> track;
  std::optional<int> song;
  std::optional<std::string> title;
  std::optional<int> octave;
  int transposition = 0;
  bool bars = true;
};

// Never returning lets callers use it in the middle of an expression or as the last statement of a
// function with a result. The message ends with the newline of kUsage, which runImport relies on
// to add no second one.
[[noreturn]] void usage(const std::string& why) {
  throw ImportFailure{exitStatus::usage, why + "\n" + kUsage};
}

// Accepts the text only if strtol consumes it to the end: "12x" leaves rest at the x and is
// refused. Empty text needs its own test, as strtol gives 0 for it with rest already at the
// terminator. A number too large for a long comes back as the largest or smallest long, so the
// range test catches it without a look at errno.
int wholeNumber(const std::string& option, const std::string& text, int lowest, int highest) {
  char* rest = nullptr;
  const long value = std::strtol(text.c_str(), &rest, 10);
  if (text.empty() || *rest != '\0' || value < lowest || value > highest)
    usage(option + " wants a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest) +
          ", not \"" + text + "\"");
  return static_cast<int>(value);
}

// Options and file names may be mixed in any order; only the order of the file names among
// themselves counts. An option given twice keeps its last value.
Arguments parseArguments(const std::vector<std::string>& arguments) {
  Arguments parsed;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next argument and moves i onto it, so the loop does not see the value again as an
    // option or a file. The value is taken whatever it starts with, which is what lets "--octave
    // -1" work.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= arguments.size()) usage(argument + " wants a value");
      return arguments[++i];
    };
    if (argument == "--list") {
      parsed.list = true;
    } else if (argument == "--track" || argument == "--part") {
      parsed.track = wholeNumber(argument, value(), 1, 100000);
    } else if (argument == "--song") {
      parsed.song = wholeNumber(argument, value(), 0, SongTable::kSongs - 1);
    } else if (argument == "--title") {
      parsed.title = value();
    } else if (argument == "--octave") {
      parsed.octave = wholeNumber(argument, value(), -10, 10);
    } else if (argument == "--transpose") {
      parsed.transposition = wholeNumber(argument, value(), -kWidestTransposition, kWidestTransposition);
    } else if (argument == "--no-bars") {
      parsed.bars = false;
    } else if (argument.starts_with("--")) {
      // Only a double dash marks an option; a name such as "-tune.mid" falls through to the files.
      usage("unknown option " + argument);
    } else {
      files.push_back(argument);
    }
  }
  if (files.empty()) usage("which file?");
  parsed.input = files[0];
  // Returns before the checks for a song number and a song file, which a listing does not need;
  // other options given along with --list have no effect.
  if (parsed.list) {
    if (files.size() > 1) usage("--list reads one file and writes none");
    return parsed;
  }
  // No files at all was refused above, so fewer than two means exactly one here: the input without
  // a song file.
  if (files.size() != 2)
    usage(files.size() < 2 ? "which song file to write?" : "one file to read, one song file");
  if (!parsed.song) usage("which song of the song file? --song 0 to 9");
  parsed.songFile = files[1];
  return parsed;
}

// Gives the extension with its dot in lower case, so "Tune.MID" gives ".mid". The cast to unsigned
// char is needed because tolower is undefined for the negative values a plain char can hold.
std::string extensionOf(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

// The defaults describe a MIDI file; readInput overwrites both words for the score formats. They
// point at string literals, so copies of this struct may share them.
struct ReadScore {
  Score score;
  const char* kind = "track";  // what a melody of this file is called
  const char* format = "MIDI file";
};

// No melody needs files this large: a score of a whole symphony, every part in it, is a few
// megabytes, a MIDI file of an hour of piano a few hundred kilobytes. The readers keep several times
// a file's size while they read it, a score about 10 times (330 MB for one of 31 MB), a MIDI file of
// nothing but notes 50 times (the MIDI library keeps every event apart: 1.6 GB for one of 31 MB,
// 210 MB for one of 4 MB). So a larger one is refused before it is parsed.
constexpr std::uintmax_t kLargestInput = std::uintmax_t{32} << 20;
constexpr std::uintmax_t kLargestMidiFile = std::uintmax_t{4} << 20;

// The shift by 20 turns the limit from bytes back into megabytes: 4194304 is reported as 4. An
// empty `what` also drops the space after it, so the message starts with "larger than".
[[noreturn]] void tooLarge(const char* what, std::uintmax_t largest) {
  throw ImportFailure{exitStatus::unreadableInput, std::string(what) + (*what != '\0' ? " " : "") +
                                                       "larger than " + std::to_string(largest >> 20) +
                                                       " MB, more than any melody needs: not read"};
}
[[noreturn]] void tooLarge() {
  tooLarge("", kLargestInput);
}

// The file's bytes; a file larger than any melody needs is refused without being read, and a pipe or
// a device is read no further than that.
std::string inputBytes(const std::string& path) {
  // With an error code, status does not throw for a missing path; such a path is neither a
  // directory nor a regular file and is refused when the stream fails to open.
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // Tested apart because on some systems a directory can be opened as a stream and only fails once
  // it is read, which would look like an empty file.
  if (std::filesystem::is_directory(status))
    throw ImportFailure{exitStatus::unreadableInput, "cannot be read"};
  if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, error) > kLargestInput)
    tooLarge();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ImportFailure{exitStatus::unreadableInput, "cannot be read"};
  std::string bytes;
  char block[1 << 16];
  // The last, short block makes read fail though it delivered bytes, so gcount decides too. A file
  // of 70000 bytes gives 65536, then 4464 from a failed read, then 0, which ends the loop.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    bytes.append(block, static_cast<std::size_t>(in.gcount()));
    // This is the limit for input whose size is not known beforehand; at most one block more than
    // the limit is ever held.
    if (bytes.size() > kLargestInput) tooLarge();
  }
  return bytes;
}

// The tests run from archive to RIFF to MIDI, and what matches none of them is tried as a MusicXML
// score, whatever its extension. Leading bytes count as well as the extension, so a misnamed
// archive or MIDI file still finds its reader.
ReadScore readInput(const std::string& path) {
  const std::string bytes = inputBytes(path);
  const std::string extension = extensionOf(path);
  if (extension == ".mxl" || bytes.starts_with("PK\x03\x04")) {
    const MxlScore inside = readMxl(bytes);
    ReadScore read;
    try {
      read.score = readMusicXml(inside.text);
    } catch (ImportFailure& failure) {
      // The failure is caught by reference and rethrown with a bare throw, so the changed message
      // travels on; readNamedInput then puts the path in front of it.
      failure.message = inside.name + " in the archive, " + failure.message;
      throw;
    }
    read.kind = "part";
    read.format = "compressed MusicXML score";
    return read;
  }
  if (bytes.starts_with("RIFF"))
    throw ImportFailure{exitStatus::unreadableInput,
                        "a RIFF MIDI file is not read; save it as a standard MIDI file"};
  ReadScore read;
  if (bytes.starts_with("MThd") || extension == ".mid" || extension == ".midi" || extension == ".kar") {
    // Can only be tested once the kind is known; a MIDI file between the two limits has been
    // loaded by now but is not parsed.
    if (bytes.size() > kLargestMidiFile) tooLarge("a MIDI file", kLargestMidiFile);
    read.score = readMidi(bytes);
  } else {
    read.score = readMusicXml(bytes);
    read.kind = "part";
    read.format = "MusicXML score";
  }
  return read;
}

// The file read, or a failure that names it.
ReadScore readNamedInput(const std::string& path) {
  try {
    return readInput(path);
  } catch (ImportFailure& failure) {
    failure.message = path + ": " + failure.message;
    throw;
  }
}

// The number column is as wide as the word heading it, five for "track" and four for "part", which
// is why the formats below take their width from strlen.
void list(const std::string& path, const ReadScore& read, std::ostream& out) {
  const std::size_t count = read.score.melodies.size();
  out << path << ": " << read.format << ", " << count << " " << read.kind << (count == 1 ? "" : "s");
  if (!read.score.title.empty()) out << ", \"" << read.score.title << "\"";
  out << "\n" << read.kind << "  notes  lowest  highest  chords  name\n";
  for (std::size_t i = 0; i < count; ++i) {
    const Melody& melody = read.score.melodies[i];
    const MelodySummary summary = summarize(melody);
    const bool notes = summary.notes > 0;
    char line[96];
    // The text for drums is padded to 23, the width of the three columns it replaces with their
    // gaps: 6 + 2 + 7 + 2 + 6.
    if (!notes && melody.drumNotes > 0) {
      // In place of the lowest, highest and chords columns.
      std::snprintf(line, sizeof line, "%*zu  %5d  %-23s  ", static_cast<int>(std::strlen(read.kind)), i + 1,
                    melody.drumNotes, "drums, not importable");
      // The name is streamed after the fixed columns, not formatted into the buffer, so a long one
      // is not cut.
      out << line << melody.name << "\n";
      continue;
    }
    // The strings from keyName are temporaries that live until the end of this whole statement, so
    // their c_str() pointers hold while snprintf reads them.
    std::snprintf(line, sizeof line, "%*zu  %5d  %6s  %7s  %6s  ", static_cast<int>(std::strlen(read.kind)),
                  i + 1, summary.notes, notes ? keyName(summary.lowestKey).c_str() : "-",
                  notes ? keyName(summary.highestKey).c_str() : "-",
                  notes ? (summary.chords ? "yes" : "no") : "-");
    out << line << melody.name << "\n";
  }
}

// Gives an index from 0, while the user's numbers and those in the messages count from 1. A track
// asked for by number is returned even when it has no tones; importMelody refuses it later with
// the fitting reason.
std::size_t chooseMelody(const Arguments& arguments, const ReadScore& read) {
  const std::vector<Melody>& melodies = read.score.melodies;
  if (arguments.track) {
    // Only the upper end needs a test, as parseArguments lets no number below 1 through.
    if (static_cast<std::size_t>(*arguments.track) > melodies.size())
      usage(std::string("there is no ") + read.kind + " " + std::to_string(*arguments.track) +
            "; the file has " + std::to_string(melodies.size()) + " (see --list)");
    return static_cast<std::size_t>(*arguments.track - 1);
  }
  std::vector<std::size_t> withNotes;
  for (std::size_t i = 0; i < melodies.size(); ++i)
    if (!melodies[i].tones.empty()) withNotes.push_back(i);
  if (withNotes.size() == 1) return withNotes.front();
  if (withNotes.empty()) {
    // Refused below: as drums, if a track holds them, else as holding no notes.
    for (std::size_t i = 0; i < melodies.size(); ++i)
      if (melodies[i].drumNotes > 0) return i;
    return 0;
  }
  std::string numbers;
  for (std::size_t i : withNotes) numbers += (numbers.empty() ? "" : ", ") + std::to_string(i + 1);
  usage(std::string("several ") + read.kind + "s hold notes (" + numbers +
        "): choose one with --track (see --list)");
}

// Names the two moves in the order they are made: -2 and 1 give "transposed down 2 semitones, then
// moved up 1 octave".
std::string octaveMove(int transposition, int shift) {
  if (transposition == 0 && shift == 0) return "at its own pitch";
  std::string move;
  if (transposition != 0) {
    const int count = std::abs(transposition);
    move = std::string("transposed ") + (transposition > 0 ? "up " : "down ") + std::to_string(count) +
           (count == 1 ? " semitone" : " semitones");
  }
  if (shift != 0) {
    const int count = std::abs(shift);
    move += std::string(move.empty() ? "" : ", then ") + "moved " + (shift > 0 ? "up " : "down ") +
            std::to_string(count) + (count == 1 ? " octave" : " octaves");
  }
  return move;
}

// Song notes count from their own zero; kKeyOfNoteZero shifts them to the MIDI keys that keyName
// expects.
std::string noteName(int note) {
  return keyName(note + kKeyOfNoteZero);
}

int importMelody(const Arguments& arguments, std::ostream& err, const LockWait& wait) {
  const ReadScore read = readNamedInput(arguments.input);

  const std::size_t index = chooseMelody(arguments, read);
  const Melody melody = melodyWithBars(read.score, index);
  const std::string which = std::string(read.kind) + " " + std::to_string(index + 1) +
                            (melody.name.empty() ? "" : " (" + melody.name + ")");
  // Comes before the conversion so that a drum track is refused as drums and not merely as a
  // melody without notes.
  if (melody.tones.empty() && melody.drumNotes > 0)
    throw ImportFailure{exitStatus::doesNotFit,
                        arguments.input + ", " + which +
                            ": no song: its notes are all on the percussion channel (MIDI channel 10): "
                            "drums, not importable; nothing written"};
  const Conversion conversion =
      convertToSong(melody, {arguments.bars, arguments.octave, arguments.transposition});
  if (!conversion.refusal.empty())
    throw ImportFailure{exitStatus::doesNotFit, arguments.input + ", " + which +
                                                    ": no song: " + conversion.refusal + "; nothing written"};

  // The score's title stands in only when --title is absent. An empty title, given or read, falls
  // to the melody's name and then to the file name without folder and extension: "songs/tune.mid"
  // gives "tune".
  std::string title = arguments.title.value_or(read.score.title);
  if (title.empty()) title = melody.name;
  if (title.empty()) title = std::filesystem::path(arguments.input).stem().string();
  // Notes are gathered here and printed only after the song file is written, so a failed write is
  // not preceded by remarks about a song that was not saved.
  std::vector<std::string> notes;
  title = fittedTitle(title, notes);

  bool existed = false;
  // Taken before the table is read and held through the write: another writer that takes the same
  // lock cannot save in between and have its songs overwritten by this older table.
  const WriteLock lock = lockSongFile(arguments.songFile, wait);
  SongTable table = readExistingSongFile(arguments.songFile, existed);
  // Has to be read before putSong fills the place. The index is in range because parseArguments
  // insists on --song and limits it to the table's songs.
  const bool replaces = existed && table.songs[static_cast<std::size_t>(*arguments.song)].present;
  putSong(table, *arguments.song, title, conversion.slots);
  writeSongFile(arguments.songFile, songFileText(table), lock);

  for (const std::string& reach : outOfReachNotes(conversion.slots)) notes.push_back(reach);
  for (const std::string& note : notes) err << "fretwise-import: note: " << note << "\n";
  err << "fretwise-import: " << (existed ? "" : "new file ") << arguments.songFile << ", song "
      << *arguments.song << " \"" << title << "\"" << (replaces ? " (replaced)" : "") << ": "
      << conversion.slots.size() << " slots from " << which << "\n";
  err << "fretwise-import: first note " << noteName(conversion.firstNote) << " (note " << conversion.firstNote
      << "), the melody " << octaveMove(arguments.transposition, conversion.octaveShift) << "\n";
  return exitStatus::ok;
}

}  // namespace

int runImport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              const LockWait& wait) {
  // Looked for before any parsing, so help and version work even on a command line that would be
  // refused; the first of the two wins.
  for (const std::string& argument : arguments)
    if (argument == "--help") {
      out << kHelp;
      return exitStatus::ok;
    } else if (argument == "--version") {
      out << "fretwise-import (Fretwise) " << kVersion << "\n";
      return exitStatus::ok;
    }
  // Only ImportFailure becomes an exit status here; other exceptions pass on to the caller.
  try {
    const Arguments parsed = parseArguments(arguments);
    if (parsed.list) {
      list(parsed.input, readNamedInput(parsed.input), out);
      return exitStatus::ok;
    }
    return importMelody(parsed, err, wait);
  } catch (const ImportFailure& failure) {
    err << "fretwise-import: " << failure.message << (failure.message.ends_with("\n") ? "" : "\n");
    return failure.status;
  }
}

}  // namespace fw::import
