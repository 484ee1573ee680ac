// Runs the seeds and every stored fuzz finding through its target's entry, built without libFuzzer:
// an input that once crashed must now pass. Findings live in FOLDER/TARGET/, one file each.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "fuzz_targets.h"

// Makes two passes that share one running count: first the built-in seeds, matched to a target by
// name, then the files in each target's folder. No result of an entry is looked at, so reaching
// the total with status 0 means that no input ended the process.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fretwise_fuzz_replay FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  int replayed = 0;
  for (const fw::fuzz::Seed& seed : fw::fuzz::seeds()) {
    // The number runs on from 1 across targets, in step with the seed-N names the seed writer
    // gives its files.
    std::printf("%s seed %d\n", std::string(seed.target).c_str(), replayed + 1);
    // Flushed before the entry runs, since buffered output is lost in an abort and this line names
    // the input.
    std::fflush(stdout);
    for (const fw::fuzz::Target& target : fw::fuzz::kTargets)
      if (target.name == seed.target)
        target.entry(reinterpret_cast<const std::uint8_t*>(seed.contents.data()), seed.contents.size());
    ++replayed;
  }
  for (const fw::fuzz::Target& target : fw::fuzz::kTargets) {
    const std::filesystem::path inputs = folder / target.name;
    if (!std::filesystem::is_directory(inputs)) continue;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(inputs))
      if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory order is unspecified; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::printf("%s %s\n", std::string(target.name).c_str(), file.filename().c_str());
      std::fflush(stdout);
      std::ifstream in(file, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      target.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
    }
  }
  std::printf("replayed %d inputs\n", replayed);
  return 0;
}
