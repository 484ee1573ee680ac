#include "hang_up_signal.h"

#include <signal.h>

namespace fw {

namespace {

// SDL answers SIGTERM with a quit event from its own handler; a hang-up is passed on to it. Raising
// a signal is safe inside a handler.
void passOnAsTerminate(int /*signal*/) {
  raise(SIGTERM);
}

}  // namespace

void closeOnHangUp() {
  struct sigaction action {};
  action.sa_handler = &passOnAsTerminate;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
}

}  // namespace fw
