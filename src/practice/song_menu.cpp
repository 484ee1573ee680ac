#include "practice/song_menu.h"

#include <string>
#include <string_view>

#include "music/listen_play.h"
#include "music/note_table.h"
#include "music/song_player.h"
#include "options/song_file.h"
#include "platform/keys.h"
#include "platform/pitch.h"
#include "practice/song_loop.h"
#include "shell/instruments.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/menu_rows.h"
#include "shell/program.h"

namespace fw {

namespace {

// The frame's text area ends at column 57; a title is shown as far as that.
constexpr int kLastTextColumn = 57;

std::string_view fitted(std::string_view text, int column) {
  return text.substr(0, static_cast<std::size_t>(kLastTextColumn - column + 1));
}

MenuStep playSongIn(Program& program, std::string_view playMode) {
  program.modeKey = std::string(playMode);
  playSong(program);
  return MenuStep::redraw;
}

// Draws the list; false when there is nothing to choose from (the message has been shown).
bool drawSongList(Program& program) {
  Screen& screen = program.screen;
  drawMenuFrame(program);
  if (program.songFileLoaded == 0) {
    screen.printAt(12, 26, "No song file is read");
    waitAnyKey(program);
    return false;
  }
  bool anyPresent = false;
  for (int i = 0; i < SongTable::kSongs; ++i) {
    const Song& song = program.songTable.songs[static_cast<std::size_t>(i)];
    const int row = 11 + i;
    if (i == program.settings.songNumber) screen.printAt(row, 22, "*");
    screen.printAt(row, 25, " " + std::to_string(i) + " --> ");
    screen.printAt(row, 35, song.present ? fitted(song.name, 35) : "---");
    anyPresent = anyPresent || song.present;
  }
  if (!anyPresent) {
    drawMenuFrame(program);
    screen.printAt(12, 26, "Song file data is corrupt");
    waitAnyKey(program);
    return false;
  }
  return true;
}

// The song chosen, above the menu's lines.
void drawSelection(Program& program) {
  program.screen.printAt(13, 30, "Current Selection:");
  const Song& selected = program.songTable.songs[static_cast<std::size_t>(program.settings.songNumber)];
  program.screen.printAt(14, 37, fitted(selected.name, 37));
  // What the instrument cannot play of the song, and what play does with it, as the player does.
  if (!selected.present) return;
  const Instrument instrument = instrumentOf(program);
  const NotesOutOfReach out = notesOutOfReach(selected, program.settings.keyshift, instrument);
  const auto count = [](int notes) { return std::to_string(notes) + (notes == 1 ? " note " : " notes "); };
  if (out.above > 0) {
    const std::string top = pitch::nameWithOctave(instrument.highestNote());
    program.screen.printAt(15, 26, count(out.above) + "above " + top + ": played as " + top);
  }
  if (out.below > 0) {
    program.screen.printAt(
        11, 26, count(out.below) + "below " + pitch::nameWithOctave(instrument.lowestNote()) + ": left out");
  }
}

constexpr MenuRow kSongMenuRows[] = {
    {"m", "Select Song", {16, 30}, openScreen<songList>},
    {"r", "Read Song File", {17, 30}, openScreen<chooseSongFile>},
    {"p",
     "Play",
     {18, 30},
     [](Program& program, const MenuRow&) { return playSongIn(program, playMode::continuous); }},
    {"s",
     "Step Play",
     {19, 30},
     [](Program& program, const MenuRow&) { return playSongIn(program, playMode::step); }},
    {"e", "Exit", {20, 30}, leaveMenu},
    {"l", "Listen", {21, 30}, openScreen<listenSong>},
    // The top line of the frame, clear of the selection and of what the instrument cannot reach.
    {"b", "Loop bars:", {10, 30}, openScreen<songLoopDialog>, printSongLoop, 48},
};

}  // namespace

void songMenu(Program& program) {
  runMenu(program, kSongMenuRows, drawSelection);
}

std::span<const MenuRow> songMenuRows() {
  return kSongMenuRows;
}

void songList(Program& program) {
  for (;;) {
    if (!drawSongList(program)) return;
    waitKey(program);
    const std::string& key = program.lastKey;
    if (key == keys::escape) return;
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
      const int number = key[0] - '0';
      if (program.songTable.songs[static_cast<std::size_t>(number)].present) {
        program.settings.songNumber = number;
        return;
      }
    }
    // An absent song or any other key shows the list again.
  }
}

}  // namespace fw
