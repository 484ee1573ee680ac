#pragma once

// The seed inputs of the fuzz targets, from the test fixtures, the bundled files, the import tests'
// score and MIDI file, and the kinds of script the tests run: the corpus make fuzz starts from, and
// inputs the suite runs through every target.

#include <string>
#include <string_view>
#include <vector>

namespace fw::fuzz {

struct Seed {
  std::string_view target;
  std::string contents;
};

std::vector<Seed> seeds();

}  // namespace fw::fuzz
