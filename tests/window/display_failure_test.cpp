// The window program's ends that come from outside: a hang-up or terminate signal, the display's
// connection breaking, its window destroyed by another client.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "window_fixture.h"

namespace {

using namespace fw::window_test;

// Sound through SDL's silent driver, which says nothing on stderr, so what the program prints
// there is all there is.
constexpr char kQuietSound[] = "SDL_AUDIODRIVER=dummy";

// Each case must end with status 0, as an orderly close does; a process killed by the signal's
// default action would not exit with a status of its own.
TEST_F(WindowProgram, AHangUpClosesTheProgramFromAnyWaitAsATerminateDoes) {
  struct Case {
    const char* what;
    int signal;
    bool duringANote;  // else waiting for a key in the main menu
  } cases[] = {{"SIGHUP in the main menu", SIGHUP, false},
               {"SIGTERM in the main menu", SIGTERM, false},
               {"SIGHUP while a note sounds", SIGHUP, true}};
  for (const Case& c : cases) {
    Child program(c.duringANote ? FRETWISE_LONG_NOTE_BINARY : FRETWISE_APP_BINARY, directory_, {kQuietSound});
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << c.what << "\n" << program.errors();
    if (c.duringANote) {
      // The signal must arrive after the note has begun, so the test waits for the program's own
      // line about it. This binary is not taken through the main menu.
      ASSERT_TRUE(program.waitForOutput("note starts at frame", kWindowAppears)) << c.what << "\n"
                                                                                 << program.errors();
    } else {
      ASSERT_TRUE(passStartUp(window)) << c.what;
    }
    program.signal(c.signal);
    EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << c.what << "\n" << program.errors();
    if (c.duringANote) {
      // Status 0 does not tell how the program ended; this line shows that it noticed its window
      // closing.
      EXPECT_NE(program.output().find("window closed at frame"), std::string::npos) << c.what;
    }
  }
}

TEST_F(WindowProgram, ALostDisplayConnectionEndsWithOneLineOfOurOwnAndStatusOne) {
  struct Case {
    const char* what;
    std::function<void(VirtualDisplay&, unsigned long window)> breakConnection;
  } cases[] = {
      {"the X server ends", [](VirtualDisplay& display, unsigned long) { display.kill(); }},
      {"another client kills the program's connection",
       [](VirtualDisplay& display, unsigned long window) {
         XConnection other(display.name());
         // XKillClient takes any resource of a client and closes that client's whole connection,
         // so the window's id is enough to name the program. XSync then sends the buffered request
         // and waits until the server has handled it.
         XKillClient(other.get(), window);
         XSync(other.get(), False);
       }},
  };
  for (const Case& c : cases) {
    // A display of its own for each case, as the first one ends its server.
    VirtualDisplay display("1920x1080x24");
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    Child program(FRETWISE_APP_BINARY, directory_, {display.environment(), kQuietSound});
    const std::string window = findWindow(display.name());
    ASSERT_FALSE(window.empty()) << c.what << "\n" << program.errors();
    ASSERT_TRUE(passStartUp(window, display.name())) << c.what;
    c.breakConnection(display, std::stoul(window));
    EXPECT_EQ(program.waitForExit(kProgramEnds), 1) << c.what;
    // An exact match, because Xlib's default handler for a lost connection prints its own message
    // and also exits with 1; the status by itself would not tell the two apart.
    EXPECT_EQ(program.errors(), "fretwise: lost the connection to the display\n") << c.what;
  }
}

// Here the program's connection stays up and just its window goes, so the message expected differs
// from that of a lost connection, while the status is again 1.
TEST_F(WindowProgram, AWindowDestroyedByAnotherClientEndsWithOneLineAndStatusOne) {
  VirtualDisplay display("1920x1080x24");
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  Child program(FRETWISE_APP_BINARY, directory_, {display.environment(), kQuietSound});
  const std::string window = findWindow(display.name());
  ASSERT_FALSE(window.empty()) << program.errors();
  ASSERT_TRUE(passStartUp(window, display.name()));
  {
    XConnection other(display.name());
    XDestroyWindow(other.get(), std::stoul(window));
    XSync(other.get(), False);
  }
  EXPECT_EQ(program.waitForExit(kProgramEnds), 1);
  EXPECT_EQ(program.errors(), "fretwise: the window was destroyed by another program\n");
}

}  // namespace
