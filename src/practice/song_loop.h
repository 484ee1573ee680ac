#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "shell/screen_layout.h"

namespace fw {

struct Program;

// The looped section of the song menu: bars N to M of the chosen song, typed in a dialog of its
// own; as each number is typed the notes of the bar it names stand beside it. Enter alone in the
// first field turns the loop off, so the whole song plays again; a number the song has no bar for
// is refused.
void songLoopDialog(Program& program);
// The section beside its menu line, at the place given: "all" or "3 to 5".
void printSongLoop(Program& program, TextPlace at);

// Note names as the dialog shows a bar in `width` cells: all of them, or as many of the first as
// leave room for ".." and the last; "no note heard" for none.
std::string barPreview(const std::vector<std::string>& names, std::size_t width);

}  // namespace fw
