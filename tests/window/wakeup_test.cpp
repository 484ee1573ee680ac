// The main thread's wake-up from other threads, and the ending signals that ring it.

#include "wakeup.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "hang_up_signal.h"

namespace fw {
namespace {

bool readable(const Wakeup& wakeup) {
  pollfd wait{wakeup.fd(), POLLIN, 0};
  return poll(&wait, 1, 0) == 1 && (wait.revents & POLLIN) != 0;
}

TEST(Wakeup, ASignalFromAnyThreadWaitsUntilDrained) {
  Wakeup wakeup;
  ASSERT_GE(wakeup.fd(), 0);
  EXPECT_FALSE(readable(wakeup));
  std::thread([&] {
    for (int i = 0; i < 3; ++i) wakeup.signal();
  }).join();
  EXPECT_TRUE(readable(wakeup));
  wakeup.drain();  // one drain takes all the signals so far
  EXPECT_FALSE(readable(wakeup));
  wakeup.drain();  // and one with none does not block
  wakeup.signal();
  EXPECT_TRUE(readable(wakeup));
}

// Stands in for SDL's handler, which notes the signal for its next reading of events and puts
// itself back in place as it runs.
std::atomic<int> notedSignals{0};
void noteSignal(int signal) {
  ++notedSignals;
  struct sigaction action {};
  action.sa_handler = &noteSignal;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

struct SavedHandlers {
  struct sigaction terminate {};
  struct sigaction interrupt {};
  struct sigaction hangUp {};
  SavedHandlers() {
    sigaction(SIGTERM, nullptr, &terminate);
    sigaction(SIGINT, nullptr, &interrupt);
    sigaction(SIGHUP, nullptr, &hangUp);
  }
  ~SavedHandlers() {
    sigaction(SIGTERM, &terminate, nullptr);
    sigaction(SIGINT, &interrupt, nullptr);
    sigaction(SIGHUP, &hangUp, nullptr);
  }
};

void handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void (*handlerOf(int signal))(int) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

TEST(EndSignalsWake, EachEndingSignalIsNotedAsBeforeAndRingsTheWakeupTooWhileItLives) {
  const SavedHandlers saved;
  handle(SIGTERM, &noteSignal);
  handle(SIGINT, &noteSignal);
  closeOnHangUp();
  Wakeup wakeup;
  {
    const EndSignalsWake wake(wakeup);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGTERM}) {
      SCOPED_TRACE(signal);
      const int before = notedSignals;
      // From another thread, as a signal sent to the process may be taken by any of its threads.
      std::thread([signal] { raise(signal); }).join();
      EXPECT_EQ(notedSignals, before + 1);
      EXPECT_TRUE(readable(wakeup));
      wakeup.drain();
    }
  }
  // Gone: the handlers are the noting ones again, and nothing rings.
  EXPECT_EQ(handlerOf(SIGTERM), &noteSignal);
  EXPECT_EQ(handlerOf(SIGINT), &noteSignal);
  raise(SIGTERM);
  EXPECT_FALSE(readable(wakeup));
}

TEST(EndSignalsWake, LeavesASignalWithoutAHandlerAsItIs) {
  const SavedHandlers saved;
  handle(SIGTERM, SIG_DFL);  // ends the process: it must go on doing so
  handle(SIGINT, SIG_IGN);
  Wakeup wakeup;
  const EndSignalsWake wake(wakeup);
  EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
  EXPECT_EQ(handlerOf(SIGINT), SIG_IGN);
}

}  // namespace
}  // namespace fw
