#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace fw {

// Keys waiting to be taken, at most: a PC keyboard buffer's worth. Keys that arrive while it is
// full are dropped, in the window, the page and a headless run alike.
constexpr std::size_t kKeyBufferSize = 16;

// The keys typed and not yet taken by the program, oldest first.
class KeyBuffer {
 public:
  // False, and the key is dropped, when the buffer is full.
  bool push(std::string key) {
    if (keys_.size() >= kKeyBufferSize) return false;
    keys_.push_back(std::move(key));
    return true;
  }
  // The oldest key, or "" when none waits.
  std::string take() {
    if (keys_.empty()) return "";
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
  }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }
  void clear() { keys_.clear(); }

 private:
  std::deque<std::string> keys_;
};

}  // namespace fw
