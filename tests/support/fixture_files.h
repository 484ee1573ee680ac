#pragma once

// The files a test run's folder starts with, and the folder itself. Every run gets a folder of its
// own, so runs never share or leave behind files, and they can go side by side.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct FixtureFile {
  std::string_view name;
  std::string_view contents;
};

// A setup file with the start-up defaults: reading it changes nothing and shows no message.
inline constexpr FixtureFile kQuietSetupFile{
    "fretw.sup", "150\r\n1\r\n0\r\n\"forward\"\r\n0\r\n1\r\n\"N\"\r\n0\r\n\"Ionian\"\r\n"};

// A song file with one song: C, D, E, F (a half note, after a separator), a quarter rest, and the
// whole line once more.
inline constexpr FixtureFile kOneSongFile{
    "fretw.sng",
    "\"Scale study\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n"
    "\"\"\r\n\"\"\r\n\"\"\r\n"
    "0,-8,0\r\n1,9,4\r\n2,11,4\r\n3,13,4\r\n5,14,8\r\n6,-4,4\r\n"
    "7,-7,1\r\n8,0,1\r\n9,-1,0\r\n"};

// What a run's folder holds unless a test says otherwise: start-up finds both files and is quiet.
inline constexpr FixtureFile kStandardFixtures[] = {kQuietSetupFile, kOneSongFile};
// A folder with nothing in it.
inline constexpr std::span<const FixtureFile> kNoFixtures{};

// The script that takes a run from its start to the main menu, past everything start-up shows,
// with program time counted from the main menu. When start-up gains a screen, it changes here.
// The title takes the first key while its strings are drawn and ends.
inline constexpr std::string_view kPastStartUpScript = "key esc\nzero\n";

// A new, empty folder under the system's temporary folder, filled with the given files and removed
// with everything in it at the end.
class FixtureFolder {
 public:
  explicit FixtureFolder(std::span<const FixtureFile> files = kStandardFixtures) {
    std::string pattern = (std::filesystem::temp_directory_path() / "fretwise-run-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    for (const FixtureFile& file : files) write(file.name, file.contents);
  }
  ~FixtureFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FixtureFolder(const FixtureFolder&) = delete;
  FixtureFolder& operator=(const FixtureFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  void write(std::string_view name, std::string_view contents) const {
    std::ofstream(path_ / name, std::ios::binary) << contents;
  }
  // The whole file, or "" when there is none.
  std::string read(std::string_view name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The names of the files in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace fw
