#include "platform/write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/host.h"

namespace fw {

namespace {

// The links the system itself follows in one path before it gives up (Linux's MAXSYMLINKS).
constexpr int kMostLinks = 40;
constexpr auto kTryPause = std::chrono::milliseconds(10);

}  // namespace

WriteLock::~WriteLock() {
  if (descriptor_ >= 0) ::close(descriptor_);  // closing releases the lock
}

WriteLock::WriteLock(WriteLock&& other) noexcept : descriptor_(other.descriptor_), busy_(other.busy_) {
  other.descriptor_ = -1;
}

WriteLock& WriteLock::operator=(WriteLock&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = other.descriptor_;
    busy_ = other.busy_;
    other.descriptor_ = -1;
  }
  return *this;
}

WriteLock WriteLock::take(const std::filesystem::path& folder, const LockWait& wait) {
  WriteLock lock;
  const std::filesystem::path where = folder.empty() ? "." : folder;
  const int descriptor = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return lock;  // not lockable: the write goes as it would have without
  const auto now = [&wait] {
    return wait.clock != nullptr
               ? wait.clock->monotonicSeconds()
               : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  const double giveUp = now() + wait.seconds;
  for (;;) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      lock.descriptor_ = descriptor;
      return lock;
    }
    const int failure = errno;
    if (failure == EINTR) continue;
    if (failure != EWOULDBLOCK || now() >= giveUp) {
      // Only another writer's hold makes a write wait and then refuse; a file system that cannot
      // lock leaves the write as it was before there was a lock.
      lock.busy_ = failure == EWOULDBLOCK;
      ::close(descriptor);
      return lock;
    }
    if (wait.meanwhile) wait.meanwhile();
    if (wait.clock != nullptr) {
      wait.clock->sleepUntil(wait.clock->monotonicSeconds() +
                             std::chrono::duration<double>(kTryPause).count());
    } else {
      std::this_thread::sleep_for(kTryPause);
    }
  }
}

std::filesystem::path writtenFile(const std::filesystem::path& path) {
  std::filesystem::path file = path;
  for (int link = 0; link <= kMostLinks; ++link) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return file;
    std::error_code error;
    const std::filesystem::path leadsTo = std::filesystem::read_symlink(file, error);
    if (error) return file;
    // A relative link is taken from the folder the link is in.
    file = leadsTo.is_absolute() ? leadsTo : file.parent_path() / leadsTo;
  }
  return {};
}

}  // namespace fw
