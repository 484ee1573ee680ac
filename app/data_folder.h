#pragma once

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_seeding.h"

namespace fw {

struct SeedOutcome {
  std::vector<std::string> copied;  // the names copied in, in kBundledFiles' order
  std::string problem;              // what went wrong, "" when nothing did
};

// Fills a folder (creating it and its parents) with the bundled files it lacks, as planSeeding
// says (a link there, even a broken one, is something the user put there); a copy that fails
// leaves nothing behind, as each is written under a temporary name and linked into place only
// when whole.
SeedOutcome seedFolder(const std::filesystem::path& folder, std::span<const std::filesystem::path> sources);

// The user's data folder for the program: $XDG_DATA_HOME/fretwise, or ~/.local/share/fretwise
// when that is unset, empty or relative; empty when there is no home either.
std::filesystem::path userDataFolder(const char* xdgDataHome, const char* home);

// Where the bundled files are: the installed data folder, then the source tree's data folder, for
// a program run from its build tree.
std::vector<std::filesystem::path> bundledDataFolders();

}  // namespace fw
