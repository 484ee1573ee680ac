#pragma once

#include <string_view>

namespace fw {

struct Program;

// What a player does after a play-control key.
enum class PlayControl {
  proceed,  // go on with the next note ("continue", a C++ keyword)
  stop,     // leave the player
  restart,  // start the run over with the settings now in force
};

// The play keys' own view while they are being handled: a pause is a state they keep while they
// wait for further keys, and never hand back.
enum class PlayKeyState { proceed, paused, stop, restart };

// What one key does in a state: the next state, whether the options menu runs first, and whether
// the handler then waits for another key (paused, or step play given a key that is no command)
// instead of handing the state back.
struct PlayKeyStep {
  PlayKeyState next = PlayKeyState::proceed;
  bool openOptions = false;
  bool waitForKey = false;

  friend bool operator==(const PlayKeyStep&, const PlayKeyStep&) = default;
};

// The play keys as a pure decision: "e" stops, "r" restarts, "o" opens the options and restarts,
// space toggles the pause in continuous play and moves step play on; any other key, or none ("")
// leaves continuous play as it is and makes step play wait for a command. Letters count in lower
// case only.
PlayKeyStep playKeyStep(PlayKeyState state, std::string_view key, bool stepPlay);

// Acts on program.lastKey for the play mode in program.modeKey, waiting for further keys and running
// the options menu as playKeyStep says.
PlayControl handlePlayKey(Program& program);

}  // namespace fw
