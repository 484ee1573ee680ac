/*
 * Works out which bundled files a folder still lacks and which source supplies each, leaving the
 * copying to the caller.
 */
#include "platform/folder_seeding.h"

namespace fw {

std::vector<SeedCopy> planSeeding(
    const std::function<bool(std::string_view name)>& folderHas, std::size_t sources,
    const std::function<bool(std::size_t source, std::string_view name)>& sourceHas) {
  std::vector<SeedCopy> copies;
  for (const std::string_view name : kBundledFiles) {
    if (folderHas(name)) continue;
    for (std::size_t source = 0; source < sources; ++source) {
      if (!sourceHas(source, name)) continue;
      copies.push_back({name, source});
      // Earlier sources win: when sources 1 and 2 both have the file, only 1 is planned.
      break;
    }
  }
  return copies;
}

}  // namespace fw
