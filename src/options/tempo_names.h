#pragma once

namespace fw {

struct Program;

// Prints the eight-character Italian name of the speed at the cursor and ends the line.
void tempoName(Program& program);
// The same for another speed than the setting's: the speed a pass of the speed trainer runs at.
void tempoName(Program& program, int speed);

}  // namespace fw
