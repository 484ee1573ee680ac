#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace fw {

// One sequential text file, read or written front to back, in the program's error-trap model: a
// step that fails has no effect and sets the error flag it was given; nothing throws.
//
// Relative names are taken from the folder given at construction (the program's own folder), not
// from the process's current directory, so runs with folders of their own can go side by side.
//
// A file opened for writing is written to a new temporary file beside the target, created
// exclusively under a name of its own so that nothing planted there is followed, flushed to disk
// and renamed over the target only when it is closed without error: a failed write never destroys
// a good file, and a crash mid-write leaves the old one whole.
class SequentialFile {
 public:
  explicit SequentialFile(int& ioErrorFlag, std::filesystem::path folder = {})
      : ioErrorFlag_(ioErrorFlag), folder_(std::move(folder)) {}
  ~SequentialFile();
  SequentialFile(const SequentialFile&) = delete;
  SequentialFile& operator=(const SequentialFile&) = delete;

  // Fails when the file does not exist or cannot be read.
  void openForReading(const std::string& name);
  // Creates the file or replaces one of that name (at close).
  void openForWriting(const std::string& name);
  bool isOpen() const { return file_ != nullptr; }

  // Reading: the next byte without taking it, or -1 at the end (or when nothing is open). A read
  // that fails is a failing step, not an end of file.
  int peek();
  // Takes the next byte; -1 at the end.
  int get();
  bool atEnd();

  // Writing.
  void write(std::string_view text);

  // Closes the file; for a written file this is when it takes the place of the old one.
  void close();

  // Where a name leads: itself if absolute or no folder is set, else inside the folder.
  std::filesystem::path resolve(const std::string& name) const;

 private:
  void fail() { ioErrorFlag_ = 1; }
  void checkRead(int c);
  void discardTemporary();

  int& ioErrorFlag_;
  std::filesystem::path folder_;
  std::FILE* file_ = nullptr;
  bool writing_ = false;
  bool writeFailed_ = false;
  std::filesystem::path targetPath_;
  std::filesystem::path temporaryPath_;
};

}  // namespace fw
