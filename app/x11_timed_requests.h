#pragma once

#include <SDL_video.h>

#include <memory>

namespace fw::x11 {

// Requests to the window's X server that it carries out at a moment of its own clock: an animation
// handed over a fifth of a second at a time, so that the program sleeps through the steps instead
// of waking for each one (the metronome's pendulum steps seventy times a second at 150). Each
// moment is an await of the SYNC extension on the server's millisecond clock (SERVERTIME), put
// before the requests of that moment on the window's own connection: the server holds back the
// connection's requests until then, in order.
//
// Every await also ends when a counter is raised, through a small second connection of ours that
// is never held up: cancel() raises it, and everything held back goes through at once, so a key
// that leaves the animation is answered at once and what follows is drawn over its last picture,
// as it would have been.
//
// Only where the server has the SYNC extension; open() gives nothing otherwise (or off X11).
class TimedRequests {
 public:
  static std::unique_ptr<TimedRequests> open(SDL_Window* window);
  ~TimedRequests();
  TimedRequests(const TimedRequests&) = delete;
  TimedRequests& operator=(const TimedRequests&) = delete;

  // The requests put on the window's connection from now on are carried out when the server's clock
  // reaches `steadySeconds` of the program's steady clock (std::chrono::steady_clock, in seconds
  // since its epoch), or at cancel().
  void holdUntil(double steadySeconds);
  // Everything held back goes through now.
  void cancel();

 private:
  TimedRequests() = default;
  // How far the server's clock is ahead of ours, in milliseconds, read with a round trip.
  bool measureOffset();
  struct Connection;
  std::unique_ptr<Connection> x_;
};

}  // namespace fw::x11
