#include "platform/sequential_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

namespace fw {

namespace {

constexpr int kTemporaryNameTries = 16;

// A name beside the target that no other writer picks: the target's name, a random tag, ".tmp".
std::filesystem::path temporaryBeside(const std::filesystem::path& target, std::mt19937_64& random) {
  static constexpr char kTagCharacters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tag;
  for (int i = 0; i < 8; ++i) tag += kTagCharacters[random() % (sizeof kTagCharacters - 1)];
  std::filesystem::path name = target;
  name += "." + tag + ".tmp";
  return name;
}

// Makes the renamed file durable: its directory entry reaches the disk too.
void syncFolderOf(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

SequentialFile::~SequentialFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  // An abandoned write never replaces the old file.
  if (writing_) discardTemporary();
}

std::filesystem::path SequentialFile::resolve(const std::string& name) const {
  const std::filesystem::path path(name);
  if (folder_.empty() || path.is_absolute()) return path;
  return folder_ / path;
}

void SequentialFile::openForReading(const std::string& name) {
  if (file_ != nullptr || name.empty()) return fail();
  const std::filesystem::path path = resolve(name);
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return fail();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return fail();
  writing_ = false;
}

void SequentialFile::openForWriting(const std::string& name) {
  if (file_ != nullptr || name.empty()) return fail();
  const std::filesystem::path target = resolve(name);
  std::error_code error;
  if (std::filesystem::is_directory(target, error)) return fail();

  // A replaced file keeps the permissions its owner gave it.
  mode_t mode = 0666;
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) mode = existing.st_mode & 07777;

  std::random_device seed;
  std::mt19937_64 random(seed());
  int descriptor = -1;
  std::filesystem::path temporary;
  for (int attempt = 0; attempt < kTemporaryNameTries && descriptor < 0; ++attempt) {
    temporary = temporaryBeside(target, random);
    // O_EXCL with O_CREAT never opens what is already there, a planted link included.
    descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0 && errno != EEXIST) break;
  }
  if (descriptor < 0) return fail();
  if (mode != 0666) ::fchmod(descriptor, mode);
  file_ = ::fdopen(descriptor, "wb");
  if (file_ == nullptr) {
    ::close(descriptor);
    std::filesystem::remove(temporary, error);
    return fail();
  }
  targetPath_ = target;
  temporaryPath_ = temporary;
  writing_ = true;
  writeFailed_ = false;
}

void SequentialFile::checkRead(int c) {
  if (c == EOF && std::ferror(file_) != 0) {
    // Reported once; the file then reads as ended.
    std::clearerr(file_);
    std::fclose(file_);
    file_ = nullptr;
    fail();
  }
}

int SequentialFile::peek() {
  if (file_ == nullptr || writing_) return -1;
  const int c = std::fgetc(file_);
  checkRead(c);
  if (file_ == nullptr) return -1;
  if (c != EOF) std::ungetc(c, file_);
  return c == EOF ? -1 : c;
}

int SequentialFile::get() {
  if (file_ == nullptr || writing_) return -1;
  const int c = std::fgetc(file_);
  checkRead(c);
  return c == EOF ? -1 : c;
}

bool SequentialFile::atEnd() {
  return peek() == -1;
}

void SequentialFile::write(std::string_view text) {
  if (file_ == nullptr || !writing_) return fail();
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    writeFailed_ = true;
    fail();
  }
}

void SequentialFile::discardTemporary() {
  std::error_code error;
  std::filesystem::remove(temporaryPath_, error);
}

void SequentialFile::close() {
  if (file_ == nullptr) return fail();
  std::FILE* file = file_;
  file_ = nullptr;
  if (!writing_) {
    std::fclose(file);
    return;
  }
  writing_ = false;
  const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed || writeFailed_) {
    discardTemporary();
    return fail();
  }
  if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    discardTemporary();
    return fail();
  }
  syncFolderOf(targetPath_);
}

}  // namespace fw
