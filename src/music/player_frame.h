#pragma once

#include <string>

namespace fw {

struct Program;

// What the scale player and the song player share around their notes.

// The tempo string of continuous play at a speed: "t 150"; a speed outside 40..240 is taken at the
// nearer end.
std::string tempoCommand(int speed);
// A cleared screen with the practice screen drawn on it, at every start and restart of play.
void showPracticeScreen(Program& program);
// Leaving a player: the clock held, the screen cleared for the menu to draw on.
void leavePlayer(Program& program);

}  // namespace fw
