#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/write_lock.h"

namespace fw {

// One sequential text file, read whole or written front to back, in the program's error-trap
// model: a step that fails has no effect and sets the error flag it was given; nothing throws.
// What the file holds is read by whoever asked for it (the field reader reads bytes, not files).
//
// Relative names are taken from the folder given at construction (the program's own folder), not
// from the process's current directory, so runs with folders of their own can go side by side.
//
// Only a regular file is read, and only one no longer than the reader says a file of its kind can
// be: a pipe, a device or a folder would block the program or never end, and a file far longer than
// any it reads is not one of its files. Neither is opened for reading (a pipe's open would wait for
// a writer); either fails at once.
//
// A file opened for writing is written to a new temporary file in the target's folder, created
// exclusively under a short name of its own so that nothing planted there is followed and a target
// of the longest name the system allows can still be written, flushed to disk and renamed over the
// target only when it is closed without error: a failed write never destroys a good file, and a
// crash mid-write leaves the old one whole. A target that is a symbolic link stays one: the file it
// leads to is replaced. The folder's write lock is held from opening to the rename, and our own
// temporaries that a killed write left in the folder are removed then.
class SequentialFile {
 public:
  // The longest file read when the reader names no limit of its own: a song file's (see there).
  static constexpr std::size_t kLongestFile = std::size_t{16} << 20;

  explicit SequentialFile(int& ioErrorFlag, std::filesystem::path folder = {})
      : ioErrorFlag_(ioErrorFlag), folder_(std::move(folder)) {}
  ~SequentialFile();
  SequentialFile(const SequentialFile&) = delete;
  SequentialFile& operator=(const SequentialFile&) = delete;

  // Fails when the file does not exist, cannot be read, is no regular file or is longer than
  // `longest` bytes.
  void openForReading(const std::string& name, std::size_t longest = kLongestFile);
  // Creates the file or replaces one of that name (at close). Takes the folder's write lock first,
  // waiting as `wait` says; fails when another writer keeps it.
  void openForWriting(const std::string& name, const LockWait& wait = {});
  // The same for a writer that already holds the lock of the target's folder, from before it read
  // the file it now replaces; the lock stays the caller's.
  void openForWriting(const std::string& name, const WriteLock& held);
  bool isOpen() const { return descriptor_ >= 0; }

  // Reading: the rest of the file. A read that fails is a failing step, not an end of file: it
  // gives what was read before it. So does a file that has grown past the limit since it was opened.
  std::string readAll();

  // Writing.
  void write(std::string_view text);

  // Closes the file; for a written file this is when it takes the place of the old one.
  void close();

  // Where a name leads: itself if absolute or no folder is set, else inside the folder.
  std::filesystem::path resolve(const std::string& name) const;
  // The system's error number of the first step that failed (EWOULDBLOCK: another writer held the
  // lock; EINVAL: no regular file; EFBIG: too long), for a message that says why; 0 when none failed.
  int errorNumber() const { return errorNumber_; }

 private:
  void fail(int errorNumber);
  void openTemporary(const std::filesystem::path& name, const WriteLock* held, const LockWait& wait);
  void discardTemporary();

  int& ioErrorFlag_;
  std::filesystem::path folder_;
  int descriptor_ = -1;
  int errorNumber_ = 0;
  std::size_t longest_ = 0;
  bool writing_ = false;
  bool writeFailed_ = false;
  WriteLock ownLock_;
  std::filesystem::path targetPath_;
  std::filesystem::path temporaryPath_;
};

}  // namespace fw
