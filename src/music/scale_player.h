#pragma once

namespace fw {

struct Program;

// What a player does after a play-control key.
enum class PlayControl {
  proceed,  // go on with the next note ("continue", a C++ keyword)
  stop,     // leave the player
  restart,  // start the run over with the settings now in force
};

// Acts on program.lastKey for the mode in program.modeKey ("s" continuous, "i" step play): "e"
// stops, "r" restarts, "o" opens the options menu and restarts, space pauses or resumes continuous
// play and moves step play on. While paused, and in step play until one of those keys, it waits for
// further keys itself.
PlayControl handlePlayKey(Program& program);

// Plays the scale of the current settings on the practice screen, pass after pass, continuously
// (modeKey "s") or one note a key (modeKey "i"), until "e". Leaves the screen cleared and the clock
// held.
void playScale(Program& program);

}  // namespace fw
