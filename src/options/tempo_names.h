#pragma once

namespace fw {

struct Program;

// Prints the eight-character Italian name of the speed at the cursor and ends the line.
void tempoName(Program& program);

}  // namespace fw
