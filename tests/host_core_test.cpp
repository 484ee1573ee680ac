// The host core of the window and the page on fake devices and a fake clock: every wait, what is
// shown when, the sound's waits with their stall, pictures ahead and hearing while the program
// sounds.
#include "platform/host_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/beep.h"
#include "platform/program_end.h"
#include "platform/screen.h"

namespace fw {
namespace {

constexpr int kRate = 1000;  // frames a second: a frame a millisecond
constexpr double kInterval = 0.008;
constexpr std::int64_t kReturnLead = 100;

// The devices of a host, on a clock that moves only when a wait blocks. The sound device takes a
// frame a millisecond from the start until it stops (stopsAt); one that is let go (or none at all)
// is counted on by the clock from where it stood.
struct FakeDevices final : HostClock, KeysIn, FramesOut, SoundOut, SamplesIn {
  double now = 0;

  // What comes in at its moment: a key, or something the test does then.
  struct Arrival {
    double at = 0;
    std::string key;
    std::function<void()> action;
  };
  std::deque<Arrival> arrivals;
  struct Wait {
    double from = 0;
    double ms = 0;
  };
  std::vector<Wait> waits;

  double interval = kInterval;
  bool whole = true;
  bool ahead = false;
  struct Shown {
    double seconds = 0;
    std::uint8_t corner = 0;  // the picture's top left pixel, to tell pictures apart
    bool whole = false;       // the display needed a whole picture
    std::size_t rows = 0;     // the rows drawn in since the picture shown before
    std::int64_t onsetFrame = -1;
    double atSeconds = -1;
  };
  std::vector<Shown> shown;
  int reshows = 0;
  int aheadNow = 0;
  int flushes = 0;

  std::int64_t end = 0;
  std::vector<std::int64_t> placedAt;  // each scheduleAt's start frame
  std::vector<std::int64_t> scheduledFrames;
  double stopsAt = std::numeric_limits<double>::infinity();
  bool lost = false;  // let go (or none): the clock counts from lostFrame at lostSeconds
  std::int64_t lostFrame = 0;
  double lostSeconds = 0;
  bool losesOnStall = true;
  bool wakesWaits = true;
  double allowance = 0;
  std::int64_t latency = 0;  // frames between the device's position and the listener
  std::int64_t tail = 0;
  std::int64_t wakeFrame = kNoFrame;
  int stalls = 0;
  int services = 0;
  bool holdingMore = false;
  std::vector<bool> holdMoreCalls;

  double askingUntil = -1;
  bool hasInput = true;
  bool headphones = false;
  bool droppedSinceTake = false;

  void noDevice() {
    lost = true;
    lostFrame = 0;
    lostSeconds = 0;
  }

  // HostClock.
  double nowSeconds() override { return now; }

  // KeysIn.
  void takeKeys(KeyBuffer& keys) override {
    while (!arrivals.empty() && arrivals.front().at <= now) {
      Arrival arrival = std::move(arrivals.front());
      arrivals.pop_front();
      if (!arrival.key.empty()) keys.push(arrival.key);
      if (arrival.action) arrival.action();
    }
  }
  void waitForInput(KeyBuffer& /*keys*/, double ms) override {
    waits.push_back({now, ms});
    if (waits.size() > 10000) throw std::logic_error("the wait loop spins");
    double until = ms < 0 ? std::numeric_limits<double>::infinity() : now + ms / 1000;
    if (!arrivals.empty()) until = std::min(until, std::max(now, arrivals.front().at));
    if (wakesWaits && !lost && wakeFrame != kNoFrame)
      until = std::min(until, std::max(now, secondsPlayedTo(wakeFrame)));
    if (now < askingUntil) until = std::min(until, askingUntil);  // the user's answer wakes the wait
    if (!std::isfinite(until)) throw std::logic_error("a wait that nothing ends");
    now = until;
  }

  // FramesOut.
  double showIntervalSeconds() override { return interval; }
  bool needsWholePicture() override { return whole; }
  void invalidate() override { whole = true; }
  double show(const Picture& picture) override {
    shown.push_back(
        {now, picture.pixels[0], whole, picture.rows.count(), picture.onsetFrame, picture.atSeconds});
    whole = false;
    return now;
  }
  void reshow() override {
    ++reshows;
    whole = false;
  }
  bool showsAhead() override { return ahead; }
  void showAheadNow() override { ++aheadNow; }
  void flush() override { ++flushes; }

  // SoundOut.
  int sampleRateHz() override { return kRate; }
  static std::int64_t framesOf(std::span<const Tone> tones) {
    double seconds = 0;
    for (const Tone& tone : tones) seconds += tone.durationSeconds;
    return std::llround(seconds * kRate);
  }
  std::int64_t schedule(std::span<const Tone> tones) override {
    const std::int64_t onset = std::max(end, framesPlayed());
    end = onset + framesOf(tones);
    scheduledFrames.push_back(framesOf(tones));
    return onset;
  }
  void scheduleAt(std::span<const Tone> tones, std::int64_t startFrame) override {
    placedAt.push_back(startFrame);
    end = std::max({startFrame, end, framesPlayed()}) + framesOf(tones);
  }
  std::int64_t endFrame() override { return end; }
  std::int64_t framesPlayed() override {
    if (lost) return lostFrame + static_cast<std::int64_t>(std::floor((now - lostSeconds) * kRate + 1e-9));
    return static_cast<std::int64_t>(std::floor(std::min(now, stopsAt) * kRate + 1e-9));
  }
  // When the device (or the clock) gets to the frame; never, for a device that stops before.
  double secondsPlayedTo(std::int64_t frame) const {
    if (lost) return lostSeconds + static_cast<double>(frame - lostFrame) / kRate;
    const double at = static_cast<double>(frame) / kRate;
    return at <= stopsAt ? at : std::numeric_limits<double>::infinity();
  }
  double audibleFrame(double /*nowSeconds*/) override {
    return static_cast<double>(framesPlayed() - latency);
  }
  double soundSeconds(double /*nowSeconds*/, double stallSeconds) override {
    if (!lost && now - stopsAt > stallSeconds) stalled();
    return static_cast<double>(framesPlayed()) / kRate;
  }
  std::int64_t returnLeadFrames() override { return kReturnLead; }
  std::int64_t tailFrames() override { return tail; }
  bool running() override { return !lost; }
  double startAllowanceSeconds() override { return allowance; }
  bool wakeAt(std::int64_t frame) override {
    wakeFrame = frame;
    return wakesWaits;
  }
  void stalled() override {
    ++stalls;
    if (!losesOnStall) return;
    lostFrame = framesPlayed();
    lostSeconds = now;
    lost = true;
  }
  void service() override { ++services; }
  double holdMore(bool more) override {
    holdingMore = more;
    holdMoreCalls.push_back(more);
    return 0.1;
  }

  // SamplesIn.
  bool asking() override { return now < askingUntil; }
  bool take(std::vector<float>& samples) override {
    if (!hasInput) return false;
    samples.push_back(droppedSinceTake ? 0.0f : 1.0f);  // one sample: heard, or silenced
    droppedSinceTake = false;
    return true;
  }
  void drop() override { droppedSinceTake = true; }
  bool hearWhileSounding() override { return headphones; }
};

// A host core on fake devices, with a screen attached.
struct Core {
  FakeDevices devices;
  HostCore host{{devices, devices, devices, devices, devices}};
  Screen screen;

  Core() { host.attachScreen(screen); }
  // Draws a picture told apart by its top left pixel, on one row.
  void draw(int colour) { screen.setPoint(0, 0, colour); }
  void at(double seconds, std::string key, std::function<void()> action = nullptr) {
    devices.arrivals.push_back({seconds, std::move(key), std::move(action)});
  }
};

const Tone kTone{440.0, 0.5, 0.5};

TEST(HostCore, AWaitEndsOnAKeyOrAtItsDeadlineBlockingInTheSystemMeanwhile) {
  enum class Call { waitForKey, sleepUntil, holdFinalScreen };
  const struct {
    const char* what;
    double keyAt;  // < 0: no key
    Call call;
    double deadline;
    double endsAt;
    bool keyWaiting;
    std::vector<double> waitMs;  // every block of the wait, in order
  } cases[] = {
      {"a key before the deadline", 0.5, Call::waitForKey, 2.0, 0.5, true, {2000}},
      {"no key: the deadline", -1, Call::waitForKey, 2.0, 2.0, false, {2000}},
      {"a key waiting already", 0, Call::waitForKey, 2.0, 0, true, {}},
      {"a deadline passed", -1, Call::waitForKey, 0, 0, false, {}},
      {"a deadline within a millisecond", -1, Call::waitForKey, 0.0002, 0.001, false, {1}},
      {"no deadline: until the key", 3.0, Call::waitForKey, kNoDeadline, 3.0, true, {-1}},
      {"a sleep goes on through a key", 0.5, Call::sleepUntil, 2.0, 2.0, true, {2000, 1500}},
      {"the final screen until a key", 0.5, Call::holdFinalScreen, 2.0, 0.5, true, {2000}},
      {"the final screen for its time", -1, Call::holdFinalScreen, 2.0, 2.0, false, {2000}},
  };
  for (const auto& c : cases) {
    Core core;
    core.devices.whole = false;  // nothing to show: the waits are the deadline's and the key's
    if (c.keyAt >= 0) core.at(c.keyAt, "k");
    switch (c.call) {
      case Call::waitForKey:
        core.host.waitForKey(c.deadline);
        break;
      case Call::sleepUntil:
        core.host.sleepUntil(c.deadline);
        break;
      case Call::holdFinalScreen:
        core.host.holdFinalScreen(c.deadline);
        break;
    }
    EXPECT_NEAR(core.devices.now, c.endsAt, 1e-9) << c.what;
    std::vector<double> waitMs;
    for (const auto& wait : core.devices.waits) waitMs.push_back(wait.ms);
    EXPECT_EQ(waitMs, c.waitMs) << c.what;
    EXPECT_EQ(core.host.pollKey(), c.keyWaiting ? "k" : "") << c.what;
  }

  // The final screen waits for a key pressed from then on, and the window's close ends it too.
  Core final;
  final.devices.whole = false;
  final.at(0, "old");
  final.at(1.0, "k");
  final.host.sleepUntil(0.1);
  final.host.holdFinalScreen(10);
  EXPECT_NEAR(final.devices.now, 1.0, 1e-9);
  EXPECT_EQ(final.host.pollKey(), "k");
  final.at(2.0, "", [] { throw ProgramEnd{ProgramEnd::Reason::windowClosed, ""}; });
  EXPECT_NO_THROW(final.host.holdFinalScreen(10));
  EXPECT_NEAR(final.devices.now, 2.0, 1e-9);
}

// What is shown when: at each look, a change at once but at most once an interval; a picture drawn
// for a sound when the sound is heard; the rows drawn in since the last picture.
TEST(HostCore, ShowsAChangeAtOnceAtMostOnceAnIntervalAndAPictureForASoundWhenItIsHeard) {
  const struct {
    const char* what;
    std::function<void(Core&)> run;
    std::vector<FakeDevices::Shown> shown;  // seconds, corner, whole, rows, onset frame, at seconds
    int reshows;
  } cases[] = {
      {"the first picture whole, at the first look",
       [](Core& c) {
         c.draw(1);
         c.host.pollKey();
       },
       {{0, 1, true, kScreenHeight, -1, -1}},
       0},
      {"nothing drawn: nothing shown after the first",
       [](Core& c) { c.host.waitForKey(1); },
       {{0, 0, true, kScreenHeight, -1, -1}},
       0},
      {"a change within the interval: woken for at its end, the row drawn in alone",
       [](Core& c) {
         c.draw(1);
         c.host.pollKey();
         c.host.sleepUntil(0.003);
         c.draw(2);
         c.host.waitForKey(1);
       },
       {{0, 1, true, kScreenHeight, -1, -1}, {kInterval, 2, false, 1, -1, -1}},
       0},
      {"a picture drawn for a note: shown when the note is heard, the screen live after",
       [](Core& c) {
         c.devices.latency = 50;
         c.host.pollKey();
         c.draw(1);
         c.host.play("", std::span(&kTone, 1));  // from frame 0, heard at 0.05, returns at 0.4
         c.draw(2);
         c.host.waitForKey(1);
       },
       {{0, 0, true, kScreenHeight, -1, -1}, {0.05, 1, false, 1, 0, -1}, {0.4, 2, false, 1, -1, -1}},
       0},
      {"the display loses its picture while one waits for its sound: shown again",
       [](Core& c) {
         c.devices.latency = 50;
         c.host.pollKey();
         c.at(0.02, "", [&c] { c.devices.whole = true; });
         c.draw(1);
         c.host.play("", std::span(&kTone, 1));
       },
       {{0, 0, true, kScreenHeight, -1, -1}, {0.05, 1, false, 1, 0, -1}},
       1},
      {"a new screen is shown whole",
       [](Core& c) {
         c.host.pollKey();
         c.host.sleepUntil(0.1);
         c.draw(1);
         c.host.attachScreen(c.screen);
         c.host.pollKey();
       },
       {{0, 0, true, kScreenHeight, -1, -1}, {0.1, 1, true, 1, -1, -1}},
       0},
      {"shown now, whole, within the interval",
       [](Core& c) {
         c.host.pollKey();
         c.draw(1);
         c.host.presentNow();
       },
       {{0, 0, true, kScreenHeight, -1, -1}, {0, 1, true, 1, -1, -1}},
       0},
  };
  for (const auto& c : cases) {
    Core core;
    c.run(core);
    const auto& shown = core.devices.shown;
    ASSERT_EQ(shown.size(), c.shown.size()) << c.what;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // Never early; late by at most the millisecond the waits round up to.
      EXPECT_GE(shown[i].seconds, c.shown[i].seconds - 1e-9) << c.what << ", picture " << i;
      EXPECT_LT(shown[i].seconds, c.shown[i].seconds + 0.0011) << c.what << ", picture " << i;
      EXPECT_EQ(shown[i].corner, c.shown[i].corner) << c.what << ", picture " << i;
      EXPECT_EQ(shown[i].whole, c.shown[i].whole) << c.what << ", picture " << i;
      EXPECT_EQ(shown[i].rows, c.shown[i].rows) << c.what << ", picture " << i;
      EXPECT_EQ(shown[i].onsetFrame, c.shown[i].onsetFrame) << c.what << ", picture " << i;
      EXPECT_EQ(shown[i].atSeconds, c.shown[i].atSeconds) << c.what << ", picture " << i;
    }
    EXPECT_EQ(core.devices.reshows, c.reshows) << c.what;
  }
}

// play() returns a lead before its sound's end, by the device or, without one, by the clock; a
// device that takes nothing for a stall's round more than the notes needed is let go (the window)
// or no longer waited for (the page).
TEST(HostCore, PlayReturnsALeadBeforeTheEndAndLetsAStalledDeviceGo) {
  constexpr double kNever = std::numeric_limits<double>::infinity();
  const struct {
    const char* what;
    bool wakesWaits;
    double stopsAt;
    bool losesOnStall;
    double allowance;
    bool noDevice;
    double removedAt;  // the device let go then (removed), < 0 never
    double returnsAt;
    int stalls;
  } cases[] = {
      // 500 frames from frame 0, returning at frame 400.
      {"a device that wakes the wait", true, kNever, true, 0, false, -1, 0.4, 0},
      {"a device looked at by the clock", false, kNever, false, 0, false, -1, 0.4, 0},
      {"no device: the clock counts", true, kNever, true, 0, true, -1, 0.4, 0},
      {"removed while waited for: the clock counts on", true, kNever, true, 0, false, 0.2, 0.4, 0},
      // The first round (to 0 + 0.4 + 1.0) sees it take 100 frames; the second, to 1.4 + 0.3 + 1.0,
      // nothing: let go, the clock counts the 300 frames left.
      {"stopped after 100 frames, let go", true, 0.1, true, 0, false, -1, 3.0, 1},
      {"stopped after 100 frames, no longer waited for", false, 0.1, false, 0, false, -1, 2.7, 1},
      {"stopped at once, let go after one round", true, 0, true, 0, false, -1, 1.8, 1},
      {"just opened: a start's allowance more", true, 0, true, 2.5, false, -1, 4.3, 1},
  };
  for (const auto& c : cases) {
    Core core;
    core.devices.wakesWaits = c.wakesWaits;
    core.devices.stopsAt = c.stopsAt;
    core.devices.losesOnStall = c.losesOnStall;
    core.devices.allowance = c.allowance;
    if (c.noDevice) core.devices.noDevice();
    if (c.removedAt >= 0) {
      core.at(c.removedAt, "", [&core] {
        core.devices.lostFrame = core.devices.framesPlayed();
        core.devices.lostSeconds = core.devices.now;
        core.devices.lost = true;
      });
    }
    core.host.play("", std::span(&kTone, 1));
    EXPECT_NEAR(core.devices.now, c.returnsAt, 0.005) << c.what;
    EXPECT_EQ(core.devices.stalls, c.stalls) << c.what;
    EXPECT_EQ(core.devices.wakeFrame, SoundOut::kNoFrame) << c.what << ": the wake-up is taken back";
  }

  // The beep sounds its quarter of a second, the same way.
  Core core;
  core.host.beep();
  EXPECT_EQ(core.devices.scheduledFrames,
            std::vector<std::int64_t>{std::llround(kBeepTone.durationSeconds * kRate)});
  EXPECT_NEAR(core.devices.now, kBeepTone.durationSeconds - 0.1, 1e-9);
  // A string of no notes only looks around.
  core.draw(3);
  core.host.sleepUntil(1);
  core.draw(4);
  core.host.play("", {});
  EXPECT_EQ(core.devices.scheduledFrames.size(), 1u);
  EXPECT_EQ(core.devices.shown.back().corner, 4);
}

TEST(HostCore, TheSoundClockLetsAStalledDeviceGoAndCountsOn) {
  Core core;
  core.devices.stopsAt = 0.1;
  core.devices.now = 1.0;
  EXPECT_NEAR(core.host.soundSeconds(), 0.1, 1e-9) << "within the stall's allowance";
  EXPECT_EQ(core.devices.stalls, 0);
  core.devices.now = 1.2;
  EXPECT_NEAR(core.host.soundSeconds(), 0.1, 1e-9) << "let go: the clock counts from where it stood";
  EXPECT_EQ(core.devices.stalls, 1);
  core.devices.now = 1.5;
  EXPECT_NEAR(core.host.soundSeconds(), 0.4, 1e-9);
  EXPECT_EQ(core.devices.stalls, 1);
}

// Sound placed ahead goes from the frame nearest its moment and holds no picture; the call looks
// around, so a change drawn before it is shown.
TEST(HostCore, PlayAtPlacesFromTheNearestFrameAndLooksAround) {
  const struct {
    double startSeconds;
    std::int64_t frame;
  } cases[] = {{0.25, 250}, {0.2504, 250}, {0.2506, 251}, {0.0004, 0}, {12.0, 12000}};
  Core core;
  std::vector<std::int64_t> frames;
  for (const auto& c : cases) {
    core.host.playAt("", std::span(&kTone, 1), c.startSeconds);
    frames.push_back(c.frame);
  }
  EXPECT_EQ(core.devices.placedAt, frames);
  EXPECT_EQ(core.devices.now, 0) << "placing never waits";
  core.host.sleepUntil(1);
  core.draw(5);
  const int services = core.devices.services;
  core.host.playAt("", {}, 2.0);
  EXPECT_EQ(core.devices.placedAt.size(), frames.size()) << "nothing to place";
  EXPECT_EQ(core.devices.services, services + 1);
  EXPECT_EQ(core.devices.shown.back().corner, 5);
  EXPECT_EQ(core.devices.shown.back().onsetFrame, -1);
}

// What the input hands over is dropped when the program's own sound, with the device's tail, may
// have been heard in its time; the user may ask to be heard meanwhile (headphones).
TEST(HostCore, HearingDropsWhatCameInWhileTheProgramSounded) {
  const auto tone = std::span(&kTone, 1);  // frames 0..500, played by 0.4
  const auto note = [&](Core& c) {
    c.host.play("", tone);
    c.host.sleepUntil(1);
  };
  const auto noteThenALook = [&](Core& c) {
    note(c);
    std::vector<float> before;
    c.host.hear(before);
    c.host.sleepUntil(2);
  };
  const struct {
    const char* what;
    std::int64_t tail;
    bool headphones;
    std::function<void(Core&)> between;  // after the first look, before the last
    float heard;                         // 1 heard, 0 dropped
  } cases[] = {
      {"nothing sounded", 0, false, [](Core& c) { c.host.sleepUntil(1); }, 1},
      {"a note between the looks", 0, false, note, 0},
      {"through headphones", 0, true, note, 1},
      {"the note over before the look before", 0, false, noteThenALook, 1},
      {"the note over before the look before, its tail after it", 600, false, noteThenALook, 0},
      {"placed ahead, not yet sounding", 0, false,
       [&](Core& c) {
         c.host.playAt("", tone, 5.0);
         c.host.sleepUntil(1);
       },
       0},
      // The latency calibration hears its own clicks: what it places for the input is not silenced.
      {"placed for the input to hear", 0, false,
       [&](Core& c) {
         c.host.playHeardAt("", tone, 0.1);
         c.host.sleepUntil(1);
       },
       1},
  };
  for (const auto& c : cases) {
    Core core;
    core.devices.tail = c.tail;
    core.devices.headphones = c.headphones;
    std::vector<float> samples;
    ASSERT_TRUE(core.host.hear(samples)) << c.what;
    c.between(core);
    samples.clear();
    ASSERT_TRUE(core.host.hear(samples)) << c.what;
    EXPECT_EQ(samples, std::vector<float>{c.heard}) << c.what;
  }

  Core none;
  none.devices.hasInput = false;
  std::vector<float> samples;
  EXPECT_FALSE(none.host.hear(samples)) << "no input device";
}

// While the user is asked for the input device, the first look waits for the answer, showing the
// screen meanwhile; a key ends the wait too, and stays for the program.
TEST(HostCore, HearingWaitsForTheUsersAnswerOrAKey) {
  const struct {
    double keyAt;  // < 0: no key
    double endsAt;
  } cases[] = {{-1, 3.0}, {1.0, 1.0}};
  for (const auto& c : cases) {
    Core core;
    core.devices.askingUntil = 3.0;
    core.host.pollKey();
    core.at(0.5, "", [&core] { core.draw(6); });
    if (c.keyAt >= 0) core.at(c.keyAt, "k");
    std::vector<float> samples;
    EXPECT_TRUE(core.host.hear(samples));
    EXPECT_NEAR(core.devices.now, c.endsAt, 0.0011) << c.keyAt;
    EXPECT_EQ(core.devices.shown.back().corner, 6) << c.keyAt;
    EXPECT_EQ(core.host.pollKey(), c.keyAt >= 0 ? "k" : "") << c.keyAt;
  }
}

// Pictures handed over ahead for their moments on the sound clock: the first at once, each later
// one for the moment given the call before; the program sleeps while more than kAheadSeconds is
// held, until a batch less is or a key comes; the next other wait ends it all.
TEST(HostCore, PicturesAheadGoForTheirMomentsInBatchesUntilTheNextWait) {
  Core core;
  core.devices.ahead = true;
  ASSERT_TRUE(core.host.showsPicturesAhead());
  EXPECT_EQ(core.host.soundHeldAheadSeconds(), 0.1);
  EXPECT_EQ(core.devices.holdMoreCalls, std::vector<bool>{true});
  core.host.pollKey();
  core.at(1.2, "k");
  const struct {
    double soundSeconds, wakeBy;
    double shownFor;  // the picture drawn before the call: -1 at once
    double returnsAt;
  } steps[] = {
      {1.0, kNoDeadline, -1, 1.0 - HostCore::kAheadSeconds + HostCore::kAheadBatchSeconds},
      {1.1, kNoDeadline, 1.0, 0.98},  // little ahead: at once
      {1.5, 1.1, 1.1, 1.1},           // woken by then
      {2.0, kNoDeadline, 1.5, 1.2},   // woken by the key
  };
  std::uint8_t colour = 1;
  for (const auto& step : steps) {
    core.draw(colour);
    core.host.pollKey();  // a look shows nothing meanwhile: the picture waits for its moment
    EXPECT_NE(core.devices.shown.back().corner, colour);
    core.host.showAhead(step.soundSeconds, step.wakeBy);
    EXPECT_EQ(core.devices.shown.back().corner, colour) << step.soundSeconds;
    EXPECT_NEAR(core.devices.shown.back().atSeconds, step.shownFor, 1e-9) << step.soundSeconds;
    EXPECT_NEAR(core.devices.now, step.returnsAt, 0.0011) << step.soundSeconds;
    ++colour;
  }
  EXPECT_EQ(core.devices.aheadNow, 0);
  core.host.sleepUntil(1.3);
  EXPECT_EQ(core.devices.aheadNow, 1) << "what is held back goes at once";
  EXPECT_EQ(core.devices.holdMoreCalls, (std::vector<bool>{true, true, false}));
  core.draw(9);
  core.host.pollKey();
  EXPECT_EQ(core.devices.shown.back().corner, 9) << "changes show as usual again";
  EXPECT_EQ(core.devices.shown.back().atSeconds, -1);
}

}  // namespace
}  // namespace fw
