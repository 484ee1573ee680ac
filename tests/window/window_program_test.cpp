// The window program in a real X window: run under xvfb-run (see CMakeLists.txt), driven with
// xdotool's keys, closed the way a window manager closes a window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "window_fixture.h"

namespace {

using namespace fw::window_test;

TEST_F(WindowProgram, ShowsTheMainMenuAndQuitsOnQThenY) {
  Child program(FRETWISE_APP_BINARY, directory_);
  const std::string window = findWindow();
  ASSERT_FALSE(window.empty()) << program.errors();
  // Twice the picture's size: the display has room for it.
  EXPECT_EQ(windowSize(window), "1280x960");
  // Any key ends the title sequence; in the main menu Escape only draws the menu again.
  ASSERT_TRUE(passStartUp(window)) << program.errors();
  sendKeys(window, "q y");
  EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << program.errors();
}

// Once a screen is drawn, the window shows what drawing the whole picture afresh shows, after all
// the changes sent on the way: the pendulum's steps as the rectangles they changed, then the
// metronome's menu over them.
TEST_F(WindowProgram, WhatChangedIsShownAsTheWholePictureIs) {
  Child program(FRETWISE_APP_BINARY, directory_, {"SDL_AUDIODRIVER=dummy"});
  const std::string window = findWindow();
  ASSERT_FALSE(window.empty()) << program.errors();
  ASSERT_TRUE(passStartUp(window)) << program.errors();
  sendKeys(window, "m p");
  // Many steps drawn as the rectangles they changed before the menu is drawn over them.
  ASSERT_TRUE(waitForSwing(window, 20)) << "the pendulum does not swing\n" << program.errors();
  sendKeys(window, "e");
  // The metronome's menu on its frames, drawn and done with.
  const auto metronomeMenu = [](const std::vector<std::uint32_t>& picture) {
    const auto at = [&picture](int x, int y) {
      return picture[static_cast<std::size_t>(2 * y) * 1280 + 2 * x];
    };
    return at(160, 240) == 0xAA0000u && at(180, 240) == 0x5555FFu;
  };
  const std::vector<std::uint32_t> changed = waitForSettledPicture(window, 1280, 960, metronomeMenu);
  ASSERT_EQ(changed.size(), 1280u * 960u) << "no still metronome menu";
  EXPECT_EQ(pixel(window, 2 * 320, 2 * 348), 0x000000u) << "the metronome's pendulum is still shown";
  // Unmapped and mapped again, the window has lost its pixels and is drawn whole.
  shell("xdotool windowunmap --sync " + window + " windowmap --sync " + window);
  std::vector<std::uint32_t> whole;
  for (const auto until = std::chrono::steady_clock::now() + 5s;
       whole != changed && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(20ms);
    whole = windowPixels(window, 1280, 960);
  }
  ASSERT_EQ(whole.size(), changed.size());
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = whole.size(); i-- > 0;) {
    if (whole[i] != changed[i]) {
      ++differing;
      first = i;
    }
  }
  EXPECT_EQ(differing, 0u) << "first at (" << first % 1280 << ", " << first / 1280 << ")";
  sendKeys(window, "e q y");
  EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << program.errors();
}

// The X server is handed the pendulum's steps a fifth of a second ahead, to show each at its moment:
// watched on the bob's row, a swing from one side to the other shows the bob at place after place,
// step by step, not once for each handful handed over, nor never. (How many steps a second it
// shows is the window benchmark's.)
TEST_F(WindowProgram, TheSwingShowsEachStepHandedOverAhead) {
  Child program(FRETWISE_APP_BINARY, directory_, {"SDL_AUDIODRIVER=dummy"});
  const std::string window = findWindow();
  ASSERT_FALSE(window.empty()) << program.errors();
  ASSERT_TRUE(passStartUp(window)) << program.errors();
  sendKeys(window, "m p");
  XConnection connection;
  ASSERT_NE(connection.get(), nullptr);
  // 28 steps a beat at speed 150, each shown for 14 ms; the row is read back far more often. A
  // handful handed over and shown at once would leave two or three places a swing.
  constexpr int kPlacesInASwing = 10;
  int longest = 0;  // the most places seen in one swing, moving one way
  int places = 0;
  int direction = 0;
  int lastCentre = -1;
  for (const auto until = std::chrono::steady_clock::now() + kWindowAppears;
       longest < kPlacesInASwing && std::chrono::steady_clock::now() < until;) {
    const int centre = bobCentre(connection.get(), window);
    if (centre >= 0 && lastCentre >= 0 && centre != lastCentre) {
      const int way = centre > lastCentre ? 1 : -1;
      places = way == direction ? places + 1 : 2;
      direction = way;
      longest = std::max(longest, places);
    }
    if (centre >= 0) lastCentre = centre;
  }
  EXPECT_GE(longest, kPlacesInASwing) << "at most " << longest << " places of the bob seen in a swing";
  sendKeys(window, "e e q y");
  EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << program.errors();
}

TEST_F(WindowProgram, ClosingTheWindowEndsTheProgramFromAnyWait) {
  struct Case {
    const char* where;
    bool inMainMenu;   // else at once, while the program starts up
    const char* keys;  // then, from the main menu
  } cases[] = {{"starting up", false, ""},
               {"waiting for a key in the main menu", true, ""},
               // With the swing's steps held by the X server for their moments.
               {"swinging the metronome", true, "m p"}};
  for (const Case& c : cases) {
    Child program(FRETWISE_APP_BINARY, directory_, {"SDL_AUDIODRIVER=dummy"});
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << c.where << "\n" << program.errors();
    if (c.inMainMenu) {
      ASSERT_TRUE(passStartUp(window)) << c.where;
    }
    if (*c.keys != '\0') {
      sendKeys(window, c.keys);
      ASSERT_TRUE(waitForSwing(window)) << c.where << "\n" << program.errors();
    }
    closeWindow(window);
    EXPECT_EQ(program.waitForExit(kProgramEnds), 0) << c.where << "\n" << program.errors();
    EXPECT_EQ(program.errors().find("X Error"), std::string::npos) << c.where << "\n" << program.errors();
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
    // Close once the note is under way: through the device once some of it has reached the file,
    // timed by the clock once the player has said that it starts.
    const auto until = std::chrono::steady_clock::now() + kWindowAppears;
    std::error_code noFileYet;
    while (c.throughDevice && fs::file_size(audioFile, noFileYet) < 48000 &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(20ms);
    }
    if (!c.throughDevice) {
      ASSERT_TRUE(player.waitForOutput("note starts at frame", kWindowAppears)) << c.sound << "\n"
                                                                                << player.errors();
    }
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
