#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace fw {

// The files a new folder of the program's starts with: the song file and the setup file with the
// defaults. The window program copies them from the installed data (--seed), the page from the
// files built into it, on a first visit.
inline constexpr std::array<std::string_view, 2> kBundledFiles{"fretw.sng", "fretw.sup"};

struct SeedCopy {
  std::string_view name;   // one of kBundledFiles
  std::size_t source = 0;  // the source folder to copy it from, by its place among them
};

// What filling a folder copies, in kBundledFiles' order: each bundled file the folder lacks, from
// the first source folder that has it. A file already in the folder is never touched, whatever it
// holds (folderHas says whether anything is there under its name); a file no source has is left
// out. The copying, and what counts as there, are the host's.
std::vector<SeedCopy> planSeeding(
    const std::function<bool(std::string_view name)>& folderHas, std::size_t sources,
    const std::function<bool(std::size_t source, std::string_view name)>& sourceHas);

}  // namespace fw
