#include <filesystem>
#include <string_view>

#include "fixture_files.h"
#include "fuzz_targets.h"

namespace fw::fuzz {

std::filesystem::path asFile(std::string_view name, std::string_view bytes) {
  // One folder for the whole run, removed when the process ends normally.
  static const FixtureFolder folder(kNoFixtures);
  folder.write(name, bytes);
  return folder / name;
}

}  // namespace fw::fuzz
