#pragma once

// What the window tests share: a program started in a folder of its own, an X server of a test's
// own, and the X client calls that find, drive and read back the program's window.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"
#include "platform/palette.h"
#include "platform/screen.h"
#include "x_image_colour.h"

// Last: Xlib's macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fw::window_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Bounds that only stop a broken run from hanging the suite; a working one is far inside them.
constexpr auto kWindowAppears = 20s;
constexpr auto kProgramEnds = 20s;

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Output of a shell command.
inline std::string shell(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

// A program started in a directory with its output in files there, with extra environment
// settings ("NAME=value") and arguments.
class Child {
 public:
  Child(const std::string& program, const fs::path& directory,
        const std::vector<std::string>& environment = {}, const std::vector<std::string>& arguments = {})
      : directory_(directory) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      std::freopen("stdout.txt", "w", stdout);
      std::freopen("stderr.txt", "w", stderr);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !exitStatus_) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  void signal(int number) const { ::kill(pid_, number); }

  // The exit status (128 + the signal's number when a signal ended it), or nothing if the program
  // is still running after the bound.
  std::optional<int> waitForExit(std::chrono::seconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!exitStatus_ && std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else {
        std::this_thread::sleep_for(20ms);
      }
    }
    return exitStatus_;
  }

  // Waits until the program's standard output holds `text`, the line it prints once it is ready;
  // false when it has not within the bound.
  bool waitForOutput(const std::string& text, std::chrono::seconds bound) const {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (output().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  std::string output() const { return readFile(directory_ / "stdout.txt"); }
  std::string errors() const { return readFile(directory_ / "stderr.txt"); }

 private:
  fs::path directory_;
  pid_t pid_ = -1;
  std::optional<int> exitStatus_;
};

// An X server of the test's own, for a screen of another size than the suite's or one the test
// kills under the program. No window manager runs on it.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay() { kill(SIGTERM); }

  // ":N", or "" when the server did not start.
  const std::string& name() const { return name_; }
  std::string environment() const { return "DISPLAY=" + name_; }
  // Ends the server (as a crash or a lost connection would, with SIGKILL).
  void kill(int signal = SIGKILL) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The display tests talk to: the suite's (DISPLAY) unless named.
inline std::string displayPrefix(const std::string& display) {
  return display.empty() ? "" : "DISPLAY=" + display + " ";
}

// The program's window once it is mapped, or "" when it does not appear. Its title says when it has
// no sound.
inline std::string findWindow(const std::string& display = "") {
  const std::string found =
      shell(displayPrefix(display) + "timeout " + std::to_string(kWindowAppears.count()) +
            " xdotool search --sync --onlyvisible --name '^Fretwise( \\(no sound\\))?$' 2>/dev/null");
  return found.substr(0, found.find('\n'));
}

inline std::string windowTitle(const std::string& window, const std::string& display = "") {
  const std::string name = shell(displayPrefix(display) + "xdotool getwindowname " + window);
  return name.substr(0, name.find('\n'));
}

inline void sendKeys(const std::string& window, const std::string& keys, const std::string& display = "") {
  shell(displayPrefix(display) + "xdotool windowfocus --sync " + window + " key --delay 50 " + keys);
}

// An open connection to a display, closed at the end.
class XConnection {
 public:
  explicit XConnection(const std::string& display = "")
      : display_(XOpenDisplay(display.empty() ? nullptr : display.c_str())) {}
  ~XConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;
  Display* get() const { return display_; }

 private:
  Display* display_;
};

// What a window manager sends when the user clicks the close button.
inline void closeWindow(const std::string& window, const std::string& displayName = "") {
  XConnection connection(displayName);
  Display* display = connection.get();
  if (display == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XSync(display, False);
}

// Where the window is and how big, from xdotool: "+X+Y WxH".
inline std::string windowPlace(const std::string& window, const std::string& display = "") {
  const std::string geometry = shell(displayPrefix(display) + "xdotool getwindowgeometry " + window);
  const auto at = geometry.find("Position: ");
  const auto size = geometry.find("Geometry: ");
  if (at == std::string::npos || size == std::string::npos) return "";
  const std::string position = geometry.substr(at + 10, geometry.find(' ', at + 10) - at - 10);
  return "+" + position.substr(0, position.find(',')) + "+" + position.substr(position.find(',') + 1) + " " +
         geometry.substr(size + 10, geometry.find('\n', size) - size - 10);
}

// Width and height of the window, "1280x960".
inline std::string windowSize(const std::string& window, const std::string& display = "") {
  const std::string place = windowPlace(window, display);
  return place.substr(place.find(' ') + 1);
}

// The colour of one pixel of a window (or of the whole screen, window 0) as 0xRRGGBB, read back
// from the X server.
inline std::uint32_t pixel(const std::string& window, int x, int y, const std::string& displayName = "") {
  XConnection connection(displayName);
  Display* display = connection.get();
  if (display == nullptr) return 0;
  const Window drawable = window == "0" ? DefaultRootWindow(display) : std::stoul(window);
  std::uint32_t rgb = 0;
  if (XImage* image = XGetImage(display, drawable, x, y, 1, 1, AllPlanes, ZPixmap)) {
    rgb = test::imageColour(image, 0, 0);
    XDestroyImage(image);
  }
  return rgb;
}

// Every pixel of a window as 0xRRGGBB, row by row; empty when it cannot be read.
inline std::vector<std::uint32_t> windowPixels(const std::string& window, int width, int height,
                                               const std::string& displayName = "") {
  XConnection connection(displayName);
  std::vector<std::uint32_t> pixels;
  Display* display = connection.get();
  if (display == nullptr) return pixels;
  XImage* image = XGetImage(display, std::stoul(window), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return pixels;
  pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(test::imageColour(image, x, y));
  XDestroyImage(image);
  return pixels;
}

// The metronome's bob: the centre column of its light blue (light cyan at an end of the swing) on
// its middle row, picture row 348 drawn at twice the size, or -1 when no bob is there.
inline int bobCentre(Display* display, const std::string& window) {
  XImage* image = XGetImage(display, std::stoul(window), 0, 2 * 348, 1280, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return -1;
  int first = -1;
  int last = -1;
  for (int x = 0; x < 1280; ++x) {
    const std::uint32_t rgb = test::imageColour(image, x, 0);
    if (rgb != 0x5555FF && rgb != 0x55FFFF) continue;
    if (first < 0) first = x;
    last = x;
  }
  XDestroyImage(image);
  return first < 0 ? -1 : (first + last) / 2;
}

// Waits until the metronome's bob has been seen to move `moves` times; false when it has not
// within the bound.
inline bool waitForSwing(const std::string& window, int moves = 1,
                         std::chrono::seconds bound = kWindowAppears) {
  XConnection connection;
  if (connection.get() == nullptr) return false;
  int seen = 0;
  int lastCentre = -1;
  for (const auto until = std::chrono::steady_clock::now() + bound;
       std::chrono::steady_clock::now() < until;) {
    const int centre = bobCentre(connection.get(), window);
    if (centre >= 0 && lastCentre >= 0 && centre != lastCentre && ++seen >= moves) return true;
    if (centre >= 0) lastCentre = centre;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// Waits until the window's whole picture reads the same twice a tenth of a second apart and passes
// the check; that picture, or nothing when it has not within the bound.
inline std::vector<std::uint32_t> waitForSettledPicture(
    const std::string& window, int width, int height,
    const std::function<bool(const std::vector<std::uint32_t>&)>& check,
    std::chrono::seconds bound = kWindowAppears) {
  std::vector<std::uint32_t> before;
  for (const auto until = std::chrono::steady_clock::now() + bound;
       std::chrono::steady_clock::now() < until;) {
    std::vector<std::uint32_t> now = windowPixels(window, width, height);
    if (!now.empty() && now == before && check(now)) return now;
    before = std::move(now);
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

// The window's picture (drawn at twice its size from the top left) read back into a screen, so
// its text can be read as the headless tests read theirs.
inline bool readWindowScreen(const std::string& window, Screen& screen, const std::string& displayName = "") {
  const std::vector<std::uint32_t> pixels =
      windowPixels(window, 2 * kScreenWidth, 2 * kScreenHeight, displayName);
  if (pixels.empty()) return false;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint32_t rgb = pixels[static_cast<std::size_t>(2 * y * 2 * kScreenWidth + 2 * x)];
      int index = 0;
      for (int c = 0; c < 16; ++c) {
        const Rgb& p = kPalette[static_cast<std::size_t>(c)];
        if ((static_cast<std::uint32_t>(p.red) << 16 | static_cast<std::uint32_t>(p.green) << 8 | p.blue) ==
            rgb)
          index = c;
      }
      screen.setPoint(x, y, index);
    }
  }
  return true;
}

// The main menu, seen in a window or on the screen with the picture at the given scale and offset.
inline bool showsMainMenu(const std::string& window, int scale, int left, int top,
                          const std::string& display = "") {
  // The two frames every menu and message is drawn on, and a stroke of the "s" of the first entry,
  // " s --> Scales Practice" at row 13, which no message screen has.
  return pixel(window, left + scale * 160, top + scale * 240, display) == 0xAA0000 &&
         pixel(window, left + scale * 180, top + scale * 240, display) == 0x5555FF &&
         pixel(window, left + scale * 243, top + scale * 198, display) == 0xFFFFFF;
}

// Waits until the window shows the main menu, drawn at twice the size from the window's top left.
inline bool waitForMainMenu(const std::string& window, const std::string& display = "",
                            std::chrono::seconds bound = kWindowAppears) {
  const auto until = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < until) {
    if (showsMainMenu(window, 2, 0, 0, display)) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// Takes the program past everything start-up shows and waits until the window shows the main
// menu: a message about a missing or corrupt file takes a key, and the title ends at the first key
// it reads, a few seconds in. Escape does all of these and only draws the main menu again, so one
// is sent every second until the main menu shows; those the title had no time to read are read,
// in order, by the main menu before any key the test sends after.
inline bool passStartUp(const std::string& window, const std::string& display = "") {
  const auto until = std::chrono::steady_clock::now() + kWindowAppears;
  while (std::chrono::steady_clock::now() < until) {
    sendKeys(window, "Escape", display);
    if (waitForMainMenu(window, display, std::chrono::seconds(1))) return true;
  }
  return false;
}

// A test of the window program, in a folder of its own with the standard fixture files.
class WindowProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* reason = std::getenv("FRETWISE_WINDOW_TESTS_SKIP")) GTEST_SKIP() << reason;
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    folder_ = std::make_unique<fw::FixtureFolder>();
    directory_ = folder_->path();
  }

  // The program's own folder, with the standard fixture files in it.
  std::unique_ptr<fw::FixtureFolder> folder_;
  fs::path directory_;
};

}  // namespace fw::window_test
