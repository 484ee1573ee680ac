// The listening screens without a capture device: "No input device" from the start, and at once
// when the device goes away while they listen; the next listening hears again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_fixture.h"
#include "pluck_signal.h"

namespace fw {
namespace {

struct ListeningScreen {
  const char* name;
  std::vector<std::string> keys;  // from the main menu to listening
  int row, column;                // where the notice stands
  const char* notice;
};

const ListeningScreen kScreens[] = {
    {"tuner", {"t", "l"}, 5, 39, "  No input device   "},
    {"listened scale", {"s", "l"}, 8, 62, " No input device "},
    {"fretboard quiz, play round", {"f", "p"}, 25, 38, "No input device"},
};

std::string blanks(const char* text) {
  return std::string(std::string(text).size(), ' ');
}

TEST(NoInputDevice, IsSaidFromTheStartWithoutADevice) {
  for (const ListeningScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    HeadlessRun run;
    run.host.hasCaptureDevice = false;
    run.startAtMainMenu();
    run.host.pressKeys(screen.keys);
    run.host.advance(1.0);
    std::string shown;
    run.host.then([&] {
      shown = run.text(screen.row, screen.column, static_cast<int>(std::string(screen.notice).size()));
    });
    run.run();
    EXPECT_EQ(shown, screen.notice);
  }
}

TEST(NoInputDevice, IsSaidAtOnceWhenTheDeviceGoesAwayWhileListening) {
  for (const ListeningScreen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    HeadlessRun run;
    const int length = static_cast<int>(std::string(screen.notice).size());
    run.startAtMainMenu();
    run.host.pressKeys(screen.keys);
    run.host.advance(0.5);
    std::string before, after;
    run.host.then([&] {
      before = run.text(screen.row, screen.column, length);
      run.host.hasCaptureDevice = false;
    });
    run.host.advance(0.1);
    run.host.then([&] { after = run.text(screen.row, screen.column, length); });
    run.run();
    EXPECT_EQ(before, blanks(screen.notice));
    EXPECT_EQ(after, screen.notice);
  }
}

// The tuner hears the open A; the device goes: its reading goes with it, the notice comes; back,
// "l" leaves listening and "l" listens again, and the A is read once more.
TEST(NoInputDevice, TheTunerReadsAgainAtTheNextListeningOnceTheDeviceIsBack) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"t", "l"});
  run.host.then([&] { run.host.feedInput(harmonicTone(noteFrequencyHz(6), 8.0)); });
  std::vector<std::string> cents;  // the cents' field at each look
  const auto look = [&] { run.host.then([&] { cents.push_back(run.text(5, 39, 20)); }); };
  run.host.advance(1.0);
  look();
  run.host.then([&] { run.host.hasCaptureDevice = false; });
  run.host.advance(0.1);
  look();
  run.host.then([&] { run.host.hasCaptureDevice = true; });
  run.host.advance(0.5);
  look();  // still listening: the device is opened at the next listening only
  run.host.pressKeys({"l", "l"});
  run.host.advance(1.0);
  look();
  run.host.pressKeys({"e"});
  run.run();
  const std::string heard = "      0 cents       ";
  EXPECT_EQ(cents, (std::vector<std::string>{heard, "  No input device   ", "  No input device   ", heard}));
}

}  // namespace
}  // namespace fw
