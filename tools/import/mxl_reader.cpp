#include "mxl_reader.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <pugixml.hpp>

#include "import_failure.h"

namespace fw::import {

namespace {

constexpr const char* kContainer = "META-INF/container.xml";

[[noreturn]] void fail(const std::string& message) {
  throw ImportFailure{exitStatus::unreadableInput, message};
}

std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i > 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
  return value;
}

// The zip library reads the whole directory an archive's end record announces before anything can
// be asked of it: over 100 MB and more than a second for a file of 300 000 empty entries. So the
// count is taken from the end record (and its 64-bit form) here first. The record lies in the last
// 22 bytes, or further in front by the comment after it; every place that looks like one counts,
// whichever the library settles on.
void checkEntryCount(std::string_view bytes, std::size_t mostEntries) {
  constexpr std::size_t kEndRecord = 22;
  constexpr std::size_t kLongestComment = 0xFFFF;
  constexpr std::size_t kLocator = 20;
  constexpr std::size_t kEndRecord64 = 56;
  if (bytes.size() < kEndRecord) return;  // no archive: the library says so
  const std::size_t lowest =
      bytes.size() > kEndRecord + kLongestComment ? bytes.size() - kEndRecord - kLongestComment : 0;
  for (std::size_t at = bytes.size() - kEndRecord + 1; at-- > lowest;) {
    if (bytes.compare(at, 4, "PK\x05\x06") != 0) continue;
    std::uint64_t entries = std::max(littleEndian(bytes, at + 8, 2), littleEndian(bytes, at + 10, 2));
    // A count of 65535 says that the 64-bit record, which the locator in front leads to, has it.
    bool counted = entries < 0xFFFF;
    if (!counted && at >= kLocator && bytes.compare(at - kLocator, 4, "PK\x06\x07") == 0) {
      const std::uint64_t record = littleEndian(bytes, at - kLocator + 8, 8);
      if (bytes.size() >= kEndRecord64 && record <= bytes.size() - kEndRecord64 &&
          bytes.compare(record, 4, "PK\x06\x06") == 0) {
        entries = std::max(littleEndian(bytes, record + 24, 8), littleEndian(bytes, record + 32, 8));
        counted = true;
      }
    }
    if (entries > mostEntries)
      fail("a zip archive of " + (counted ? std::to_string(entries) : std::string("65535 or more")) +
           " entries, more than a score's " + std::to_string(mostEntries) + ": not read");
  }
}

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Archive openArchive(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (archive == nullptr) {
    const std::string why = zip_error_strerror(&error);
    if (source != nullptr) zip_source_free(source);
    zip_error_fini(&error);
    fail("a damaged compressed score (.mxl): " + why);
  }
  zip_error_fini(&error);
  return Archive(archive);
}

[[noreturn]] void tooLarge(const std::string& name, std::uintmax_t largest) {
  const std::uintmax_t megabytes = largest >> 20;
  fail(name + " unpacks to more than " +
       (megabytes > 0 ? std::to_string(megabytes) + " MB" : std::to_string(largest) + " bytes") +
       ", more than any melody needs: not read");
}

// The entry's bytes, a block at a time, no more than `largest` of them.
std::string unpacked(zip_t* archive, zip_uint64_t index, const std::string& name, std::uintmax_t largest) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) != 0 &&
      stat.size > largest)
    tooLarge(name, largest);
  const std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, index, 0));
  if (!file) fail(name + " in the archive cannot be unpacked: " + zip_strerror(archive));
  std::string text;
  char block[1 << 16];
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), block, sizeof block);
    if (got < 0) fail(name + " in the archive cannot be unpacked: " + zip_file_strerror(file.get()));
    if (got == 0) break;
    text.append(block, static_cast<std::size_t>(got));
    if (text.size() > largest) tooLarge(name, largest);
  }
  return text;
}

}  // namespace

MxlScore readMxl(std::string_view bytes, const MxlLimits& limits) {
  checkEntryCount(bytes, limits.mostEntries);
  const Archive archive = openArchive(bytes);
  const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
  if (entries < 0 || static_cast<std::uint64_t>(entries) > limits.mostEntries)
    fail("a zip archive of " + std::to_string(entries) + " entries, more than a score's " +
         std::to_string(limits.mostEntries) + ": not read");

  const zip_int64_t containerIndex = zip_name_locate(archive.get(), kContainer, 0);
  if (containerIndex < 0)
    fail(std::string("no compressed MusicXML score: the archive has no ") + kContainer +
         " to name its score");
  const std::string container =
      unpacked(archive.get(), static_cast<zip_uint64_t>(containerIndex), kContainer, limits.largestContainer);
  pugi::xml_document document;
  if (!document.load_buffer(container.data(), container.size()))
    fail(std::string(kContainer) + " in the archive is no XML");
  MxlScore score;
  score.name =
      document.child("container").child("rootfiles").child("rootfile").attribute("full-path").value();
  if (score.name.empty())
    fail(std::string(kContainer) + " in the archive names no score (<rootfile full-path=...>)");
  const zip_int64_t index = zip_name_locate(archive.get(), score.name.c_str(), 0);
  if (index < 0)
    fail(std::string(kContainer) + " names the score " + score.name + ", which the archive does not hold");
  score.text = unpacked(archive.get(), static_cast<zip_uint64_t>(index), score.name, limits.largestScore);
  return score;
}

}  // namespace fw::import
