// Writes the seed corpus of every fuzz target into FOLDER/TARGET/, from the test fixtures and the
// kinds of script the tests run.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_seeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fretwise_fuzz_seeds FOLDER\n");
    return 2;
  }
  int number = 0;
  for (const fw::fuzz::Seed& seed : fw::fuzz::seeds()) {
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / seed.target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / ("seed-" + std::to_string(++number)), std::ios::binary) << seed.contents;
  }
  return 0;
}
