// fretwise-import: songs for the song file from MIDI files and MusicXML scores.

#include <iostream>
#include <string>
#include <vector>

#include "import_command.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return fw::import::runImport(arguments, std::cout, std::cerr);
}
