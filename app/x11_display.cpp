#include "x11_display.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>
#endif

namespace fw::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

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

#else

bool windowManagerMakesFullScreen(SDL_Window*) {
  return true;
}

#endif

}  // namespace fw::x11
