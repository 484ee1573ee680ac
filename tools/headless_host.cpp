/*
 * Runs a program against a virtual clock that moves only when a step runs, the program waits or
 * notes sound. Script calls queue steps through addStep; polling, waiting, sounding and hearing go
 * through runSteps, which runs the due steps in queue order and ends the script by letting a
 * ProgramEnd exception unwind through the program. now_ is absolute and serves deadlines,
 * schedules and feeds, while step times and reports count from origin_. With loopBack, placed
 * tones also reach a second synthesiser, whose samples hear() mixes with the fed input.
 */
#include "headless_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/beep.h"
#include "platform/program_end.h"

namespace fw {

HeadlessHost::HeadlessHost(const std::string& timeOfDayAtStart) {
  const int seconds = parseTimeOfDay(timeOfDayAtStart);
  if (seconds >= 0) startSecondOfDay_ = seconds;
  parseDate(kStartDate, startDay_);
}

void HeadlessHost::addStep(Step step, bool pressesKeys) {
  // A step added by a step's action, while the program runs, goes before the end of the script.
  // It waits for the keys that the end would have waited for, and the end then waits for its keys.
  const bool reopened = scriptClosed_ && !steps_.empty() && steps_.back().endOfScript;
  bool afterKeysTaken = lastStepPressedKeys_;
  if (reopened) {
    afterKeysTaken = steps_.back().afterKeysTaken;
    steps_.pop_back();
  }
  // Counts from the last mark queued before this step, so it has a meaning only once that mark has
  // run, which the first-in order ensures. After advance(10), markTimeZero() and advance(2), the
  // mark is stored at 10 and the next step at 2; if the mark runs on time, the step is due at 12.
  step.time = scriptTime_;
  step.afterKeysTaken = afterKeysTaken;
  steps_.push_back(std::move(step));
  lastStepPressedKeys_ = pressesKeys;
  if (reopened) {
    Step end;
    end.endOfScript = true;
    end.time = scriptTime_;
    end.afterKeysTaken = pressesKeys;
    steps_.push_back(std::move(end));
  }
}

void HeadlessHost::pressKeys(std::vector<std::string> keys) {
  Step step;
  step.keys = std::move(keys);
  addStep(std::move(step), true);
}

void HeadlessHost::then(std::function<void()> action) {
  Step step;
  step.action = std::move(action);
  addStep(std::move(step), false);
}

void HeadlessHost::markTimeZero() {
  Step step;
  step.marksTimeZero = true;
  addStep(std::move(step), false);
  // Reset only after the mark is queued, since the mark itself is still timed from the one before
  // it.
  scriptTime_ = 0;
}

void HeadlessHost::advance(double seconds) {
  scriptTime_ += std::max(0.0, seconds);
}

bool HeadlessHost::stepReady(const Step& step, double until, bool before) const {
  // Keys left in the buffer hold this step back however late it is, and the steps behind it too,
  // as runSteps looks only at the front.
  if (step.afterKeysTaken && !keyBuffer_.empty()) return false;
  return before ? stepTime(step) < until : stepTime(step) <= until;
}

void HeadlessHost::runSteps(double until, bool before) {
  if (!scriptClosed_) {
    // The end of the script is a step of its own, after everything that was asked for.
    Step end;
    end.endOfScript = true;
    addStep(std::move(end), false);
    scriptClosed_ = true;
  }
  while (!steps_.empty() && stepReady(steps_.front(), until, before)) {
    // The step leaves the queue before it runs: its action may add steps, or call a method that
    // runs steps, and must not meet itself at the front.
    Step step = std::move(steps_.front());
    steps_.pop_front();
    runStep(std::move(step));
  }
}

void HeadlessHost::runStep(Step step) {
  // A late step never pulls the clock back: one due at 5 that waited for keys until 8 runs at 8.
  now_ = std::max(now_, stepTime(step));
  if (step.endOfScript) throw ProgramEnd{ProgramEnd::Reason::scriptEnded, ""};
  if (step.marksTimeZero) {
    now_ = std::ceil(now_);
    origin_ = now_;
  }
  for (auto& key : step.keys) keyBuffer_.push(std::move(key));
  if (step.action) step.action();
}

std::string HeadlessHost::pollKey() {
  runSteps(now_, false);
  return keyBuffer_.take();
}

// A pass that does not return runs at least one step. With the clock at 5, a deadline of 9 and
// steps at 7 and 12, the first pass runs the step at 7; if that presses nothing, the second finds
// 9 <= 12 and returns at 9. A wait without a deadline that gets no key reaches the end step, which
// throws.
void HeadlessHost::waitForKey(double deadlineSeconds) {
  for (;;) {
    runSteps(now_, false);
    if (!keyBuffer_.empty()) return;
    // Nothing to take: jump to the next step, or to the deadline if that comes first.
    const double next = steps_.empty() ? kNoDeadline : stepTime(steps_.front());
    if (deadlineSeconds <= next) {
      if (std::isfinite(deadlineSeconds)) now_ = std::max(now_, deadlineSeconds);
      return;
    }
    runSteps(next, false);
  }
}

double HeadlessHost::monotonicSeconds() {
  return now_;
}

void HeadlessHost::sleepUntil(double deadlineSeconds) {
  runSteps(now_, false);
  if (!(deadlineSeconds > now_)) return;
  // A step due exactly at the deadline is left for the next call that runs steps, so the program
  // gets control back from its sleep first.
  runSteps(deadlineSeconds, true);
  now_ = std::max(now_, deadlineSeconds);
}

std::string HeadlessHost::timeOfDay() {
  return timeOfDayText(startSecondOfDay_ + static_cast<long long>(std::floor(now_ - origin_)));
}

std::string HeadlessHost::dateAndTime() {
  const long long second = startSecondOfDay_ + static_cast<long long>(std::floor(now_ - origin_));
  // Integer division truncates toward zero, so a negative second is shifted first to round down:
  // -1 gives day -1, not day 0.
  const long long day =
      second >= 0 ? second / kSecondsPerDay : (second - kSecondsPerDay + 1) / kSecondsPerDay;
  return dateText(startDay_ + day) + " " + timeOfDayText(second);
}

bool HeadlessHost::setDate(std::string_view date) {
  return parseDate(date, startDay_);
}

void HeadlessHost::sound(std::string_view macro, std::span<const Tone> tones, bool isBeep) {
  runSteps(now_, false);
  const auto scheduled = timeline_.schedule(tones, timeline_.secondsToFrames(now_));
  SoundRecord record;
  const double start = scheduled.empty() ? now_ : timeline_.framesToSeconds(scheduled.front().startFrame);
  record.startSeconds = start - origin_;
  record.macro = std::string(macro);
  record.beep = isBeep;
  for (const Tone& tone : tones) record.frequenciesHz.push_back(tone.frequencyHz);
  sounds_.push_back(record);
  if (onSound) onSound(record);
  if (scheduled.empty()) return;
  // Handed over before the steps run, so a step that calls hear() during the notes can get them
  // back.
  loopBackTones(scheduled);
  const double end = timeline_.framesToSeconds(scheduled.back().endFrame);
  // Steps that fall while the notes sound run during them, as a person's key presses would.
  runSteps(end, true);
  now_ = std::max(now_, end);
}

void HeadlessHost::play(std::string_view macro, std::span<const Tone> tones) {
  sound(macro, tones, false);
}

void HeadlessHost::playAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) {
  runSteps(now_, false);
  const auto scheduled =
      timeline_.scheduleAt(tones, timeline_.secondsToFrames(startSeconds), timeline_.secondsToFrames(now_));
  SoundRecord record;
  const double start = scheduled.empty() ? std::max(now_, startSeconds)
                                         : timeline_.framesToSeconds(scheduled.front().startFrame);
  record.startSeconds = start - origin_;
  record.macro = std::string(macro);
  for (const Tone& tone : tones) record.frequenciesHz.push_back(tone.frequencyHz);
  sounds_.push_back(record);
  if (onSound) onSound(record);
  loopBackTones(scheduled);
}

void HeadlessHost::playHeardAt(std::string_view macro, std::span<const Tone> tones, double startSeconds) {
  const std::int64_t endBefore = timeline_.endFrame();
  playAt(macro, tones, startSeconds);
  ownSound_.placedHeard(endBefore, timeline_.endFrame());
}

void HeadlessHost::loopBackTones(const std::vector<ScheduledTone>& scheduled) {
  if (!loopBack || scheduled.empty()) return;
  if (!loopSynth_) loopSynth_ = std::make_unique<SquareSynth>(kInputRateHz);
  // The same tones on the input's frames, each boundary taken over on its own so that none drifts.
  const auto atInputRate = [this](std::int64_t frame) {
    return inputFrame(timeline_.framesToSeconds(frame));
  };
  std::vector<ScheduledTone> tones;
  for (const ScheduledTone& tone : scheduled)
    tones.push_back({tone.frequencyHz, atInputRate(tone.startFrame), atInputRate(tone.soundEndFrame),
                     atInputRate(tone.endFrame)});
  loopSynth_->add(tones);
}

// Expects samples already grown to hold the frames, with base the index of frame first. Rendering
// goes on from loopRendered_ without gaps, so sound that belongs before first is rendered and
// thrown away. With a delay of 100 and an end of 1000 it renders up to output frame 899, which
// lands on input frame 999.
void HeadlessHost::addLoopBack(std::vector<float>& samples, std::size_t base, std::int64_t first,
                               std::int64_t end) {
  if (!loopSynth_) return;
  // The sound comes back the delay after it was placed: input frame f hears output frame f - delay.
  const std::int64_t delay = inputFrame(inputDelaySeconds);
  std::vector<float> block(4096);
  while (loopRendered_ < end - delay) {
    const std::int64_t count =
        std::min<std::int64_t>(static_cast<std::int64_t>(block.size()), end - delay - loopRendered_);
    const std::span<float> out(block.data(), static_cast<std::size_t>(count));
    loopSynth_->render(loopRendered_, out);
    for (std::int64_t i = 0; i < count; ++i) {
      const std::int64_t frame = loopRendered_ + i + delay;
      if (frame >= first)
        samples[base + static_cast<std::size_t>(frame - first)] += out[static_cast<std::size_t>(i)];
    }
    loopRendered_ += count;
  }
}

std::int64_t HeadlessHost::inputFrame(double seconds) const {
  return static_cast<std::int64_t>(std::llround(seconds * kInputRateHz));
}

void HeadlessHost::feedInput(std::span<const float> samples) {
  feedInput(std::make_shared<const std::vector<float>>(samples.begin(), samples.end()));
}

void HeadlessHost::feedInput(std::shared_ptr<const std::vector<float>> samples) {
  if (samples) feeds_.push_back({inputFrame(now_ + inputDelaySeconds), std::move(samples)});
}

bool HeadlessHost::hear(std::vector<float>& samples) {
  runSteps(now_, false);
  if (!hasCaptureDevice) return false;
  const std::int64_t now = inputFrame(now_);
  // After a long gap between calls only the latest stretch of this length is handed out; older
  // frames are skipped for good.
  const auto kept = static_cast<std::int64_t>(kHeardSecondsKept * kInputRateHz);
  // The first call starts the capture: nothing was heard before it.
  std::int64_t first = heardFrame_ < 0 ? now : std::max(heardFrame_, now - kept);
  heardFrame_ = now;
  // The device here is the virtual clock itself: our sound stops the moment the clock passes it,
  // and is heard back the input's delay later.
  const std::int64_t tail = loopBack ? timeline_.secondsToFrames(inputDelaySeconds) : 0;
  const bool sounded = ownSound_.look(timeline_.secondsToFrames(now_), timeline_.endFrame(), tail);
  if (first >= now) return true;
  const std::size_t base = samples.size();
  samples.resize(base + static_cast<std::size_t>(now - first), 0.0f);
  const auto into = [&](std::int64_t frame) { return base + static_cast<std::size_t>(frame - first); };
  for (const InputFeed& feed : feeds_) {
    // Clips the feed to the new frames: with first 100, now 200 and a feed of 30 samples from 150,
    // frames 150 to 179 are added at base + 50 to base + 79.
    const std::int64_t from = std::max(first, feed.startFrame);
    const std::vector<float>& fed = *feed.samples;
    const std::int64_t to = std::min(now, feed.startFrame + static_cast<std::int64_t>(fed.size()));
    for (std::int64_t frame = from; frame < to; ++frame)
      samples[into(frame)] += fed[static_cast<std::size_t>(frame - feed.startFrame)];
  }
  addLoopBack(samples, base, first, now);
  // Silencing comes after the mixing, so the loop-back has still been rendered up to this moment
  // and the next call goes on from there.
  if (sounded && !hearWhileSounding)
    std::fill(samples.begin() + static_cast<std::ptrdiff_t>(base), samples.end(), 0.0f);
  // What has been heard is never heard again.
  std::erase_if(feeds_, [now](const InputFeed& feed) {
    return feed.startFrame + static_cast<std::int64_t>(feed.samples->size()) <= now;
  });
  return true;
}

void HeadlessHost::beep() {
  sound("", std::span<const Tone>(&kBeepTone, 1), true);
}

}  // namespace fw
