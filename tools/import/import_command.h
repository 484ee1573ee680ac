#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace fw::import {

// fretwise-import with its arguments (without the program name): lists the tracks of a MIDI file
// or the parts of a MusicXML score, or turns one of them into a song of a song file. Reports go to
// `out`, what was done and why not to `err`. Gives the exit status.
int runImport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace fw::import
