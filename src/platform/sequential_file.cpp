#include "platform/sequential_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <system_error>

namespace fw {

namespace {

constexpr int kTemporaryNameTries = 16;
constexpr std::size_t kTagLength = 8;
constexpr char kTagCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// Our temporaries are ".fretwise-" a tag ".tmp", 22 bytes whatever the target is called. Before,
// they were the target's name, a dot, a tag and ".tmp", which a name of 243 bytes or more could not
// take; those still left by a killed write are recognised by that form too.
constexpr std::string_view kTemporaryStart = ".fretwise-";
constexpr std::string_view kTemporaryEnd = ".tmp";
// A temporary this much older than its last change belongs to a write that no longer runs: writes
// take well under a second, and the folder's lock keeps out every writer but a program from before
// there was a lock.
constexpr std::time_t kStaleSeconds = 60;

std::filesystem::path temporaryIn(const std::filesystem::path& folder, std::mt19937_64& random) {
  std::string name(kTemporaryStart);
  for (std::size_t i = 0; i < kTagLength; ++i) name += kTagCharacters[random() % (sizeof kTagCharacters - 1)];
  name += kTemporaryEnd;
  return folder / name;
}

bool isTag(std::string_view text) {
  return text.size() == kTagLength &&
         text.find_first_not_of(std::string_view(kTagCharacters, sizeof kTagCharacters - 1)) ==
             std::string_view::npos;
}

// Ours: ".fretwise-<tag>.tmp", or the older "<target's name>.<tag>.tmp" of this target.
bool isOurTemporary(std::string_view name, std::string_view targetName) {
  if (!name.ends_with(kTemporaryEnd)) return false;
  name.remove_suffix(kTemporaryEnd.size());
  if (name.starts_with(kTemporaryStart)) return isTag(name.substr(kTemporaryStart.size()));
  return name.size() == targetName.size() + 1 + kTagLength && name.starts_with(targetName) &&
         name[targetName.size()] == '.' && isTag(name.substr(targetName.size() + 1));
}

// Removes the temporaries that killed writes left in the folder: ours, regular files of this user,
// unchanged for a minute. A link or anything else of those names is left alone, and nothing is
// ever followed.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& targetName) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder.empty() ? "." : folder, error);
  if (error) return;
  const std::time_t now = std::time(nullptr);
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!isOurTemporary(name, targetName)) continue;
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
      continue;
    if (now - status.st_mtime < kStaleSeconds) continue;
    ::unlink(entry.path().c_str());
  }
}

// Makes the renamed file durable: its directory entry reaches the disk too.
void syncFolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

bool isTooLong(const struct stat& status, std::size_t longest) {
  return status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > longest;
}

}  // namespace

SequentialFile::~SequentialFile() {
  if (descriptor_ < 0) return;
  ::close(descriptor_);
  // An abandoned write never replaces the old file.
  if (writing_) discardTemporary();
}

void SequentialFile::fail(int errorNumber) {
  ioErrorFlag_ = 1;
  // The steps after a failed one fail for want of a file; the first says why.
  if (errorNumber_ == 0) errorNumber_ = errorNumber;
}

std::filesystem::path SequentialFile::resolve(const std::string& name) const {
  const std::filesystem::path path(name);
  if (folder_.empty() || path.is_absolute()) return path;
  return folder_ / path;
}

void SequentialFile::openForReading(const std::string& name, std::size_t longest) {
  if (descriptor_ >= 0) return fail(EBUSY);
  if (name.empty()) return fail(ENOENT);
  const std::filesystem::path path = resolve(name);
  // Looked at before it is opened: opening a pipe waits for a writer, and opening a device may do
  // anything the device does.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return fail(errno);
  if (S_ISDIR(status.st_mode)) return fail(EISDIR);
  if (!S_ISREG(status.st_mode)) return fail(EINVAL);
  if (isTooLong(status, longest)) return fail(EFBIG);
  // It may have been replaced since: a pipe opened without waiting is found out below all the same.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return fail(errno);
  int failure = 0;
  if (::fstat(descriptor, &status) != 0)
    failure = errno;
  else if (!S_ISREG(status.st_mode))
    failure = EINVAL;
  else if (isTooLong(status, longest))
    failure = EFBIG;
  if (failure != 0) {
    ::close(descriptor);
    return fail(failure);
  }
  descriptor_ = descriptor;
  longest_ = longest;
  writing_ = false;
}

std::string SequentialFile::readAll() {
  std::string bytes;
  if (descriptor_ < 0 || writing_) {
    fail(EBADF);
    return bytes;
  }
  // The limit is checked again as the bytes come: a file may have grown since it was opened, and a
  // file of the kernel's says it is empty and is not.
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(errno);
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > longest_) {
      bytes.resize(longest_);
      fail(EFBIG);
      return bytes;
    }
  }
}

void SequentialFile::openForWriting(const std::string& name, const LockWait& wait) {
  openTemporary(name, nullptr, wait);
}

void SequentialFile::openForWriting(const std::string& name, const WriteLock& held) {
  openTemporary(name, &held, {});
}

void SequentialFile::openTemporary(const std::filesystem::path& name, const WriteLock* held,
                                   const LockWait& wait) {
  if (descriptor_ >= 0) return fail(EBUSY);
  if (name.empty()) return fail(ENOENT);
  const std::filesystem::path target = writtenFile(resolve(name.string()));
  if (target.empty()) return fail(ELOOP);
  std::error_code error;
  if (std::filesystem::is_directory(target, error)) return fail(EISDIR);
  const std::filesystem::path folder = target.parent_path();

  if (held == nullptr) {
    ownLock_ = WriteLock::take(folder, wait);
    if (ownLock_.busy()) return fail(EWOULDBLOCK);
  }
  // Under the lock no other writer's temporary is being written here, bar one of a program from
  // before the lock, which the age of what is removed spares.
  removeStaleTemporaries(folder, target.filename().string());

  // A replaced file keeps the permissions its owner gave it.
  mode_t mode = 0666;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) mode = existing.st_mode & 07777;

  std::random_device seed;
  std::mt19937_64 random(seed());
  int descriptor = -1;
  int failure = 0;
  std::filesystem::path temporary;
  for (int attempt = 0; attempt < kTemporaryNameTries && descriptor < 0; ++attempt) {
    temporary = temporaryIn(folder, random);
    // O_EXCL with O_CREAT never opens what is already there, a planted link included.
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    failure = errno;
    if (descriptor < 0 && failure != EEXIST) break;
  }
  if (descriptor < 0) {
    ownLock_ = WriteLock();
    return fail(failure);
  }
  if (mode != 0666) ::fchmod(descriptor, mode);
  descriptor_ = descriptor;
  targetPath_ = target;
  temporaryPath_ = temporary;
  writing_ = true;
  writeFailed_ = false;
}

void SequentialFile::write(std::string_view text) {
  if (descriptor_ < 0 || !writing_) return fail(EBADF);
  while (!text.empty()) {
    const ssize_t put = ::write(descriptor_, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      writeFailed_ = true;
      return fail(put < 0 ? errno : EIO);
    }
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

void SequentialFile::discardTemporary() {
  std::error_code error;
  std::filesystem::remove(temporaryPath_, error);
}

void SequentialFile::close() {
  if (descriptor_ < 0) return fail(EBADF);
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (!writing_) {
    ::close(descriptor);
    return;
  }
  writing_ = false;
  int failure = ::fsync(descriptor) == 0 ? 0 : errno;
  if (::close(descriptor) != 0 && failure == 0) failure = errno;
  if (failure == 0 && !writeFailed_ && std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)
    failure = errno;
  if (failure != 0 || writeFailed_) {
    discardTemporary();
    ownLock_ = WriteLock();
    return fail(failure != 0 ? failure : EIO);
  }
  syncFolderOf(targetPath_);
  ownLock_ = WriteLock();
}

}  // namespace fw
