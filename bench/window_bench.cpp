// What the window program costs a desktop: start-up to the main menu's first frame, the memory and
// threads it holds, key to screen in the menus, and the processor while a scale plays. Everything
// is read from outside, as a user's machine sees it: the picture from the X server, the rest from
// /proc. Run it on a display of its own (make bench starts one under xvfb-run).
//
//   fretwise_bench_window [--full-screen | --cover-screen] [--starts N] [--seconds S] [PROGRAM]
//
// --full-screen presses F11; --cover-screen makes the window as big as the screen from outside,
// for a program whose own full screen does not work without a window manager.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"

// Last: Xlib's macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
constexpr std::uint32_t kRed = 0xAA0000;
constexpr std::uint32_t kLightBlue = 0x5555FF;
// Bound on any one wait for the program, so a broken run ends the bench instead of hanging it.
constexpr auto kPatience = 10s;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Windows come and go under us (a program recreating its window, one ending); a request on a
// window that is gone is no reason to stop.
int ignoreXError(Display*, XErrorEvent*) {
  return 0;
}

class XDisplay {
 public:
  XDisplay() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
      std::fprintf(stderr, "window bench: no X display (run it under xvfb-run)\n");
      std::exit(1);
    }
    XSetErrorHandler(&ignoreXError);
  }
  ~XDisplay() { XCloseDisplay(display_); }
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // The program's visible top-level window (its title starts with "Fretwise"), or 0.
  Window programWindow() {
    Window root = DefaultRootWindow(display_);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, root, &root, &parent, &children, &count) == 0) return 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display_, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
        continue;
      char* name = nullptr;
      if (XFetchName(display_, children[i], &name) != 0 && name != nullptr) {
        if (std::strncmp(name, "Fretwise", 8) == 0) found = children[i];
        XFree(name);
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The colour (0xRRGGBB) of one pixel of the 640 x 480 picture as the window shows it: scaled by
  // the largest whole number that fits and centred. Nothing when the window cannot be read.
  std::optional<std::uint32_t> picturePixel(Window window, int x, int y) {
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
    const int scale =
        std::max(1, std::min(attributes.width / kPictureWidth, attributes.height / kPictureHeight));
    const int left = (attributes.width - kPictureWidth * scale) / 2;
    const int top = (attributes.height - kPictureHeight * scale) / 2;
    XImage* image = XGetImage(display_, window, left + x * scale, top + y * scale, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    const unsigned long value = XGetPixel(image, 0, 0);
    const auto channel = [value](unsigned long mask) {
      if (mask == 0) return 0u;
      unsigned long bits = value & mask;
      while ((mask & 1) == 0) {
        mask >>= 1;
        bits >>= 1;
      }
      return static_cast<unsigned>(bits * 255 / mask);
    };
    const std::uint32_t rgb =
        channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
    XDestroyImage(image);
    return rgb;
  }

  std::string screenSize() const {
    const Screen* screen = DefaultScreenOfDisplay(display_);
    return std::to_string(WidthOfScreen(screen)) + "x" + std::to_string(HeightOfScreen(screen));
  }

  void coverScreen(Window window) {
    const Screen* screen = DefaultScreenOfDisplay(display_);
    XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(WidthOfScreen(screen)),
                      static_cast<unsigned>(HeightOfScreen(screen)));
    XSync(display_, False);
  }

  void focus(Window window) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  void pressKey(KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    XFlush(display_);
  }

 private:
  Display* display_;
};

// Polls until the condition holds; false when it did not within kPatience.
bool pollUntil(const std::function<bool()>& condition) {
  const auto until = Clock::now() + kPatience;
  while (Clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(200us);
  }
  return false;
}

// The main menu's frame: the red outer box, and the light blue one inside it.
bool showsMainMenu(XDisplay& x, Window window) {
  return x.picturePixel(window, 160, 240) == kRed && x.picturePixel(window, 180, 240) == kLightBlue;
}

// The about box's red rule under its title.
bool showsAboutRule(XDisplay& x, Window window) {
  return x.picturePixel(window, 320, 291) == kRed;
}

class Program {
 public:
  Program(const std::string& binary, const fs::path& folder) {
    std::fflush(stdout);  // else the child's copy of the buffer is printed again
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      std::freopen("/dev/null", "w", stdout);
      std::freopen((folder / "stderr.txt").c_str(), "w", stderr);
      // Sound through SDL's disk driver, which takes it at a sound card's pace.
      setenv("SDL_AUDIODRIVER", "disk", 1);
      setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
      // Every picture shown, one line each (where the program keeps a trace).
      setenv("FRETWISE_PRESENT_TRACE", (folder / "presents.txt").c_str(), 1);
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Program() {
    kill(pid_, SIGTERM);
    const auto until = Clock::now() + kPatience;
    while (waitpid(pid_, nullptr, WNOHANG) != pid_) {
      if (Clock::now() > until) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A /proc/PID/status field's number ("VmRSS:  110852 kB" -> 110852).
long statusField(pid_t pid, const std::string& field) {
  std::istringstream status(readText("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return -1;
}

// A thread's name with its number dropped, so a pool of workers counts as one kind.
std::string threadKind(std::string name) {
  while (!name.empty() && (name.back() == '\n' || std::isdigit(static_cast<unsigned char>(name.back()))))
    name.pop_back();
  return name;
}

// Nanoseconds each thread of the process has run, by thread id, with its kind.
struct ThreadTime {
  std::string kind;
  long long nanoseconds;
};
std::map<std::string, ThreadTime> threadTimes(pid_t pid) {
  std::map<std::string, ThreadTime> times;
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code gone;
  for (const auto& task : fs::directory_iterator(tasks, gone)) {
    const std::string schedstat = readText(task.path() / "schedstat");
    if (schedstat.empty()) continue;
    times[task.path().filename().string()] = {threadKind(readText(task.path() / "comm")),
                                              std::strtoll(schedstat.c_str(), nullptr, 10)};
  }
  return times;
}

std::string threadCensus(pid_t pid) {
  std::map<std::string, int> kinds;
  for (const auto& [id, thread] : threadTimes(pid)) ++kinds[thread.kind];
  std::string census;
  for (const auto& [kind, count] : kinds)
    census += (census.empty() ? "" : ", ") + kind + " " + std::to_string(count);
  return census;
}

struct Spread {
  double median = 0;
  double best = 0;
  double worst = 0;
};
Spread spread(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

struct Options {
  std::string binary = FRETWISE_APP_BINARY;
  bool fullScreen = false;
  bool coverScreen = false;
  int starts = 10;
  int seconds = 10;
};

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--full-screen") {
      options.fullScreen = true;
    } else if (argument == "--cover-screen") {
      options.coverScreen = true;
    } else if (argument == "--starts" && i + 1 < argc) {
      options.starts = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--seconds" && i + 1 < argc) {
      options.seconds = std::max(1, std::atoi(argv[++i]));
    } else if (!argument.empty() && argument[0] != '-') {
      options.binary = fs::absolute(argument).string();  // the program starts in a folder of its own
    } else {
      std::fprintf(stderr,
                   "usage: fretwise_bench_window [--full-screen | --cover-screen] [--starts N] [--seconds S] "
                   "[PROGRAM]\n");
      std::exit(2);
    }
  }
  return options;
}

[[noreturn]] void fail(const std::string& what, const fw::FixtureFolder& folder) {
  std::fprintf(stderr, "window bench: %s\n%s", what.c_str(), readText(folder / "stderr.txt").c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  XDisplay x;
  const fw::FixtureFolder folder;
  std::printf("window program on a %s screen, sound through SDL's disk driver%s\n", x.screenSize().c_str(),
              options.fullScreen    ? ", full screen"
              : options.coverScreen ? ", the window made the screen's size"
                                    : "");

  // Start-up: from starting the process to the main menu's frame in the window.
  std::vector<double> startUps;
  for (int i = 0; i < options.starts; ++i) {
    const auto start = Clock::now();
    Program program(options.binary, folder.path());
    if (!pollUntil([&] { return showsMainMenu(x, x.programWindow()); })) fail("no main menu", folder);
    startUps.push_back(millisecondsSince(start));
  }
  const Spread startUp = spread(startUps);
  std::printf("start-up to the main menu's first frame: median %.1f ms, %.1f to %.1f ms (%d starts)\n",
              startUp.median, startUp.best, startUp.worst, options.starts);

  Program program(options.binary, folder.path());
  Window window = 0;
  if (!pollUntil([&] { return showsMainMenu(x, window = x.programWindow()); })) fail("no main menu", folder);
  std::this_thread::sleep_for(1s);  // settled: whatever start-up does later has happened
  window = x.programWindow();
  x.focus(window);
  std::printf("in the main menu: %.1f MB resident, %ld threads (%s)\n",
              static_cast<double>(statusField(program.pid(), "VmRSS")) / 1024.0,
              statusField(program.pid(), "Threads"), threadCensus(program.pid()).c_str());

  // Key to screen: the about box opens on "a" and closes on any key, back to the main menu.
  std::vector<double> keyToScreen;
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(50ms);  // keys at a person's pace, not in a burst
    const bool open = i % 2 == 0;
    auto start = Clock::now();
    x.pressKey(open ? XK_a : XK_space);
    if (!pollUntil([&] { return showsAboutRule(x, window) == open; }))
      fail("the about box did not follow", folder);
    keyToScreen.push_back(millisecondsSince(start));
  }
  const Spread key = spread(keyToScreen);
  std::printf("key to screen in the menus: median %.1f ms, worst %.1f ms (%zu keys)\n", key.median, key.worst,
              keyToScreen.size());

  if (options.fullScreen || options.coverScreen) {
    if (options.fullScreen) {
      x.pressKey(XK_F11);
    } else {
      x.coverScreen(window);
    }
    std::this_thread::sleep_for(500ms);
    window = x.programWindow();
    x.focus(window);
  }
  // A scale: the scales menu, then play.
  x.pressKey(XK_s);
  std::this_thread::sleep_for(200ms);
  x.pressKey(XK_p);
  std::this_thread::sleep_for(1s);
  // Pictures that changed what the window shows: the trace's lines with rectangles sent.
  const auto presentsSoFar = [&folder] {
    std::istringstream trace(readText(folder / "presents.txt"));
    long sent = 0;
    for (std::string line; std::getline(trace, line);) {
      if (!line.empty() && line[0] != '#' && line.substr(line.rfind(' ') + 1) != "0") ++sent;
    }
    return sent;
  };
  const long presentsBefore = presentsSoFar();
  const auto before = threadTimes(program.pid());
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
  const auto after = threadTimes(program.pid());
  const long presents = presentsSoFar() - presentsBefore;
  const double wallNanoseconds = millisecondsSince(start) * 1e6;

  std::map<std::string, long long> byKind;
  long long total = 0;
  for (const auto& [id, thread] : after) {
    const auto earlier = before.find(id);
    const long long ran = thread.nanoseconds - (earlier == before.end() ? 0 : earlier->second.nanoseconds);
    byKind[thread.kind] += ran;
    total += ran;
  }
  std::string kinds;
  for (const auto& [kind, ran] : byKind) {
    if (ran * 1000 < static_cast<long long>(wallNanoseconds)) continue;  // under 0.1 %
    char part[96];
    std::snprintf(part, sizeof part, "%s%s %.2f %%", kinds.empty() ? "" : ", ", kind.c_str(),
                  100.0 * static_cast<double>(ran) / wallNanoseconds);
    kinds += part;
  }
  std::printf("while a scale plays (%d s): %.2f %% of a core (%s)\n", options.seconds,
              100.0 * static_cast<double>(total) / wallNanoseconds, kinds.c_str());
  if (presents > 0)
    std::printf("  %.1f pictures a second changed the window\n",
                static_cast<double>(presents) / options.seconds);
  std::printf("  then %.1f MB resident, %ld threads\n",
              static_cast<double>(statusField(program.pid(), "VmRSS")) / 1024.0,
              statusField(program.pid(), "Threads"));
  return 0;
}
