#include "x11_timed_requests.h"

#include <SDL_syswm.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(FRETWISE_HAVE_XSYNC)
#include <X11/Xlib.h>
#include <X11/extensions/sync.h>
#endif

namespace fw::x11 {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(FRETWISE_HAVE_XSYNC)

namespace {

// The server's count at which a request held until `steadySeconds` goes. It goes once the count
// reaches it, at the start of that millisecond: the floor puts it up to a millisecond early, which
// the server's own wake-up about makes up (seen 0.3 ms late on average, rounding 0.8 ms).
std::int64_t serverMillisecond(double steadySeconds, double serverAheadMilliseconds) {
  return static_cast<std::int64_t>(std::floor(steadySeconds * 1000.0 + serverAheadMilliseconds));
}

double steadySecondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

XSyncValue syncValue(std::int64_t value) {
  XSyncValue result;
  XSyncIntsToValue(&result, static_cast<unsigned int>(static_cast<std::uint64_t>(value) & 0xffffffffu),
                   static_cast<int>(value >> 32));
  return result;
}

std::int64_t fromSyncValue(const XSyncValue& value) {
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(XSyncValueHigh32(value))) << 32) |
      XSyncValueLow32(value));
}

// A wait condition that holds once `counter` has reached `value`, and sends no event when it does.
XSyncWaitCondition reached(XSyncCounter counter, std::int64_t value) {
  XSyncWaitCondition condition;
  std::memset(&condition, 0, sizeof condition);
  condition.trigger.counter = counter;
  condition.trigger.value_type = XSyncAbsolute;
  condition.trigger.wait_value = syncValue(value);
  condition.trigger.test_type = XSyncPositiveComparison;
  // An event comes when the counter is past the value by at least this much: never.
  condition.event_threshold = syncValue(INT64_MAX);
  return condition;
}

// About a quarter of a minute of the metronome at 150.
constexpr int kAwaitsBetweenMeasures = 1000;

}  // namespace

struct TimedRequests::Connection {
  Display* window = nullptr;  // SDL's connection, which carries the window's requests
  Display* own = nullptr;     // ours, which raises the counter
  XSyncCounter serverTime = None;
  // Created on the window's connection, so that it lasts as long as the awaits that name it, which
  // the server may read after ours has closed; raised on ours, which is never held up.
  XSyncCounter cancelled = None;
  std::int64_t cancelCount = 0;  // the counter's value
  bool held = false;             // an await has gone out since the last cancel
  double serverAheadMilliseconds = 0;
  int checkedAt = 0;  // awaits since the offset was last measured
};

std::unique_ptr<TimedRequests> TimedRequests::open(SDL_Window* window) {
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  if (XSyncQueryExtension(display, &eventBase, &errorBase) == 0 ||
      XSyncInitialize(display, &major, &minor) == 0)
    return nullptr;
  XSyncCounter serverTime = None;
  int count = 0;
  if (XSyncSystemCounter* counters = XSyncListSystemCounters(display, &count)) {
    for (int i = 0; i < count; ++i)
      if (std::strcmp(counters[i].name, "SERVERTIME") == 0) serverTime = counters[i].counter;
    XSyncFreeSystemCounterList(counters);
  }
  if (serverTime == None) return nullptr;

  std::unique_ptr<TimedRequests> timed(new TimedRequests());
  timed->x_ = std::make_unique<Connection>();
  Connection& x = *timed->x_;
  x.window = display;
  x.serverTime = serverTime;
  x.own = XOpenDisplay(DisplayString(display));
  if (x.own == nullptr || XSyncInitialize(x.own, &major, &minor) == 0) return nullptr;
  x.cancelled = XSyncCreateCounter(display, syncValue(0));
  // The counter exists before our connection raises it.
  XSync(display, False);
  if (x.cancelled == None || !timed->measureOffset()) return nullptr;
  return timed;
}

TimedRequests::~TimedRequests() {
  if (!x_) return;
  if (x_->own != nullptr) {
    cancel();
    XCloseDisplay(x_->own);
  }
  // After every await that names it, on the same connection: by then each has gone through.
  if (x_->cancelled != None) XSyncDestroyCounter(x_->window, x_->cancelled);
}

bool TimedRequests::measureOffset() {
  Connection& x = *x_;
  // The server's count read in the middle of a round trip: off by half the trip at most, a few
  // microseconds on the machine itself.
  const double before = steadySecondsNow();
  XSyncValue value;
  if (XSyncQueryCounter(x.own, x.serverTime, &value) == 0) return false;
  const double after = steadySecondsNow();
  // The server counts whole milliseconds: its count is half of one behind on average.
  x.serverAheadMilliseconds = static_cast<double>(fromSyncValue(value)) + 0.5 - (before + after) * 500.0;
  x.checkedAt = 0;
  return true;
}

void TimedRequests::holdUntil(double steadySeconds) {
  Connection& x = *x_;
  // Measured again now and then: a server on another machine keeps a clock of its own, which
  // drifts from ours. Our own connection is never held up, so a round trip on it is quick.
  if (++x.checkedAt > kAwaitsBetweenMeasures) measureOffset();
  XSyncWaitCondition conditions[2] = {
      reached(x.serverTime, serverMillisecond(steadySeconds, x.serverAheadMilliseconds)),
      reached(x.cancelled, x.cancelCount + 1)};
  XSyncAwait(x.window, conditions, 2);
  x.held = true;
}

void TimedRequests::cancel() {
  Connection& x = *x_;
  if (!x.held) return;
  // Raised once for everything held: every await since the last cancel waits for this value.
  ++x.cancelCount;
  XSyncSetCounter(x.own, x.cancelled, syncValue(x.cancelCount));
  XFlush(x.own);
  x.held = false;
}

#else

struct TimedRequests::Connection {};

std::unique_ptr<TimedRequests> TimedRequests::open(SDL_Window*) {
  return nullptr;
}
TimedRequests::~TimedRequests() = default;
bool TimedRequests::measureOffset() {
  return false;
}
void TimedRequests::holdUntil(double) {}
void TimedRequests::cancel() {}

#endif

}  // namespace fw::x11
