#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/key_buffer.h"
#include "platform/own_sound_watch.h"
#include "platform/sound_timeline.h"
#include "platform/square_synth.h"
#include "platform/time_of_day.h"

namespace fw {

// A host without display or sound card, for tests and the headless driver. Its clock is virtual
// and jumps: a minute of play runs in milliseconds. What the program does is driven by a script of
// steps at virtual times, built before the program runs:
//
//   host.pressKeys({"s"});            // keys at the script time
//   host.then([&] { ... });            // runs once the program has taken the keys
//   host.advance(10);                  // the next step comes 10 s of program time later
//   host.markTimeZero();               // later steps and reports count from this moment
//
// The keys of one press go into a keyboard buffer of kKeyBufferSize keys; those beyond it are dropped,
// as the window drops keys typed while the program is busy.
//
// A step runs at the first moment at or after its time at which the program polls the keyboard,
// waits or sounds; a step that falls while a note sounds runs during that note, at its own time.
// A step after a key press also waits until the program has taken every pressed key. When the
// script has run out, the next such moment ends the run with ProgramEnd::Reason::scriptEnded.
// An action may add further steps (a test that chooses its next key from the screen); they go on
// from the script time reached so far, before the script's end.
class HeadlessHost : public Host {
 public:
  struct SoundRecord {
    double startSeconds = 0;
    std::string macro;  // the string as sent; empty for the beep
    bool beep = false;
    std::vector<double> frequenciesHz;  // the pitch of each piece as parsed, 0 for a pause
  };

  // The longest program time a run may reach, about 31 years: the clock still tells samples of
  // the timeline apart there, and their count stays far inside 64 bits.
  static constexpr double kLongestRunSeconds = 1e9;

  explicit HeadlessHost(const std::string& timeOfDayAtStart = "12:00:00");

  // Script building.
  void pressKeys(std::vector<std::string> keys);
  void then(std::function<void()> action);
  void advance(double seconds);
  // A step that makes program time count from the moment it runs, rounded up to the next whole
  // second: the steps after it are timed from there, and now(), the sound records and the time of
  // day report from there. Meant for a moment at which the program waits for a key (the main menu
  // after start-up), where letting the clock on to a whole second changes nothing.
  void markTimeZero();

  // Hearing: the samples (mono, kInputRateHz) go into the input from the current program time, so
  // a script step feeds them at its own time: host.then([&] { host.feedInput(samples); }). Samples
  // of feeds that overlap add up. Before and after them the input hears silence. While the program
  // sounds, the rule of every host (OwnSoundWatch) silences what hear() hands over, here with no
  // device tail: all of it since the last call, when the program's sound reached into that time.
  void feedInput(std::span<const float> samples);
  // The same without a copy: the feed keeps the samples as long as it is heard, so one recording
  // fed many times is held once.
  void feedInput(std::shared_ptr<const std::vector<float>> samples);
  // Whether the input is heard while the program sounds (listening through headphones).
  bool hearWhileSounding = false;
  // Without a capture device, hear() says so.
  bool hasCaptureDevice = true;
  // A known round trip, for tests of what measures it and what takes it off: everything the input
  // hears comes this long after its moment, what is fed as well as, with loopBack, the program's
  // own sound. With loopBack the input hears that sound as a sound card whose output is wired to
  // its input would (the synthesiser's samples), under the same silencing rule as other sound,
  // its device tail the delay. Both are set before the run.
  double inputDelaySeconds = 0;
  bool loopBack = false;

  // Called for every sound, in order, as it starts (a sound placed ahead: when it is placed).
  std::function<void(const SoundRecord&)> onSound;

  // What happened.
  const std::vector<SoundRecord>& sounds() const { return sounds_; }
  const Screen& screen() const { return *screen_; }
  // Program time since the last time-zero mark (since the start if none has run).
  double now() const { return now_ - origin_; }
  std::size_t keysWaiting() const { return keyBuffer_.size(); }

  // Host.
  void attachScreen(const Screen& screen) override { screen_ = &screen; }
  std::string pollKey() override;
  void waitForKey(double deadlineSeconds) override;
  double monotonicSeconds() override;
  void sleepUntil(double deadlineSeconds) override;
  std::string timeOfDay() override;
  // The date the run starts on (default kStartDate) and the time of day, which goes on to the next
  // date past midnight.
  std::string dateAndTime() override;
  // Sets the date of the start, "YYYY-MM-DD"; false, and the date as it was, for any other text.
  bool setDate(std::string_view date);
  static constexpr std::string_view kStartDate = "2027-01-04";
  void play(std::string_view macro, std::span<const Tone> tones) override;
  void beep() override;
  // The virtual clock is the sound clock too: the two never drift apart here.
  double soundSeconds() override { return now_; }
  // Recorded when placed, with the time the sound will start.
  void playAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) override;
  void playHeardAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) override;

  bool hear(std::vector<float>& samples) override;
  bool hearsWhileSounding() override { return hearWhileSounding; }

  // "HH:MM:SS" to seconds after midnight; -1 if the text is not a time of day.
  static int parseTimeOfDay(const std::string& text) { return fw::parseTimeOfDay(text); }

 private:
  struct Step {
    double time = 0;  // after the time-zero mark before it, or the start
    bool afterKeysTaken = false;
    bool endOfScript = false;
    bool marksTimeZero = false;
    std::vector<std::string> keys;
    std::function<void()> action;
  };

  // Runs the steps that are due by `until` (those before it when `before` is set), each at its own
  // time but not before the current time.
  void runSteps(double until, bool before);
  // Appends a step at the script time; it waits for pressed keys to be taken if the step before
  // pressed some.
  void addStep(Step step, bool pressesKeys);
  bool stepReady(const Step& step, double until, bool before) const;
  double stepTime(const Step& step) const { return origin_ + step.time; }
  void runStep(Step step);
  void sound(std::string_view macro, std::span<const Tone> tones, bool isBeep);
  std::int64_t inputFrame(double seconds) const;
  // The program's own sound as the input hears it back, over the frames [first, end) of the input.
  void addLoopBack(std::vector<float>& samples, std::size_t base, std::int64_t first, std::int64_t end);
  void loopBackTones(const std::vector<ScheduledTone>& scheduled);

  struct InputFeed {
    std::int64_t startFrame = 0;
    std::shared_ptr<const std::vector<float>> samples;  // never null
  };

  const Screen* screen_ = nullptr;
  int startSecondOfDay_ = 12 * 3600;
  long long startDay_ = 0;  // from 1970-01-01
  double now_ = 0;
  double origin_ = 0;  // program time of the last time-zero mark
  double scriptTime_ = 0;
  bool lastStepPressedKeys_ = false;
  bool scriptClosed_ = false;
  std::deque<Step> steps_;
  KeyBuffer keyBuffer_;
  SoundTimeline timeline_;
  std::vector<SoundRecord> sounds_;
  // Hearing, in frames of the input rate since the start.
  std::vector<InputFeed> feeds_;
  OwnSoundWatch ownSound_;
  std::int64_t heardFrame_ = -1;  // the next frame hear() hands out; -1 before the first call
  // The loop-back: the synthesiser at the input's rate, and how far it has rendered.
  std::unique_ptr<SquareSynth> loopSynth_;
  std::int64_t loopRendered_ = 0;
};

}  // namespace fw
