// What the window program costs a desktop: start-up to its first frame, the memory and threads it
// holds, the processor while it waits in the main menu, key to screen in the menus, the metronome's
// swing shown step by step, the processor while a scale plays, and while it listens (a scale
// listened to, then the tuner) to a file of plucks fed to SDL's disk capture. Everything is read from
// outside, as a user's machine sees it: the picture from the X server, the rest from /proc. Run it on a
// display of its own (make bench starts one under xvfb-run). Besides its lines for people it prints each
// figure as a line "result KEY VALUE UNIT [WHERE]" for the benchmark table (bench/run_table.py).
//
//   fretwise_bench_window [--full-screen | --cover-screen] [--starts N] [--seconds S] [PROGRAM]
//
// --full-screen presses F11; --cover-screen makes the window as big as the screen from outside,
// for a program whose own full screen does not work without a window manager. Either is done
// before anything is measured in the main menu. S is the length of each processor measurement.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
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
#include "pluck_signal.h"
#include "x_image_colour.h"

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
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kCyan = 0x00AAAA;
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

  // Where the 640 x 480 picture lies in the window: scaled by the largest whole number that fits,
  // and centred. Nothing when the window cannot be read.
  struct Placement {
    int width = 0;
    int height = 0;
    int scale = 1;
    int left = 0;
    int top = 0;
  };
  std::optional<Placement> placement(Window window) {
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
    Placement place{
        attributes.width, attributes.height,
        std::max(1, std::min(attributes.width / kPictureWidth, attributes.height / kPictureHeight))};
    place.left = (attributes.width - kPictureWidth * place.scale) / 2;
    place.top = (attributes.height - kPictureHeight * place.scale) / 2;
    return place;
  }

  std::string windowSize(Window window) {
    const auto place = placement(window);
    return place ? std::to_string(place->width) + "x" + std::to_string(place->height) : "unknown";
  }
  int pictureScale(Window window) {
    const auto place = placement(window);
    return place ? place->scale : 0;
  }

  // The colour (0xRRGGBB) of one pixel of the picture as the window shows it, or nothing when the
  // window cannot be read.
  std::optional<std::uint32_t> picturePixel(Window window, int x, int y) {
    const auto place = placement(window);
    if (!place) return std::nullopt;
    XImage* image = XGetImage(display_, window, place->left + x * place->scale, place->top + y * place->scale,
                              1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return std::nullopt;
    const std::uint32_t rgb = fw::test::imageColour(image, 0, 0);
    XDestroyImage(image);
    return rgb;
  }

  // The metronome's bob on its middle row (picture row 348): the picture column of the middle of
  // its light blue (light cyan at an end of the swing), or -1 when no bob is there.
  int bobColumn(Window window) {
    const auto place = placement(window);
    if (!place) return -1;
    XImage* image = XGetImage(display_, window, place->left, place->top + 348 * place->scale,
                              static_cast<unsigned>(kPictureWidth * place->scale), 1, AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    int first = -1;
    int last = -1;
    for (int x = 0; x < kPictureWidth * place->scale; ++x) {
      const std::uint32_t rgb = fw::test::imageColour(image, x, 0);
      if (rgb != kLightBlue && rgb != 0x55FFFF) continue;
      if (first < 0) first = x;
      last = x;
    }
    XDestroyImage(image);
    return first < 0 ? -1 : (first + last) / 2 / place->scale;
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

// Polls until the condition holds, a tenth of a millisecond apart besides the server's answers. The
// condition sees the picture as the server has it at that moment, so a change became visible at some
// moment between the last poll that missed it and the one that saw it: that interval is the resolution.
struct Seen {
  bool ok = false;
  double milliseconds = 0;            // from `start` to the poll that saw it
  double resolutionMilliseconds = 0;  // since the poll before
};
Seen timeUntil(Clock::time_point start, const std::function<bool()>& condition) {
  const auto until = Clock::now() + kPatience;
  auto lastMissed = start;
  while (Clock::now() < until) {
    if (condition()) {
      const auto seen = Clock::now();
      return {true, std::chrono::duration<double, std::milli>(seen - start).count(),
              std::chrono::duration<double, std::milli>(seen - lastMissed).count()};
    }
    lastMissed = Clock::now();
    std::this_thread::sleep_for(100us);
  }
  return {};
}

bool pollUntil(const std::function<bool()>& condition) {
  return timeUntil(Clock::now(), condition).ok;
}

// The title's first picture: the first frame of its tunnel, one red point in the middle.
bool showsTitleStart(XDisplay& x, Window window) {
  return x.picturePixel(window, 320, 240) == kRed;
}

// The main menu: the red outer frame, the light blue one inside it, and a stroke of the "s" of
// its first entry, " s --> Scales Practice" on row 13, which no message has.
bool showsMainMenu(XDisplay& x, Window window) {
  return x.picturePixel(window, 160, 240) == kRed && x.picturePixel(window, 180, 240) == kLightBlue &&
         x.picturePixel(window, 243, 198) == kWhite;
}

// The listening tuner's meter: its cyan scale under the ticks.
bool showsTunerMeter(XDisplay& x, Window window) {
  return x.picturePixel(window, 320, 110) == kCyan;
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
      // What the capture device hears, once the program listens (see writePlucks).
      setenv("SDL_DISKAUDIOFILEIN", (folder / "plucks.raw").c_str(), 1);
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

// The processor the program's threads take over a stretch of time, as a share of one core.
struct ProcessorUse {
  double percent = 0;
  std::string byKind;  // "SDLAudioP %.2f %%, ..." for the kinds that took at least 0.1 %
};
ProcessorUse processorOver(pid_t pid, std::chrono::seconds length) {
  const auto before = threadTimes(pid);
  const auto start = Clock::now();
  std::this_thread::sleep_for(length);
  const auto after = threadTimes(pid);
  const double wallNanoseconds = millisecondsSince(start) * 1e6;
  std::map<std::string, long long> byKind;
  long long total = 0;
  for (const auto& [id, thread] : after) {
    const auto earlier = before.find(id);
    const long long ran = thread.nanoseconds - (earlier == before.end() ? 0 : earlier->second.nanoseconds);
    byKind[thread.kind] += ran;
    total += ran;
  }
  ProcessorUse use{100.0 * static_cast<double>(total) / wallNanoseconds, ""};
  for (const auto& [kind, ran] : byKind) {
    if (ran * 1000 < static_cast<long long>(wallNanoseconds)) continue;
    char part[96];
    std::snprintf(part, sizeof part, "%s%s %.2f %%", use.byKind.empty() ? "" : ", ", kind.c_str(),
                  100.0 * static_cast<double>(ran) / wallNanoseconds);
    use.byKind += part;
  }
  return use;
}

// How far from its sound each note's picture was shown, in ms (the picture's audible frame less the
// note's onset, at 48 kHz), from the present trace's lines of pictures drawn for a sound.
std::vector<double> pictureMinusSound(const std::string& trace) {
  std::vector<double> offsets;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    double seconds = 0;
    double audibleFrame = 0;
    long long framesTaken = 0;
    long long onsetFrame = -1;
    if (line.empty() || line[0] == '#') continue;
    const int fields =
        std::sscanf(line.c_str(), "%lf %lf %lld %lld", &seconds, &audibleFrame, &framesTaken, &onsetFrame);
    if (fields == 4 && onsetFrame >= 0)
      offsets.push_back((audibleFrame - static_cast<double>(onsetFrame)) / 48.0);
  }
  return offsets;
}

// A figure for the benchmark table; WHERE is free text after the unit, without line ends.
void result(const char* key, double value, const char* unit, const std::string& where = "") {
  std::printf("result %s %.3f %s%s%s\n", key, value, unit, where.empty() ? "" : " ", where.c_str());
}

// The input while listening: the open A string plucked once a second, as long as the listening
// runs take and more, as the disk capture reads it (mono floats at the input's rate). Past its
// end the driver hears silence, which costs the tracker next to nothing.
void writePlucks(const fs::path& file, int seconds) {
  std::ofstream out(file, std::ios::binary);
  for (int i = 0; i < seconds; ++i) {
    const std::vector<float> pluck =
        fw::karplusStrongPluck(fw::noteFrequencyHz(6), 1.0, static_cast<std::uint32_t>(i + 1));
    out.write(reinterpret_cast<const char*>(pluck.data()),
              static_cast<std::streamsize>(pluck.size() * sizeof(float)));
  }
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
  // Both listening runs with their settling, and room for a slow machine.
  writePlucks(folder / "plucks.raw", 2 * options.seconds + 30);
  std::printf("window program on a %s screen, sound through SDL's disk driver%s\n", x.screenSize().c_str(),
              options.fullScreen    ? ", full screen"
              : options.coverScreen ? ", the window made the screen's size"
                                    : "");

  // Start-up: from starting the process to the title's first picture in the window.
  std::vector<double> startUps;
  double startUpResolution = 0;
  for (int i = 0; i < options.starts; ++i) {
    const auto start = Clock::now();
    Program program(options.binary, folder.path());
    const Seen first = timeUntil(start, [&] { return showsTitleStart(x, x.programWindow()); });
    if (!first.ok) fail("no first picture", folder);
    startUps.push_back(first.milliseconds);
    startUpResolution = std::max(startUpResolution, first.resolutionMilliseconds);
  }
  const Spread startUp = spread(startUps);
  std::printf(
      "start-up to the first frame: median %.1f ms, %.1f to %.1f ms (%d starts, polled every %.2f ms or "
      "less)\n",
      startUp.median, startUp.best, startUp.worst, options.starts, startUpResolution);
  result("start_up.median", startUp.median, "ms", std::to_string(options.starts) + " starts");
  result("start_up.best", startUp.best, "ms");
  result("start_up.worst", startUp.worst, "ms");
  result("start_up.resolution", startUpResolution, "ms");

  Program program(options.binary, folder.path());
  Window window = 0;
  if (!pollUntil([&] { return showsTitleStart(x, window = x.programWindow()); }))
    fail("no first picture", folder);
  x.focus(window);
  // Past the title: Escape ends it once it reads keys, and only draws the main menu again after.
  const auto titleUntil = Clock::now() + 2 * kPatience;
  while (!showsMainMenu(x, window)) {
    if (Clock::now() > titleUntil) fail("no main menu after the title", folder);
    x.pressKey(XK_Escape);
    std::this_thread::sleep_for(500ms);
  }
  if (options.fullScreen || options.coverScreen) {
    if (options.fullScreen) {
      x.pressKey(XK_F11);
    } else {
      x.coverScreen(window);
    }
    std::this_thread::sleep_for(500ms);
    window = x.programWindow();
    x.focus(window);
    if (!pollUntil([&] { return showsMainMenu(x, window); })) fail("no main menu in the new size", folder);
  }
  std::printf("the window %s, the picture %d times its size\n", x.windowSize(window).c_str(),
              x.pictureScale(window));
  result("window.scale", x.pictureScale(window), "times", x.windowSize(window));
  std::this_thread::sleep_for(1s);  // settled: whatever start-up does later has happened
  const double menuMegabytes = static_cast<double>(statusField(program.pid(), "VmRSS")) / 1024.0;
  const long menuThreads = statusField(program.pid(), "Threads");
  const std::string census = threadCensus(program.pid());
  std::printf("in the main menu: %.1f MB resident, %ld threads (%s)\n", menuMegabytes, menuThreads,
              census.c_str());
  result("menu.resident", menuMegabytes, "MB");
  result("menu.threads", static_cast<double>(menuThreads), "threads", census);

  const ProcessorUse idle = processorOver(program.pid(), std::chrono::seconds(options.seconds));
  std::printf("waiting in the main menu (%d s): %.2f %% of a core (%s)\n", options.seconds, idle.percent,
              idle.byKind.c_str());
  result("menu.processor", idle.percent, "%", idle.byKind);

  // Key to screen: the about box opens on "a" and closes on any key, back to the main menu. Timed
  // from the key's press sent to the X server to the poll that sees the changed picture.
  std::vector<double> keyToScreen;
  double keyResolution = 0;
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(50ms);  // keys at a person's pace, not in a burst
    const bool open = i % 2 == 0;
    const auto start = Clock::now();
    x.pressKey(open ? XK_a : XK_space);
    const Seen seen = timeUntil(start, [&] { return showsAboutRule(x, window) == open; });
    if (!seen.ok) fail("the about box did not follow", folder);
    keyToScreen.push_back(seen.milliseconds);
    keyResolution = std::max(keyResolution, seen.resolutionMilliseconds);
  }
  const Spread key = spread(keyToScreen);
  std::printf(
      "key to screen in the menus: median %.1f ms, worst %.1f ms (%zu keys, polled every %.2f ms or less)\n",
      key.median, key.worst, keyToScreen.size(), keyResolution);
  const std::string keysText = std::to_string(keyToScreen.size()) + " keys";
  result("key_to_screen.median", key.median, "ms", keysText);
  result("key_to_screen.worst", key.worst, "ms", keysText);
  result("key_to_screen.resolution", keyResolution, "ms");

  // The metronome's swing: its steps are handed to the X server a fifth of a second ahead, each to
  // be shown at its moment; watched on the bob's row for a second, the bob moves as often as the
  // steps come (70 a second at speed 150, each shown for 14 ms), not once a handful.
  x.pressKey(XK_m);
  std::this_thread::sleep_for(200ms);
  x.pressKey(XK_p);
  if (!pollUntil([&] { return x.bobColumn(window) >= 0; })) fail("no swing", folder);
  std::this_thread::sleep_for(500ms);
  int moves = 0;
  int lastColumn = -1;
  for (const auto until = Clock::now() + 1s; Clock::now() < until;) {
    const int column = x.bobColumn(window);
    if (column >= 0 && lastColumn >= 0 && column != lastColumn) ++moves;
    if (column >= 0) lastColumn = column;
  }
  std::printf("the metronome's bob, watched for a second: %d moves\n", moves);
  result("swing.moves", moves, "moves");
  x.pressKey(XK_e);
  std::this_thread::sleep_for(200ms);
  x.pressKey(XK_e);
  if (!pollUntil([&] { return showsMainMenu(x, window); })) fail("no main menu after the metronome", folder);

  // A scale: the scales menu, then play.
  const std::size_t soundPicturesBefore = pictureMinusSound(readText(folder / "presents.txt")).size();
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
  const ProcessorUse playing = processorOver(program.pid(), std::chrono::seconds(options.seconds));
  const long presents = presentsSoFar() - presentsBefore;
  std::printf("while a scale plays (%d s): %.2f %% of a core (%s)\n", options.seconds, playing.percent,
              playing.byKind.c_str());
  char picturesText[64];
  std::snprintf(picturesText, sizeof picturesText, "%.1f pictures a second changed the window",
                static_cast<double>(presents) / options.seconds);
  if (presents > 0) std::printf("  %s\n", picturesText);
  result("scale.processor", playing.percent, "%", playing.byKind + "; " + picturesText);
  // Each note's picture against its sound over the scale so far: the test suite checks that each
  // comes within a display frame; here is how close, on this machine.
  std::vector<double> offsets = pictureMinusSound(readText(folder / "presents.txt"));
  offsets.erase(offsets.begin(),
                offsets.begin() + static_cast<std::ptrdiff_t>(std::min(soundPicturesBefore, offsets.size())));
  if (!offsets.empty()) {
    for (double& offset : offsets) offset = std::abs(offset);
    const Spread apart = spread(offsets);
    const std::string notesText = std::to_string(offsets.size()) + " notes";
    std::printf("  a note's picture to its sound over %s: median %.2f ms, worst %.2f ms\n", notesText.c_str(),
                apart.median, apart.worst);
    result("scale.picture_to_sound.median", apart.median, "ms", notesText);
    result("scale.picture_to_sound.worst", apart.worst, "ms", notesText);
  }
  const double scaleMegabytes = static_cast<double>(statusField(program.pid(), "VmRSS")) / 1024.0;
  const long scaleThreads = statusField(program.pid(), "Threads");
  std::printf("  then %.1f MB resident, %ld threads\n", scaleMegabytes, scaleThreads);
  result("scale.resident", scaleMegabytes, "MB");
  result("scale.threads", static_cast<double>(scaleThreads), "threads", threadCensus(program.pid()));

  // Listening: the scale listened to ("e" stops the scale, "l" listens), the plucks wrong notes
  // it waits on; then, from the report and back through the scales menu, the tuner's "l".
  x.pressKey(XK_e);
  std::this_thread::sleep_for(500ms);
  x.pressKey(XK_l);
  std::this_thread::sleep_for(1s);
  // SDL's capture thread runs from the first listening on.
  if (threadCensus(program.pid()).find("SDLAudioC") == std::string::npos) fail("no listening", folder);
  const ProcessorUse listening = processorOver(program.pid(), std::chrono::seconds(options.seconds));
  std::printf("while a scale is listened to (%d s): %.2f %% of a core (%s)\n", options.seconds,
              listening.percent, listening.byKind.c_str());
  result("listen.processor", listening.percent, "%", listening.byKind);
  for (const KeySym step : {XK_e, XK_space, XK_e, XK_t, XK_l}) {
    x.pressKey(step);
    std::this_thread::sleep_for(300ms);
  }
  if (!pollUntil([&] { return showsTunerMeter(x, window); })) fail("no listening tuner", folder);
  std::this_thread::sleep_for(1s);
  const ProcessorUse tuning = processorOver(program.pid(), std::chrono::seconds(options.seconds));
  std::printf("while the tuner listens (%d s): %.2f %% of a core (%s)\n", options.seconds, tuning.percent,
              tuning.byKind.c_str());
  result("tuner.processor", tuning.percent, "%", tuning.byKind);
  return 0;
}
