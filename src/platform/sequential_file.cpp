#include "platform/sequential_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fw {

SequentialFile::~SequentialFile() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  // An abandoned write never replaces the old file.
  if (writing_) std::remove(temporaryName_.c_str());
}

void SequentialFile::openForReading(const std::string& name) {
  if (file_ != nullptr || name.empty()) return fail();
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) return fail();
  file_ = std::fopen(name.c_str(), "rb");
  if (file_ == nullptr) return fail();
  writing_ = false;
}

void SequentialFile::openForWriting(const std::string& name) {
  if (file_ != nullptr || name.empty()) return fail();
  std::error_code error;
  if (std::filesystem::is_directory(name, error)) return fail();
  targetName_ = name;
  temporaryName_ = name + ".tmp";
  file_ = std::fopen(temporaryName_.c_str(), "wb");
  if (file_ == nullptr) return fail();
  writing_ = true;
  writeFailed_ = false;
}

int SequentialFile::peek() {
  if (file_ == nullptr || writing_) return -1;
  const int c = std::fgetc(file_);
  if (c != EOF) std::ungetc(c, file_);
  return c == EOF ? -1 : c;
}

int SequentialFile::get() {
  if (file_ == nullptr || writing_) return -1;
  const int c = std::fgetc(file_);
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

void SequentialFile::close() {
  if (file_ == nullptr) return fail();
  std::FILE* file = file_;
  file_ = nullptr;
  if (!writing_) {
    std::fclose(file);
    return;
  }
  writing_ = false;
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed || writeFailed_) {
    std::remove(temporaryName_.c_str());
    return fail();
  }
  if (std::rename(temporaryName_.c_str(), targetName_.c_str()) != 0) {
    std::remove(temporaryName_.c_str());
    fail();
  }
}

}  // namespace fw
