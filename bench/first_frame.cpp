// Start-up to the first frame of any program with a window, read from outside as a desktop sees it:
// from starting the process to the first poll of the X server that finds a viewable top-level
// window whose name starts with NAME showing COLOUR (0xRRGGBB) somewhere on its middle row. Before a
// program draws, its newly mapped window shows only its background or what lay under it, so the
// colour is one the program's first picture has there and the background has not. The program runs
// in the environment given, so the caller chooses its sound server; it is ended once seen.
//
//   fretwise_bench_first_frame NAME COLOUR COMMAND [ARGUMENTS...]
//   fretwise_bench_first_frame --colours NAME COMMAND [ARGUMENTS...]
//
// Prints "result first_frame.ms MS ms" and "result first_frame.resolution MS ms" (the time since the
// poll before, which missed it). --colours instead lists the colours of the middle row a second
// after the window shows, to choose COLOUR by.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "x_image_colour.h"

// Last: Xlib's macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kPatience = 10s;

int ignoreXError(Display*, XErrorEvent*) {
  return 0;  // a window that went away between two requests
}

// The viewable top-level window whose name starts with `prefix`, or 0.
Window findWindow(Display* display, const std::string& prefix) {
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) return 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
      continue;
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
      if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) found = children[i];
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// The colours of the window's middle row, with how many pixels each.
std::map<std::uint32_t, int> middleRow(Display* display, Window window) {
  std::map<std::uint32_t, int> colours;
  XWindowAttributes attributes{};
  if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0) return colours;
  XImage* image = XGetImage(display, window, 0, attributes.height / 2,
                            static_cast<unsigned>(attributes.width), 1, AllPlanes, ZPixmap);
  if (image == nullptr) return colours;
  for (int x = 0; x < attributes.width; ++x) ++colours[fw::test::imageColour(image, x, 0)];
  XDestroyImage(image);
  return colours;
}

pid_t start(char** command) {
  std::fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execvp(command[0], command);
    _exit(127);
  }
  return pid;
}

void end(pid_t pid) {
  kill(pid, SIGTERM);
  for (const auto until = Clock::now() + kPatience; waitpid(pid, nullptr, WNOHANG) != pid;) {
    if (Clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(5ms);
  }
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  const bool listColours = argc > 1 && std::strcmp(argv[1], "--colours") == 0;
  const int first = listColours ? 2 : 1;
  if (argc < first + (listColours ? 2 : 3)) {
    std::fprintf(stderr,
                 "usage: fretwise_bench_first_frame NAME COLOUR COMMAND [ARGUMENTS...]\n"
                 "       fretwise_bench_first_frame --colours NAME COMMAND [ARGUMENTS...]\n");
    return 2;
  }
  const std::string name = argv[first];
  const std::uint32_t colour =
      listColours ? 0 : static_cast<std::uint32_t>(std::strtoul(argv[first + 1], nullptr, 16));
  char** command = argv + first + (listColours ? 1 : 2);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first frame: no X display (run it under xvfb-run)\n");
    return 1;
  }
  XSetErrorHandler(&ignoreXError);

  const auto started = Clock::now();
  const pid_t program = start(command);
  auto lastMissed = started;
  bool seen = false;
  for (const auto until = started + kPatience; !seen && Clock::now() < until;) {
    const Window window = findWindow(display, name);
    if (listColours) {
      if (window == 0) {
        std::this_thread::sleep_for(10ms);
        continue;
      }
      std::this_thread::sleep_for(1s);
      for (const auto& [rgb, pixels] : middleRow(display, window)) std::printf("%06X %d\n", rgb, pixels);
      seen = true;
      break;
    }
    if (window != 0 && middleRow(display, window).contains(colour)) {
      const auto at = Clock::now();
      std::printf("result first_frame.ms %.3f ms\n", millisecondsBetween(started, at));
      std::printf("result first_frame.resolution %.3f ms\n", millisecondsBetween(lastMissed, at));
      seen = true;
      break;
    }
    lastMissed = Clock::now();
    std::this_thread::sleep_for(100us);
  }
  end(program);
  XCloseDisplay(display);
  if (!seen) std::fprintf(stderr, "first frame: no window \"%s\" showing %06X\n", name.c_str(), colour);
  return seen ? 0 : 1;
}
