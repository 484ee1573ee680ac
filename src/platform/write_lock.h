#pragma once

#include <filesystem>
#include <functional>

namespace fw {

class Host;

// How long a writer waits for another one to finish, and what it does meanwhile.
struct LockWait {
  // A writer holds the lock for one read and one write of a small file: a second is plenty, even
  // with a slow disk's flush; one that holds it longer has stopped (a suspended job, a hung mount).
  double seconds = 5.0;
  // The clock the wait is measured and paused on: the program's host, whose clock is the real one in
  // the window and a virtual one on the headless host (where a test's wait then takes no time).
  // Without one, the steady clock and a sleep of the thread.
  Host* clock = nullptr;
  // Called between two tries, for a program that must keep answering (a window that may be
  // closed); the writer sleeps a little after it either way.
  std::function<void()> meanwhile;
};

// The lock every writer of the program's files holds from reading a file to renaming its new
// version over it, so that two writers of one file never both read the old version and the later
// rename drops what the earlier one wrote.
//
// It is an advisory lock (flock) on the folder the file is in. A folder, unlike a lock file beside
// the file, is always there, needs no name of its own (a target's name may already be as long as a
// name can be) and leaves nothing behind; and one lock a folder also keeps out a writer's cleanup
// of stale temporaries (below) while another writer's temporary is being written there. A folder
// that cannot be locked (a file system without flock on folders, a folder we may not read) is
// written without the lock, as before there was one.
class WriteLock {
 public:
  // Holds nothing; a write then goes without the lock.
  WriteLock() = default;
  ~WriteLock();
  WriteLock(WriteLock&& other) noexcept;
  WriteLock& operator=(WriteLock&& other) noexcept;
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // Takes the lock of the folder, trying until the wait is over.
  static WriteLock take(const std::filesystem::path& folder, const LockWait& wait = {});

  // Another writer held the lock for the whole wait: nothing may be written there now.
  bool busy() const { return busy_; }
  bool held() const { return descriptor_ >= 0; }

 private:
  int descriptor_ = -1;
  bool busy_ = false;
};

// Where a write of `path` goes: the path itself, or, when it is a symbolic link, the file at the
// end of its chain of links (which need not exist yet), so that writing replaces the linked file
// and the link stays. A chain longer than the system follows (a loop) gives an empty path.
std::filesystem::path writtenFile(const std::filesystem::path& path);

}  // namespace fw
