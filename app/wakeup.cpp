#include "wakeup.h"

#include <SDL_events.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace fw {

Wakeup::Wakeup() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

Wakeup::~Wakeup() {
  if (fd_ >= 0) close(fd_);
}

void Wakeup::signal() {
  if (fd_ >= 0) {
    const std::uint64_t one = 1;
    // Fails only when the count is about to overflow, which leaves it readable all the same.
    [[maybe_unused]] const auto written = write(fd_, &one, sizeof one);
  }
  if (const std::uint32_t type = sdlEventType_.load(); type != 0) {
    SDL_Event event{};
    event.type = type;
    SDL_PushEvent(&event);
  }
}

void Wakeup::drain() {
  if (fd_ < 0) return;
  std::uint64_t count = 0;
  [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
}

}  // namespace fw
