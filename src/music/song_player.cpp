#include "music/song_player.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "music/count_in.h"
#include "music/note_output.h"
#include "music/note_table.h"
#include "music/play_keys.h"
#include "music/player_frame.h"
#include "music/song_sections.h"
#include "music/speed_trainer.h"
#include "shell/clock.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/song_table.h"
#include "shell/waits.h"

namespace fw {

namespace {

bool isPlayedSlot(double slot) {
  return slot == std::floor(slot) && slot >= Song::kFirstPlayedSlot && slot <= Song::kLastPlayedSlot;
}

// A song whose repeats and separators keep play going round without a note or rest for this many
// slots in a row is taken as ended: nothing in it would ever be heard, and the user is not kept
// waiting on a loop that takes no time.
constexpr int kMostSilentSlots = 10 * Song::kSlots;

}  // namespace

void showAbsentSong(Program& program) {
  drawMenuFrame(program);
  if (program.songFileLoaded == 0) {
    program.screen.printAt(12, 26, "No song file is read");
  } else {
    program.screen.printAt(
        12, 26, "Song " + std::to_string(program.settings.songNumber) + " is not in the song file");
  }
  waitAnyKey(program);
}

SongStep stepSong(Song& song, int slot) {
  SongStep step;
  if (!isPlayedSlot(slot)) return step;  // the end
  const SongSlot& here = song.slots[static_cast<std::size_t>(slot)];
  step.nextSlot = slot + 1;
  step.code = here.code;
  step.length = std::min(here.value, Song::kLongestLength);
  if (here.code == songCode::end) {
    step.kind = SongStep::Kind::end;
    step.nextSlot = slot;
  } else if (here.code == songCode::rest) {
    step.kind = SongStep::Kind::rest;
  } else if (here.code == songCode::repeat) {
    step.kind = SongStep::Kind::pass;
    if (!isPlayedSlot(slot + 1) || !isPlayedSlot(here.value)) return SongStep{};
    SongSlot& counter = song.slots[static_cast<std::size_t>(slot + 1)];
    if (counter.code >= counter.value) {
      counter.code = 0;
      step.nextSlot = slot + 2;
    } else {
      ++counter.code;
      step.nextSlot = static_cast<int>(here.value);
    }
  } else if (here.code < 0) {
    step.kind = SongStep::Kind::pass;  // a separator, or a code no player knows
  } else {
    step.kind = SongStep::Kind::note;
  }
  return step;
}

int songNote(int code, int keyshift, int capo, const Instrument& instrument) {
  // A file may hold any whole code, so the sum is taken wide enough not to overflow.
  const long long note = static_cast<long long>(code) + keyshift;
  if (note < std::max(1, instrument.lowestNote() + capo)) return 0;
  return static_cast<int>(std::min<long long>(note, instrument.highestNote()));
}

NotesOutOfReach notesOutOfReach(const Song& song, int keyshift, const Instrument& instrument) {
  const Instrument standard = standardGuitar();
  NotesOutOfReach out;
  for (int slot = Song::kFirstPlayedSlot; slot <= Song::kLastPlayedSlot; ++slot) {
    const SongSlot& here = song.slots[static_cast<std::size_t>(slot)];
    if (here.code == songCode::end) break;
    if (here.code == songCode::repeat) {
      ++slot;  // its pass counter is no note
      continue;
    }
    if (here.code < 0) continue;
    const long long note = static_cast<long long>(here.code) + keyshift;
    if (note < standard.lowestNote() || note > standard.highestNote()) continue;
    if (note > instrument.highestNote()) ++out.above;
    if (note < instrument.lowestNote()) ++out.below;
  }
  return out;
}

void resetPassCounters(Song& song) {
  for (int slot = Song::kFirstPlayedSlot; slot < Song::kLastPlayedSlot; ++slot) {
    if (song.slots[static_cast<std::size_t>(slot)].code != songCode::repeat) continue;
    song.slots[static_cast<std::size_t>(slot + 1)].code = 0;
    ++slot;  // a counter is no mark, whatever its code
  }
}

void playSong(Program& program) {
  const bool continuous = program.modeKey == playMode::continuous;
  for (bool restart = false;; restart = true) {
    // Every restart comes back here, with the settings as they are then: the options opened during
    // play may have read a setup file naming another song.
    const std::size_t number = static_cast<std::size_t>(std::clamp(program.settings.songNumber, 0, 9));
    Song& song = program.songTable.songs[number];
    if (!song.present) {
      if (restart) leavePlayer(program);
      showAbsentSong(program);
      return;
    }
    if (continuous) prepareFirstPass(program);
    showPracticeScreen(program);
    // A key typed ahead of continuous play is acted on before the first slot.
    if (continuous) program.lastKey = pollKeyboard(program);
    resetPassCounters(song);

    // Continuous play goes round the looped section, or round the whole song while the speed
    // trainer runs its passes; otherwise it plays the song once, as step play does.
    const SlotRange section = continuous && program.loop.onFor(program.settings.songNumber)
                                  ? barSlots(song, program.loop.firstBar, program.loop.lastBar)
                                  : SlotRange{};
    const bool goesRound = continuous && (!section.empty() || program.settings.trainer.on);
    int passNumber = 0;
    int speed = continuous ? startPass(program, passNumber) : program.settings.speed;
    if (continuous) playCountIn(program, speed);

    int slot = section.empty() ? Song::kFirstPlayedSlot : section.first;
    int silentSlots = 0;
    // Whether this pass has sounded a note: a pass that sounds none (its notes all below the capo,
    // say) is not gone round again, for every pass after it would be as silent.
    bool passSounded = false;
    PlayControl control = PlayControl::proceed;
    for (;;) {
      startClock(program);
      if (!continuous) waitKey(program);
      control = handlePlayKey(program);
      if (control != PlayControl::proceed) break;
      sound(program, tempoCommand(speed));
      const SongStep step = section.empty() ? stepSong(song, slot) : stepSection(song, slot, section);
      if (continuous) program.lastKey = pollKeyboard(program);
      if (silentSlots > kMostSilentSlots) break;
      if (step.kind == SongStep::Kind::end) {
        if (!goesRound || !passSounded) break;
        passSounded = false;
        // The next pass, from the top, each repeat counted afresh.
        resetPassCounters(song);
        slot = section.empty() ? Song::kFirstPlayedSlot : section.first;
        speed = startPass(program, ++passNumber);
        ++silentSlots;
        continue;
      }
      ++silentSlots;
      if (step.kind == SongStep::Kind::rest) {
        program.noteLength = step.length;
        clearAndRest(program);
        if (step.length > 0) silentSlots = 0;
      } else if (step.kind == SongStep::Kind::note) {
        program.noteLength = step.length;
        if (const int note = songNote(step.code, program.settings.keyshift, program.settings.capo,
                                      instrumentOf(program))) {
          showNote(program, note);
          if (step.length > 0) {
            silentSlots = 0;
            passSounded = true;
          }
        }
      }
      slot = step.nextSlot;
    }

    // The end of the song: its last marks stay while the player waits for a key.
    while (control == PlayControl::proceed) {
      waitKey(program);
      control = handlePlayKey(program);
    }
    if (control == PlayControl::stop) {
      leavePlayer(program);
      return;
    }
  }
}

}  // namespace fw
