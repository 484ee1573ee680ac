#pragma once

namespace fw {

class Wakeup;

// From here on a hang-up (SIGHUP: the terminal closed, the session ended) closes the program the
// way SIGTERM does: SDL turns it into a quit, which ends the program at once from whatever wait it
// is in, as closing the window does. Call after SDL's video is up, which installs that handling.
void closeOnHangUp();

// While it lives, the ending signals (SIGTERM, SIGINT, and a hang-up passed on as SIGTERM) also
// signal the wake-up, after SDL's own handling has noted them. SDL only turns them into its quit
// when its events are next read; a wait that is not SDL's own and came to them while it was not
// blocked (so that no interrupted call told it) would otherwise sleep on past them. The wake-up
// must be one that posts no SDL event, which is no business of a signal handler. Make it after
// closeOnHangUp; only one at a time.
class EndSignalsWake {
 public:
  explicit EndSignalsWake(Wakeup& wakeup);
  ~EndSignalsWake();
  EndSignalsWake(const EndSignalsWake&) = delete;
  EndSignalsWake& operator=(const EndSignalsWake&) = delete;
};

}  // namespace fw
