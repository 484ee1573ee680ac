#pragma once

#include <atomic>
#include <cstdint>

namespace fw {

// Wakes the main thread's wait from another thread (the audio device's): a descriptor that turns
// readable when signalled and stays so until drained, for the wait to poll beside the display's.
// Where the wait is SDL's own (no display connection of ours to poll), each signal also posts an
// SDL event, which is what that wait ends on.
class Wakeup {
 public:
  Wakeup();
  ~Wakeup();
  Wakeup(const Wakeup&) = delete;
  Wakeup& operator=(const Wakeup&) = delete;

  // Safe from any thread and from a signal handler, as long as no SDL event is to be posted;
  // never blocks.
  void signal();
  // Readable while a signal has not been drained; -1 when the system would not give one.
  int fd() const { return fd_; }
  // Takes the signals so far, so that the descriptor waits again.
  void drain();
  // From here on every signal also posts an SDL event of this type (0: none). The audio may be
  // signalling already.
  void alsoPostSdlEvent(std::uint32_t eventType) { sdlEventType_.store(eventType); }

 private:
  int fd_ = -1;
  std::atomic<std::uint32_t> sdlEventType_{0};
};

}  // namespace fw
