#pragma once

// Compressed MusicXML scores (.mxl) written with the zip library itself, for the import tests and
// the fuzz seeds.

#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fw::import {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;  // name, contents

// The container that names a score file of the archive.
inline std::string mxlContainer(const std::string& scorePath) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<container>\n  <rootfiles>\n    <rootfile "
         "full-path=\"" +
         scorePath +
         "\" media-type=\"application/vnd.recordare.musicxml+xml\"/>\n  </rootfiles>\n</container>\n";
}

// A zip archive of the entries, in their order, deflated or (`stored`) as they are. False when the
// library cannot write it.
inline bool writeZip(const std::filesystem::path& path, const ZipEntries& entries, bool stored = false) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return false;
  for (const auto& [name, contents] : entries) {
    zip_source_t* source = zip_source_buffer(archive, contents.data(), contents.size(), 0);
    const zip_int64_t index =
        source != nullptr ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (source != nullptr) zip_source_free(source);
      zip_discard(archive);
      return false;
    }
    if (stored && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0) {
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

// A score's archive as scorewriters make it: the mimetype, the container, the score at `scorePath`.
inline bool writeMxl(const std::filesystem::path& path, const std::string& scorePath,
                     const std::string& score) {
  return writeZip(path, {{"mimetype", "application/vnd.recordare.musicxml"},
                         {"META-INF/container.xml", mxlContainer(scorePath)},
                         {scorePath, score}});
}

}  // namespace fw::import
