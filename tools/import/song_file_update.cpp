#include "song_file_update.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "import_failure.h"
#include "options/song_file.h"
#include "platform/cp437.h"
#include "platform/sequential_file.h"

namespace fw::import {

namespace {

// The reader takes a record only while the next free slot is at most 995; with a gap in the slot
// numbers in front of it, a record can still reach slot 996.
constexpr int kLastRecordSlot = 995;

// The next character of UTF-8 text; a byte that starts no valid sequence stands for itself (so a
// Latin-1 title still comes through).
char32_t nextCharacter(const std::string& text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  const std::size_t more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
  char32_t value = first & (0x3F >> more);
  bool valid = more > 0 && at + more < text.size();
  for (std::size_t i = 1; valid && i <= more; ++i) {
    valid = (byte(at + i) & 0xC0) == 0x80;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  if (!valid) {
    ++at;
    return first;
  }
  at += more + 1;
  return value;
}

std::string numberText(double value) {
  if (value == std::floor(value) && std::abs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, written.ptr);
}

// The last slot of a song to write: its end mark, found as play finds it (the slot after a repeat
// mark is a pass counter, whatever its code), or the last slot holding anything.
int lastSlotOf(const Song& song) {
  for (int slot = Song::kFirstPlayedSlot; slot <= Song::kLastPlayedSlot; ++slot) {
    const int code = song.slots[static_cast<std::size_t>(slot)].code;
    if (code == songCode::end) return slot;
    if (code == songCode::repeat) ++slot;
  }
  int last = 0;
  for (int slot = Song::kFirstPlayedSlot; slot <= Song::kLastPlayedSlot; ++slot)
    if (song.slots[static_cast<std::size_t>(slot)] != SongSlot{}) last = slot;
  return std::min(last, Song::kLastPlayedSlot);
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"\r\n";
}

// Why a step on the song file failed, in the system's words.
std::string reason(const SequentialFile& file) {
  if (file.errorNumber() == EFBIG) return "it is longer than any song file";
  if (file.errorNumber() == EINVAL) return "it is not a regular file";
  return std::strerror(file.errorNumber());
}

std::string busyMessage(const std::string& path, const LockWait& wait) {
  return "the song file " + path + " is being written by another program (its folder stayed locked for " +
         std::to_string(static_cast<int>(wait.seconds)) + " seconds); nothing written, try again";
}

}  // namespace

std::string fittedTitle(const std::string& utf8Title, std::vector<std::string>& notes) {
  std::string title;
  bool unknown = false;
  bool quotes = false;
  for (std::size_t at = 0; at < utf8Title.size();) {
    const char32_t character = nextCharacter(utf8Title, at);
    if (character == U'"') {
      title += '\'';
      quotes = true;
    } else if (character < 0x20 || character == 0x7F) {
      // Line ends and tabs would break the title's line.
    } else if (character < 0x7F) {
      title += static_cast<char>(character);
    } else {
      std::size_t code = 128;
      while (code < kCp437ToUnicode.size() && kCp437ToUnicode[code] != character) ++code;
      if (code < kCp437ToUnicode.size()) {
        title += static_cast<char>(static_cast<unsigned char>(code));
      } else {
        title += '?';
        unknown = true;
      }
    }
  }
  if (quotes) notes.push_back("the title's double quotes are written as '");
  if (unknown) notes.push_back("letters the screen cannot show are written as ?");
  if (title.size() > kTitleWidth) {
    notes.push_back("the title is cut to its first " + std::to_string(kTitleWidth) +
                    " characters, all the song screens show");
    title.resize(kTitleWidth);
    // A cut between two words leaves no blank at the end.
    title.erase(title.find_last_not_of(' ') + 1);
  }
  return title;
}

SongTable readExistingSongFile(const std::string& path, bool& existed) {
  SongTable table;
  std::error_code error;
  existed = std::filesystem::exists(path, error);
  if (!existed) return table;
  int ioErrorFlag = 0;
  SequentialFile file(ioErrorFlag);
  file.openForReading(path, kLongestSongFile);
  if (ioErrorFlag != 0)
    throw ImportFailure{exitStatus::songFileProblem, "the song file " + path + " cannot be read (" +
                                                         reason(file) + "); it is left as it is"};
  const SongFileRead read = readSongFields(file, table);
  if (read.corrupt || ioErrorFlag != 0)
    throw ImportFailure{exitStatus::songFileProblem,
                        "the song file " + path +
                            " is corrupt (the program would say so too); it is left as "
                            "it is"};
  file.close();
  return table;
}

std::string songFileText(const SongTable& table) {
  std::string text;
  for (const Song& song : table.songs) text += quoted(song.name);
  for (std::size_t number = 0; number < table.songs.size(); ++number) {
    const Song& song = table.songs[number];
    if (!song.present) continue;
    text += "0," + std::to_string(songCode::header) + "," + std::to_string(number) + "\r\n";
    const int last = lastSlotOf(song);
    for (int slot = Song::kFirstPlayedSlot; slot <= last; ++slot) {
      const SongSlot& content = song.slots[static_cast<std::size_t>(slot)];
      // Slot 996 is reached only through a gap, which puts the separator into 995.
      if (slot == kLastRecordSlot && last > kLastRecordSlot && content.code == songCode::separator) continue;
      if (slot > kLastRecordSlot && song.slots[kLastRecordSlot].code != songCode::separator) break;
      text += std::to_string(slot) + "," + std::to_string(content.code) + "," + numberText(content.value) +
              "\r\n";
    }
  }
  return text;
}

void putSong(SongTable& table, int number, const std::string& title, const std::vector<SongSlot>& slots) {
  Song& song = table.songs[static_cast<std::size_t>(number)];
  song = Song{};
  song.name = title;
  song.present = true;
  for (std::size_t i = 0; i < slots.size(); ++i) song.slots[i + 1] = slots[i];
}

WriteLock lockSongFile(const std::string& path, const LockWait& wait) {
  WriteLock lock = WriteLock::take(writtenFile(path).parent_path(), wait);
  if (lock.busy()) throw ImportFailure{exitStatus::songFileProblem, busyMessage(path, wait)};
  return lock;
}

void writeSongFile(const std::string& path, const std::string& text, const WriteLock& lock) {
  int ioErrorFlag = 0;
  SequentialFile file(ioErrorFlag);
  file.openForWriting(path, lock);
  file.write(text);
  if (file.isOpen()) file.close();
  if (ioErrorFlag != 0)
    throw ImportFailure{exitStatus::songFileProblem, "the song file " + path + " cannot be written (" +
                                                         reason(file) + "); it is left as it was"};
}

}  // namespace fw::import
