#pragma once

namespace fw {

struct Program;

// The looped section of the song menu: bars N to M of the chosen song, typed in a dialog of its
// own. An empty first bar turns the loop off, so the whole song plays again.
void songLoopDialog(Program& program);
// The section beside its menu line: "all" or "3 to 5".
void printSongLoop(Program& program);

}  // namespace fw
