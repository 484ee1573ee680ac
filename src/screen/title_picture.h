#pragma once

namespace fw {

struct Program;

// The picture the title and the running metronome share: a tunnel of red frames, a guitar lying on
// its side with the neck to the right, and its strings fanning out from the saddle. The title builds
// it up step by step, with waits a person can follow; the metronome draws it at once.

// The tunnel growing frame by frame, its middle cleared again, the margin outside it filled red.
void drawTunnel(Program& program, bool animated);
void drawGuitar(Program& program);
// The six strings one after the other. Animated, a key pressed while they are drawn ends the title:
// it is taken and false is returned at once.
bool drawStrings(Program& program, bool animated);

// The title line: the program's name and a note sign on row 22, uncovered by the bob as it swings
// past. How many of its characters, from the left, the bob at column bobX has passed wholly.
int titleCharactersUncovered(double bobX);
// Prints those characters again, which also mends any the bob covered on its way past.
void printTitleLine(Program& program, double bobX);

}  // namespace fw
