#include "x11_display.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>
#endif

namespace fw::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Xlib's error handlers are plain functions without a context pointer, and there is one set per
// process: what they need has to live here. There is only one window.
std::atomic<unsigned long> watchedWindow{0};
std::atomic<bool> watchedWindowDestroyed{false};
Display* watchedDisplay = nullptr;
// The number the next request would get when the connection was last read (0: not yet).
unsigned long requestAtLastRead = 0;
XErrorHandler previousErrorHandler = nullptr;

int endOnLostDisplay(Display* /*display*/) {
  // Xlib ends the process when this returns; say why first, in our own words. Nothing else is safe
  // to do here: the connection is gone under whatever call we were in.
  static constexpr char kMessage[] = "fretwise: lost the connection to the display\n";
  [[maybe_unused]] const auto written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(1);
}

int noteWindowErrors(Display* display, XErrorEvent* error) {
  const bool namesWindow = error->resourceid != 0 && error->resourceid == watchedWindow.load();
  if (namesWindow && (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    watchedWindowDestroyed = true;
    return 0;
  }
  return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

int ignoreErrors(Display* /*display*/, XErrorEvent* /*error*/) {
  return 0;
}

bool x11Of(SDL_Window* window, SDL_SysWMinfo& info) {
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

// The values of a property of type ATOM or WINDOW (both 32-bit lists), empty when it is not set.
std::vector<unsigned long> listProperty(Display* display, Window window, const char* name, Atom type) {
  std::vector<unsigned long> values;
  const Atom property = XInternAtom(display, name, True);
  if (property == 0) return values;
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (actualType == type && format == 32) {
      const auto* items = reinterpret_cast<const unsigned long*>(data);
      values.assign(items, items + count);
    }
    XFree(data);
  }
  return values;
}

}  // namespace

bool windowManagerMakesFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info{};
  if (!x11Of(window, info)) return true;  // another video system: its own full screen works
  Display* display = info.info.x11.display;
  const Window root = DefaultRootWindow(display);
  // A running manager names its check window on the root and on the check window itself; a name
  // left behind by one that has gone points at nothing, which the second read shows.
  const auto check = listProperty(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.empty()) return false;
  XSync(display, False);
  const XErrorHandler watching = XSetErrorHandler(&ignoreErrors);
  const auto confirmed = listProperty(display, check.front(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  XSync(display, False);
  XSetErrorHandler(watching);
  if (confirmed.empty() || confirmed.front() != check.front()) return false;
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  const auto supported = listProperty(display, root, "_NET_SUPPORTED", XA_ATOM);
  return fullScreen != 0 && std::find(supported.begin(), supported.end(), fullScreen) != supported.end();
}

void takeOverDisplayErrors() {
  XSetIOErrorHandler(&endOnLostDisplay);
  const XErrorHandler previous = XSetErrorHandler(&noteWindowErrors);
  if (previous != &noteWindowErrors) previousErrorHandler = previous;
}

void watchWindow(SDL_Window* window) {
  SDL_SysWMinfo info{};
  if (!x11Of(window, info)) return;
  watchedWindow = info.info.x11.window;
  watchedDisplay = info.info.x11.display;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool windowDestroyed(const SDL_SysWMmsg* message) {
  if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message->msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == watchedWindow.load())
    watchedWindowDestroyed = true;
  return watchedWindowDestroyed;
}

bool windowDestroyed() {
  return watchedWindowDestroyed;
}

int connectionFd() {
  return watchedDisplay != nullptr ? ConnectionNumber(watchedDisplay) : -1;
}

bool eventsWaiting() {
  if (watchedDisplay == nullptr) return false;
  // Looking beyond Xlib's own queue moves what the connection holds into it, reading the
  // connection once; a lost connection ends the program on the way, as in SDL's own reads.
  if (XEventsQueued(watchedDisplay, QueuedAlready) > 0) return true;
  const bool any = XEventsQueued(watchedDisplay, QueuedAfterReading) > 0;
  requestAtLastRead = NextRequest(watchedDisplay);
  return any;
}

bool eventsHeld() {
  if (watchedDisplay == nullptr) return false;
  if (XEventsQueued(watchedDisplay, QueuedAlready) > 0) return true;
  if (requestAtLastRead != 0 && NextRequest(watchedDisplay) == requestAtLastRead) return false;
  return eventsWaiting();
}

void flushed() {
  if (watchedDisplay != nullptr) requestAtLastRead = NextRequest(watchedDisplay);
}

#else

bool windowManagerMakesFullScreen(SDL_Window*) {
  return true;
}
void takeOverDisplayErrors() {}
void watchWindow(SDL_Window*) {}
bool windowDestroyed(const SDL_SysWMmsg*) {
  return false;
}
bool windowDestroyed() {
  return false;
}
int connectionFd() {
  return -1;
}
bool eventsWaiting() {
  return false;
}
bool eventsHeld() {
  return false;
}
void flushed() {}

#endif

}  // namespace fw::x11
