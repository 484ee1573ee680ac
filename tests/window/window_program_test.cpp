// The window program in a real X window: run under xvfb-run (see CMakeLists.txt), driven with
// xdotool's keys, closed the way a window manager closes a window.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture_files.h"

// Last: Xlib's macros (None, Bool, True, ...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Bounds that only stop a broken run from hanging the suite; a working one is far inside them.
constexpr auto kWindowAppears = 20s;
constexpr auto kProgramEnds = 20s;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Output of a shell command.
std::string shell(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
  }
  return output;
}

// A program started in its own directory with its output in files there.
class Child {
 public:
  Child(const std::string& program, const fs::path& directory,
        const std::vector<std::string>& environment = {})
      : directory_(directory) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(126);
      std::freopen("stdout.txt", "w", stdout);
      std::freopen("stderr.txt", "w", stderr);
      for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0 && !exitStatus_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The exit status, or nothing if the program is still running after the bound.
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

  std::string output() const { return readFile(directory_ / "stdout.txt"); }
  std::string errors() const { return readFile(directory_ / "stderr.txt"); }

 private:
  fs::path directory_;
  pid_t pid_ = -1;
  std::optional<int> exitStatus_;
};

// The program's window once it is mapped, or "" when it does not appear.
std::string findWindow() {
  const std::string found = shell("timeout " + std::to_string(kWindowAppears.count()) +
                                  " xdotool search --sync --onlyvisible --name '^Fretwise$' 2>/dev/null");
  return found.substr(0, found.find('\n'));
}

void sendKeys(const std::string& window, const std::string& keys) {
  shell("xdotool windowfocus --sync " + window + " key --delay 50 " + keys);
}

// What a window manager sends when the user clicks the close button.
void closeWindow(const std::string& window) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = std::stoul(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XCloseDisplay(display);
}

// Width and height of the window, from xdotool's "Geometry: 1280x960".
std::string windowSize(const std::string& window) {
  const std::string geometry = shell("xdotool getwindowgeometry " + window);
  const auto at = geometry.find("Geometry: ");
  if (at == std::string::npos) return "";
  return geometry.substr(at + 10, geometry.find('\n', at) - at - 10);
}

// The colour of one pixel of the window as 0xRRGGBB, read back from the X server.
std::uint32_t pixel(const std::string& window, int x, int y) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  std::uint32_t rgb = 0;
  if (XImage* image = XGetImage(display, std::stoul(window), x, y, 1, 1, AllPlanes, ZPixmap)) {
    const unsigned long value = XGetPixel(image, 0, 0);
    // Each channel scaled from its mask to 8 bits.
    const auto channel = [value](unsigned long mask) {
      if (mask == 0) return 0u;
      unsigned long bits = value & mask;
      while ((mask & 1) == 0) {
        mask >>= 1;
        bits >>= 1;
      }
      return static_cast<unsigned>(bits * 255 / mask);
    };
    rgb = channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return rgb;
}

// Waits until the window shows the main menu: its red outer frame, drawn at twice the size, with
// the picture filling the window from the top left.
bool waitForMainMenu(const std::string& window) {
  const auto until = std::chrono::steady_clock::now() + kWindowAppears;
  while (std::chrono::steady_clock::now() < until) {
    // Left edge of the red frame (160, 120)-(480, 360), and the blue one inside it at x = 180.
    if (pixel(window, 2 * 160, 2 * 240) == 0xAA0000 && pixel(window, 2 * 180, 2 * 240) == 0x5555FF)
      return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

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

TEST_F(WindowProgram, ShowsTheMainMenuAndQuitsOnQThenY) {
  Child program(FRETWISE_APP_BINARY, directory_);
  const std::string window = findWindow();
  ASSERT_FALSE(window.empty()) << program.errors();
  // Twice the picture's size: the display has room for it.
  EXPECT_EQ(windowSize(window), "1280x960");
  // Any key ends the title sequence; in the main menu Escape only draws the menu again.
  sendKeys(window, "Escape");
  ASSERT_TRUE(waitForMainMenu(window)) << program.errors();
  sendKeys(window, "q y");
  EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << program.errors();
}

TEST_F(WindowProgram, ClosingTheWindowEndsTheProgramFromAnyWait) {
  struct Case {
    const char* where;
    bool inMainMenu;  // else at once, while the program starts up
  } cases[] = {{"starting up", false}, {"waiting for a key in the main menu", true}};
  for (const Case& c : cases) {
    Child program(FRETWISE_APP_BINARY, directory_);
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << c.where << "\n" << program.errors();
    if (c.inMainMenu) {
      sendKeys(window, "Escape");
      ASSERT_TRUE(waitForMainMenu(window)) << c.where;
    }
    closeWindow(window);
    EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << c.where << "\n" << program.errors();
  }
}

TEST_F(WindowProgram, ClosingTheWindowCutsANoteShort) {
  struct Case {
    const char* sound;
    bool throughDevice;  // else there is no audio device and the note is timed by the clock
  } cases[] = {{"through the audio device", true}, {"timed by the clock", false}};
  for (const Case& c : cases) {
    const std::string audioFile = (directory_ / "sound.raw").string();
    fs::remove(audioFile);
    Child player(FRETWISE_LONG_NOTE_BINARY, directory_,
                 {c.throughDevice ? "SDL_AUDIODRIVER=disk" : "SDL_AUDIODRIVER=no-such-driver",
                  "SDL_DISKAUDIOFILE=" + audioFile});
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << c.sound << "\n" << player.errors();
    // Close once the note has been under way for a while.
    const auto until = std::chrono::steady_clock::now() + kWindowAppears;
    std::error_code noFileYet;
    while (c.throughDevice && fs::file_size(audioFile, noFileYet) < 48000 &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
    }
    if (!c.throughDevice) std::this_thread::sleep_for(500ms);
    closeWindow(window);
    ASSERT_EQ(player.waitForExit(kProgramEnds), 0) << c.sound << "\n" << player.output() << player.errors();

    // The note lasts a minute of frames; the program ended within a second or two of them.
    long long started = -1;
    long long closed = -1;
    const std::string output = player.output();
    std::sscanf(output.c_str(), "note starts at frame %lld\nwindow closed at frame %lld", &started, &closed);
    ASSERT_GE(started, 0) << c.sound << "\n" << output;
    ASSERT_GT(closed, started) << c.sound << "\n" << output;
    EXPECT_LT(closed - started, 2 * 48000) << c.sound << "\n" << output;
    if (c.throughDevice) {
      EXPECT_NE(readFile(audioFile).find_first_not_of('\0'), std::string::npos) << "the note was not heard";
    } else {
      EXPECT_NE(player.errors().find("no sound"), std::string::npos) << player.errors();
    }
  }
}

TEST_F(WindowProgram, KeysArriveAsPcKeyCodes) {
  Child echo(FRETWISE_KEY_ECHO_BINARY, directory_);
  const std::string window = findWindow();
  ASSERT_FALSE(window.empty()) << echo.errors();
  // The window's own keys (twice, to end where they began) and characters outside ASCII never
  // reach the program.
  struct Case {
    const char* typed;      // xdotool's name of the key
    const char* delivered;  // the codes of the key the program gets, "" for none
  } cases[] = {
      {"Up", "0 72"},  {"Down", "0 80"},   {"Left", "0 75"},   {"Right", "0 77"},     {"Home", "0 71"},
      {"End", "0 79"}, {"Prior", "0 73"},  {"Next", "0 81"},   {"Insert", "0 82"},    {"Delete", "0 83"},
      {"F1", "0 59"},  {"F10", "0 68"},    {"Return", "13"},   {"KP_Enter", "13"},    {"BackSpace", "8"},
      {"Tab", "9"},    {"plus", "43"},     {"minus", "45"},    {"KP_Add", "43"},      {"space", "32"},
      {"a", "97"},     {"shift+y", "89"},  {"7", "55"},        {"asciitilde", "126"}, {"F11", ""},
      {"F11", ""},     {"alt+Return", ""}, {"alt+Return", ""}, {"eacute", ""},        {"shift", ""}};
  std::string keys;
  std::string expected = "ready\n";
  for (const Case& c : cases) {
    keys += std::string(c.typed) + " ";
    if (*c.delivered != '\0') expected += std::string(c.delivered) + "\n";
  }
  sendKeys(window, keys + "Escape");
  EXPECT_EQ(echo.waitForExit(kProgramEnds), 0) << echo.errors();
  EXPECT_EQ(echo.output(), expected + "27\n");
}

}  // namespace
