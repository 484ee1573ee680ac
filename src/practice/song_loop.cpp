#include "practice/song_loop.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "music/note_table.h"
#include "music/song_player.h"
#include "music/song_sections.h"
#include "platform/keys.h"
#include "platform/pitch.h"
#include "shell/instruments.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/waits.h"

namespace fw {

namespace {

constexpr int kFromRow = 15;
constexpr int kToRow = 16;
constexpr int kMessageRow = 18;
constexpr int kFieldColumn = 37;
// A song of 996 slots has fewer than a thousand bars.
constexpr std::size_t kMostDigits = 3;
// The notes of the bar a field names stand to its right, a cell clear of the field's block and
// of the frame.
constexpr int kPreviewColumn = kFieldColumn + static_cast<int>(kMostDigits) + 2;
constexpr std::size_t kPreviewWidth = 56 - kPreviewColumn + 1;
constexpr char kFullBlock = static_cast<char>(219);

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The names the player shows for the notes of a bar, with the keyshift, capo and instrument as they
// are now; notes it passes over are left out.
std::vector<std::string> noteNames(const Program& program, const Song& song, int bar) {
  std::vector<std::string> names;
  const Instrument instrument = instrumentOf(program);
  for (const SongSlot& slot : notesIn(song, barSlots(song, bar, bar))) {
    if (const int note = songNote(slot.code, program.settings.keyshift, program.settings.capo, instrument)) {
      names.push_back(pitch::nameWithOctave(note));
    }
  }
  return names;
}

}  // namespace

std::string barPreview(const std::vector<std::string>& names, std::size_t width) {
  if (names.empty()) return "no note heard";
  // As many of the first names as fit in `room`, whole, one blank between them.
  const auto firstNames = [&](std::size_t count, std::size_t room) {
    std::string shown;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string longer = shown.empty() ? names[i] : shown + " " + names[i];
      if (longer.size() > room) break;
      shown = longer;
    }
    return shown;
  };
  const std::string all = firstNames(names.size(), std::string::npos);
  if (all.size() <= width) return all;
  // The first notes say where the bar starts, the last where it ends: phrases that begin alike
  // (a verse and its answer) mostly end apart.
  const std::string tail = ".." + names.back();
  if (tail.size() < width) {
    const std::string shown = firstNames(names.size() - 1, width - tail.size());
    if (!shown.empty()) return shown + tail;
  }
  return firstNames(names.size(), width);
}

namespace {

// A bar number typed at (row, kFieldColumn), digits only, the field offering `offered` (nothing
// when it is 0); after each key `preview` is given the digits so far. Nothing on Escape, otherwise
// the digits, empty for Enter alone. The field looks as the line editor's does: the text and a block.
std::optional<std::string> barEntry(Program& program, int row, int offered,
                                    const std::function<void(const std::string&)>& preview) {
  Screen& screen = program.screen;
  std::string digits = offered > 0 ? std::to_string(offered) : std::string();
  for (;;) {
    screen.printAt(row, kFieldColumn, padded(digits + kFullBlock, kMostDigits + 1));
    preview(digits);
    waitKey(program);
    const std::string& key = program.lastKey;
    const char code = key[0];
    if (code == keys::kEscapeCode) return std::nullopt;
    if (code == keys::kEnterCode) {
      // The number as taken, the block wiped.
      screen.printAt(row, kFieldColumn, padded(digits, kMostDigits + 1));
      return digits;
    }
    if (code == keys::kBackspaceCode) {
      if (!digits.empty()) digits.pop_back();
    } else if (key.size() == 1 && code >= '0' && code <= '9') {
      if (digits.size() < kMostDigits) {
        digits += code;
      } else {
        beep(program);
      }
    }
    // Any other key leaves the number as it is.
  }
}

// The bar a field's digits name, 0 for none.
int barNumber(const std::string& digits) {
  return digits.empty() ? 0 : std::stoi(digits);
}

void refuse(Program& program, int bars) {
  const std::string message = "No such bars: 1 to " + std::to_string(bars);
  // Over the hint below the fields, all of it.
  program.screen.printAt(kMessageRow, 26, padded(message, 32));
  waitAnyKey(program);
}

}  // namespace

void songLoopDialog(Program& program) {
  const Song& song = program.songTable.songs[static_cast<std::size_t>(program.settings.songNumber)];
  Screen& screen = program.screen;
  drawMenuFrame(program);
  if (!song.present) {
    screen.printAt(12, 26, "No song is chosen");
    waitAnyKey(program);
    return;
  }
  const int bars = countBars(song);
  if (bars == 0) {
    screen.printAt(12, 26, "The song has no notes to loop");
    waitAnyKey(program);
    return;
  }
  screen.printAt(12, 26, "Loop a section of the song");
  screen.printAt(13, 26, "Bars: 1 to " + std::to_string(bars));
  screen.printAt(kFromRow, 26, "From bar:");
  screen.printAt(kToRow, 26, "To bar:");
  screen.printAt(kMessageRow, 26, "<enter> alone: the whole song");
  const auto previewAt = [&](int row, int lowest) {
    return [&program, &song, row, lowest, bars](const std::string& digits) {
      const int bar = barNumber(digits);
      std::string shown;
      if (!digits.empty()) {
        shown = bar >= lowest && bar <= bars ? barPreview(noteNames(program, song, bar), kPreviewWidth)
                                             : "no such bar";
      }
      program.screen.printAt(row, kPreviewColumn, padded(shown, kPreviewWidth));
    };
  };

  const bool looping = program.loop.onFor(program.settings.songNumber);
  const auto first = barEntry(program, kFromRow, looping ? program.loop.firstBar : 0, previewAt(kFromRow, 1));
  if (!first) return;
  if (first->empty()) {
    program.loop = {};
    return;
  }
  const int firstBar = barNumber(*first);
  if (firstBar < 1 || firstBar > bars) {
    refuse(program, bars);
    return;
  }
  const auto last =
      barEntry(program, kToRow, looping ? program.loop.lastBar : 0, previewAt(kToRow, firstBar));
  if (!last) return;
  const int lastBar = barNumber(*last);
  if (lastBar < firstBar || lastBar > bars) {
    refuse(program, bars);
    return;
  }
  program.loop = {firstBar, lastBar, program.settings.songNumber};
}

void printSongLoop(Program& program, TextPlace at) {
  const LoopSection& loop = program.loop;
  program.screen.printAt(at.row, at.column,
                         loop.onFor(program.settings.songNumber)
                             ? std::to_string(loop.firstBar) + " to " + std::to_string(loop.lastBar)
                             : "all");
}

}  // namespace fw
