#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace fw {

// One sequential text file, read or written front to back, in the program's error-trap model: a
// step that fails has no effect and sets the error flag it was given; nothing throws.
//
// A file opened for writing is written to a temporary file beside the target and renamed over it
// only when it is closed without error, so a failed write never destroys a good file.
class SequentialFile {
 public:
  explicit SequentialFile(int& ioErrorFlag) : ioErrorFlag_(ioErrorFlag) {}
  ~SequentialFile();
  SequentialFile(const SequentialFile&) = delete;
  SequentialFile& operator=(const SequentialFile&) = delete;

  // Fails when the file does not exist or cannot be read.
  void openForReading(const std::string& name);
  // Creates the file or replaces one of that name (at close).
  void openForWriting(const std::string& name);
  bool isOpen() const { return file_ != nullptr; }

  // Reading: the next byte without taking it, or -1 at the end (or when nothing is open).
  int peek();
  // Takes the next byte; -1 at the end.
  int get();
  bool atEnd();

  // Writing.
  void write(std::string_view text);

  // Closes the file; for a written file this is when it takes the place of the old one.
  void close();

 private:
  void fail() { ioErrorFlag_ = 1; }

  int& ioErrorFlag_;
  std::FILE* file_ = nullptr;
  bool writing_ = false;
  bool writeFailed_ = false;
  std::string targetName_;
  std::string temporaryName_;
};

}  // namespace fw
