#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fw::import {

// A compressed MusicXML score (.mxl) is a zip archive: its META-INF/container.xml names the score
// file inside it (the first <rootfile>), which may lie in a folder of the archive.
struct MxlScore {
  std::string name;  // the score's path inside the archive
  std::string text;  // its uncompressed bytes
};

// Limits of what is read out of an archive. A score's archive holds a handful of files (the score,
// the container, a mimetype, perhaps a picture or two); the score unpacked is held to the same
// size as an uncompressed one.
struct MxlLimits {
  std::size_t mostEntries = 1000;
  std::uintmax_t largestScore = std::uintmax_t{32} << 20;
  std::uintmax_t largestContainer = std::uintmax_t{1} << 20;
};

// The score inside the archive's bytes. An archive of more entries than the limit is refused from
// its end record before the zip library reads its directory; the container and the score are
// unpacked a block at a time and refused as soon as they grow past their limit, whatever sizes the
// archive declares, so a zip bomb costs no more time and memory than a score of the largest size.
// A damaged archive, one without a container or whose container names no file of the archive,
// throws ImportFailure saying which.
MxlScore readMxl(std::string_view bytes, const MxlLimits& limits = {});

}  // namespace fw::import
