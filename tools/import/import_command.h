#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/write_lock.h"

namespace fw::import {

// fretwise-import with its arguments (without the program name): lists the tracks of a MIDI file
// or the parts of a MusicXML score, or turns one of them into a song of a song file. Reports go to
// `out`, what was done and why not to `err`. Gives the exit status. A song file's folder that
// another writer keeps locked is waited for as `wait` says.
int runImport(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              const LockWait& wait = {});

}  // namespace fw::import
