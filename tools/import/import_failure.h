#pragma once

#include <string>

namespace fw::import {

// The exit statuses of fretwise-import, as its --help and manual page give them.
namespace exitStatus {
constexpr int ok = 0;
constexpr int unreadableInput = 1;  // the MIDI file or score cannot be read
constexpr int usage = 2;            // the command line asks for something that is not there
constexpr int doesNotFit = 3;       // the melody does not fit a song
constexpr int songFileProblem = 4;  // the song file cannot be read or written
}  // namespace exitStatus

// Why an import stops; the command prints the message and exits with the status. Nothing has been
// written when this is thrown.
struct ImportFailure {
  int status = exitStatus::unreadableInput;
  std::string message;
};

}  // namespace fw::import
