#include "data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fw {

namespace {

namespace fs = std::filesystem;

std::string describe(const fs::path& path, const std::string& why) {
  return path.string() + ": " + why;
}

// Copies source to target, which must not exist: written whole under a temporary name beside it,
// synced, then linked to its name, which fails rather than replace a file that appeared meanwhile.
// Returns "" or what went wrong; nothing is left behind on failure.
std::string copyWithoutReplacing(const fs::path& source, const fs::path& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return describe(source, "cannot be read");
  const std::string contents{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) return describe(source, "cannot be read");

  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) return describe(target, std::strerror(errno));
  std::string problem;
  std::size_t written = 0;
  while (problem.empty() && written < contents.size()) {
    const ssize_t n = ::write(descriptor, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      problem = describe(target, std::strerror(n < 0 ? errno : ENOSPC));
    } else {
      written += static_cast<std::size_t>(n);
    }
  }
  // mkstemp makes the file private; a seeded file is the user's like any file they make.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (problem.empty() && ::fchmod(descriptor, 0666 & ~mask) != 0)
    problem = describe(target, std::strerror(errno));
  if (problem.empty() && ::fsync(descriptor) != 0) problem = describe(target, std::strerror(errno));
  if (::close(descriptor) != 0 && problem.empty()) problem = describe(target, std::strerror(errno));
  if (problem.empty() && ::link(temporary.c_str(), target.c_str()) != 0 && errno != EEXIST) {
    // A file system without hard links: look once more, then rename.
    std::error_code error;
    const bool linksUnsupported = errno == EPERM || errno == EOPNOTSUPP;
    if (!linksUnsupported) {
      problem = describe(target, std::strerror(errno));
    } else if (!fs::exists(fs::symlink_status(target, error)) &&
               ::rename(temporary.c_str(), target.c_str()) != 0) {
      problem = describe(target, std::strerror(errno));
    }
  }
  ::unlink(temporary.c_str());
  return problem;
}

}  // namespace

SeedOutcome seedFolder(const fs::path& folder, std::span<const fs::path> sources) {
  SeedOutcome outcome;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder, error)) {
    outcome.problem = describe(folder, error ? error.message() : "not a folder");
    return outcome;
  }
  const std::vector<SeedCopy> copies = planSeeding(
      // symlink_status: a link is something the user put there, even a broken one.
      [&](std::string_view name) {
        return fs::symlink_status(folder / name, error).type() != fs::file_type::not_found;
      },
      sources.size(),
      [&](std::size_t source, std::string_view name) {
        return fs::is_regular_file(sources[source] / name, error);
      });
  for (const SeedCopy& copy : copies) {
    const std::string problem = copyWithoutReplacing(sources[copy.source] / copy.name, folder / copy.name);
    if (problem.empty()) {
      outcome.copied.emplace_back(copy.name);
    } else if (outcome.problem.empty()) {
      outcome.problem = problem;
    }
  }
  return outcome;
}

fs::path userDataFolder(const char* xdgDataHome, const char* home) {
  if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute())
    return fs::path(xdgDataHome) / "fretwise";
  if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / "fretwise";
  return {};
}

std::vector<fs::path> bundledDataFolders() {
  return {FRETWISE_INSTALLED_DATA_DIR, FRETWISE_SOURCE_DATA_DIR};
}

}  // namespace fw
