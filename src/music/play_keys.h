#pragma once

#include <array>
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

// The states a key is read in: play goes on (also step play waiting for a command), or a pause.
inline constexpr std::array kKeyReadingStates{PlayKeyState::proceed, PlayKeyState::paused};

// What a key asks of a player. Every key is exactly one of these: "e" stops, "r" restarts, "o" opens
// the options, space pauses (or in step play moves to the next note); anything else, no key at all
// (""), capitals and extended keys among it, is other. Letters count in lower case only.
enum class PlayKeyEvent { stop, restart, options, pauseOrNext, other };
inline constexpr std::array kPlayKeyEvents{PlayKeyEvent::stop, PlayKeyEvent::restart, PlayKeyEvent::options,
                                           PlayKeyEvent::pauseOrNext, PlayKeyEvent::other};

PlayKeyEvent playKeyEvent(std::string_view key);

// How the player moves from note to note, as far as the keys are concerned.
enum class PlayKeyMode { continuous, step };
inline constexpr std::array kPlayKeyModes{PlayKeyMode::continuous, PlayKeyMode::step};

// What one key does in a state: the next state, whether the options menu runs first, and whether
// the handler then waits for another key (paused, or step play given a key that is no command)
// instead of handing the state back.
struct PlayKeyStep {
  PlayKeyState next = PlayKeyState::proceed;
  bool openOptions = false;
  bool waitForKey = false;

  friend bool operator==(const PlayKeyStep&, const PlayKeyStep&) = default;
};

// The play keys as a pure decision: stop and restart hand back at once, the options restart after
// the menu, space toggles the pause in continuous play and moves step play on; any other key leaves
// continuous play as it is and makes step play wait for a command.
PlayKeyStep playKeyStep(PlayKeyState state, PlayKeyEvent event, PlayKeyMode mode);

// Acts on program.lastKey for the play mode in program.modeKey, waiting for further keys and running
// the options menu as playKeyStep says.
PlayControl handlePlayKey(Program& program);

}  // namespace fw
