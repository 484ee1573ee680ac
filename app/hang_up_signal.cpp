#include "hang_up_signal.h"

#include <signal.h>

#include <atomic>

#include "wakeup.h"

namespace fw {

namespace {

// SDL answers SIGTERM with a quit event from its own handler; a hang-up is passed on to it. Raising
// a signal is safe inside a handler.
void passOnAsTerminate(int /*signal*/) {
  raise(SIGTERM);
}

// Handlers are per process, without a context pointer: what they need lives here.
std::atomic<Wakeup*> endSignalsWakeup{nullptr};
struct sigaction sdlTerminate {};
struct sigaction sdlInterrupt {};

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Whether a handler is a plain function of SDL's (not the default, not ignored): only then is
// there a quit to wake for, and a default that ends the process is left as it is.
bool handles(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler != SIG_DFL &&
         action.sa_handler != SIG_IGN && action.sa_handler != nullptr;
}

void noteAndWake(int signal) {
  const struct sigaction& sdl = signal == SIGTERM ? sdlTerminate : sdlInterrupt;
  sdl.sa_handler(signal);
  // SDL's handler puts itself back in place as it runs.
  install(signal, &noteAndWake);
  if (Wakeup* wakeup = endSignalsWakeup.load()) wakeup->signal();
}

}  // namespace

void closeOnHangUp() {
  install(SIGHUP, &passOnAsTerminate);
}

EndSignalsWake::EndSignalsWake(Wakeup& wakeup) {
  endSignalsWakeup = &wakeup;
  sigaction(SIGTERM, nullptr, &sdlTerminate);
  sigaction(SIGINT, nullptr, &sdlInterrupt);
  if (handles(sdlTerminate)) install(SIGTERM, &noteAndWake);
  if (handles(sdlInterrupt)) install(SIGINT, &noteAndWake);
}

EndSignalsWake::~EndSignalsWake() {
  // SDL's own handlers back, for SDL to take down as it closes.
  if (handles(sdlTerminate)) sigaction(SIGTERM, &sdlTerminate, nullptr);
  if (handles(sdlInterrupt)) sigaction(SIGINT, &sdlInterrupt, nullptr);
  endSignalsWakeup = nullptr;
}

}  // namespace fw
