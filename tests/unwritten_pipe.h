#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fw {

// A named pipe that no one writes to, made for a test and removed after it. Opening it for reading
// waits for a writer for ever; should a reader do that, the pipe is opened for writing after three
// seconds, which lets the reader go on (to an empty file), so that its test fails instead of hanging.
class UnwrittenPipe {
 public:
  explicit UnwrittenPipe(std::filesystem::path path) : path_(std::move(path)) {
    made_ = ::mkfifo(path_.c_str(), 0600) == 0;
    rescue_ = std::thread([this] {
      for (int i = 0; i < 300 && !done_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Succeeds only when a reader waits in its open.
      const int descriptor = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
      if (descriptor >= 0) ::close(descriptor);
    });
  }
  ~UnwrittenPipe() {
    done_ = true;
    rescue_.join();
    ::unlink(path_.c_str());
  }
  UnwrittenPipe(const UnwrittenPipe&) = delete;
  UnwrittenPipe& operator=(const UnwrittenPipe&) = delete;

  bool made() const { return made_; }

 private:
  std::filesystem::path path_;
  bool made_ = false;
  std::atomic<bool> done_{false};
  std::thread rescue_;
};

}  // namespace fw
