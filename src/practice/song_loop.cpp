/*
 * Asks for the first and last bar of a section and keeps them in the program's loop together with
 * the song number. That number decides whether the menu line and the dialog's starting values use
 * the section, so one set for another song shows as "all". The stored loop changes only on a valid
 * pair or a first bar of zero or less.
 */
#include "practice/song_loop.h"

#include <string>

#include "music/song_sections.h"
#include "options/setting_dialogs.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"

namespace fw {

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
  screen.printAt(12, 26, "Loop a section of the song");
  screen.printAt(13, 26, "Bars: 1 to " + std::to_string(bars));
  screen.printAt(15, 26, "From bar:");
  screen.printAt(16, 26, "To bar:");
  screen.printAt(18, 26, "<enter> alone: the whole song");
  const bool looping = program.loop.onFor(program.settings.songNumber);
  const auto first = wholeNumberEntry(program, 15, 37, looping ? program.loop.firstBar : 0);
  if (!first) return;
  if (*first <= 0) {
    program.loop = {};
    return;
  }
  // The number as taken, the editor's block wiped.
  screen.printAt(15, 37, std::to_string(*first) + "      ");
  const auto last = wholeNumberEntry(program, 16, 37, looping ? program.loop.lastBar : 0);
  if (!last) return;
  // The first bar is at least 1 here, so a last bar of 0 fails too; with 8 bars, 5 to 3 and 7 to 9
  // are both refused.
  if (*first > bars || *last < *first || *last > bars) {
    screen.printAt(16, 37, std::to_string(*last) + "      ");
    screen.printAt(18, 26, "No such bars: 1 to " + std::to_string(bars));
    // Blanks the tail of the longer hint: with 12 bars the message takes 21 columns, and ten
    // spaces reach past the hint's 29.
    screen.printAt(18, 26 + 19 + static_cast<int>(std::to_string(bars).size()), "          ");
    waitAnyKey(program);
    return;
  }
  program.loop = {*first, *last, program.settings.songNumber};
}

void printSongLoop(Program& program) {
  const LoopSection& loop = program.loop;
  program.screen.printAt(10, 48,
                         loop.onFor(program.settings.songNumber)
                             ? std::to_string(loop.firstBar) + " to " + std::to_string(loop.lastBar)
                             : "all");
}

}  // namespace fw
