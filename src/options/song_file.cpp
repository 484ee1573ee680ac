#include "options/song_file.h"

#include <cmath>
#include <limits>
#include <optional>

#include "platform/field_reader.h"
#include "platform/keys.h"
#include "platform/sequential_file.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/song_table.h"

namespace fw {

namespace {

// A record is taken only while the next free slot is at most this; with a separator in front of
// it, it can then still go into the slot after.
constexpr int kLastFreeSlotForARecord = 995;

bool isWhole(double value) {
  return std::isfinite(value) && value == std::floor(value);
}

// A slot keeps its code as a whole number of the int range.
bool isSlotCode(double value) {
  return isWhole(value) && value >= std::numeric_limits<int>::min() &&
         value <= std::numeric_limits<int>::max();
}

}  // namespace

SongFileRead readSongFields(std::string_view bytes, SongTable& table) {
  FieldReader fields(bytes);
  for (Song& song : table.songs) {
    if (std::optional<std::string> title = fields.readText()) song.name = std::move(*title);
    song.present = false;
  }

  SongFileRead read;
  Song* song = nullptr;  // none until the file's first header
  int nextFree = 1;
  while (!fields.atEnd()) {
    const std::optional<double> slot = fields.readNumber();
    const std::optional<double> code = fields.readNumber();
    const std::optional<double> value = fields.readNumber();
    // A field too long for a number reads as NaN.
    if (!slot || !code || !value || std::isnan(*slot) || std::isnan(*value) || !isSlotCode(*code)) {
      read.corrupt = true;
      break;
    }
    if (*code == songCode::header) {
      if (!isWhole(*value) || *value < 0 || *value >= SongTable::kSongs) {
        read.corrupt = true;
        break;
      }
      song = &table.songs[static_cast<std::size_t>(*value)];
      song->present = true;
      nextFree = 1;
      continue;
    }
    if (song == nullptr || nextFree > kLastFreeSlotForARecord || nextFree > *slot) {
      read.corrupt = true;
      break;
    }
    if (nextFree < *slot) {
      // A gap in the numbering stands for a break between phrases.
      song->slots[static_cast<std::size_t>(nextFree)].code = songCode::separator;
      ++nextFree;
    }
    song->slots[static_cast<std::size_t>(nextFree)] = {static_cast<int>(*code), *value};
    ++nextFree;
  }
  return read;
}

SongFileRead readSongFields(SequentialFile& file, SongTable& table) {
  return readSongFields(file.readAll(), table);
}

void readSongFile(Program& program, const std::string& name) {
  SequentialFile file(program.ioErrorFlag, program.fileFolder);
  file.openForReading(name, kLongestSongFile);
  if (program.ioErrorFlag != 0) {
    program.ioErrorFlag = 0;
    drawMenuFrame(program);
    program.screen.printAt(12, 26, "Song file not found:");
    program.screen.printAt(14, 35, name);
    waitAnyKey(program);
    return;
  }
  program.songFileLoaded = 1;
  const SongFileRead read = readSongFields(file, program.songTable);
  // A read that fails part way reads as a file that ended there.
  const bool failed = program.ioErrorFlag != 0;
  program.ioErrorFlag = 0;
  if (read.corrupt || failed) {
    drawMenuFrame(program);
    program.screen.printAt(12, 26, "Song file data is corrupt");
    waitAnyKey(program);
  }
  file.close();
  program.ioErrorFlag = 0;
}

void chooseSongFile(Program& program) {
  drawMenuFrame(program);
  program.screen.printAt(14, 26, "Enter song file name:");
  program.screen.locate(18, 35);
  program.editText = program.songFileName;
  program.editBoxX = 266;
  program.editBoxY = 268;
  editLine(program);
  if (program.editText == keys::escape) return;
  program.songFileName = program.editText;
  readSongFile(program, program.songFileName);
}

}  // namespace fw
