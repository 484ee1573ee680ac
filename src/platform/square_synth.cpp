#include "platform/square_synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>

namespace fw {

namespace {

// A tone that starts from silence starts at the crest of its wave, so its very first frame
// already sounds (faintly, at the foot of the attack) and the onset lies exactly on startFrame.
constexpr double kStartPhase = 0.25;

// The attack and release follow an S-curve over their linear ramp: no corner in the level where
// the fade begins or ends.
double smoothed(double ramp) {
  return ramp * ramp * (3.0 - 2.0 * ramp);
}

// Every edge of the square is drawn as the step response of a linear-phase low-pass filter, a
// Kaiser-windowed sinc. It passes everything up to 19.76 kHz within a hundred-thousandth, is half
// way down at kHighestHarmonicHz and holds back more than 100 dB from 20.25 kHz on, so neither the
// harmonics above the band nor their aliases come near the 16-bit floor; its ripple is the
// band-limited square's own, about 9 % of a step. Sharp as it is, the step reaches this many frames
// either side of its edge, and the oscillator runs this far ahead of the sound.
constexpr int kLookaheadFrames = 320;
constexpr std::size_t kStepTaps = 2 * kLookaheadFrames;
constexpr double kKaiserBeta = 10.0;
// The step is tabulated at this many fine points per frame, with cubic interpolation between them:
// exact to about 1e-7 of a step, far below the 16-bit floor.
constexpr int kStepPhases = 32;

// The frames ahead of the sound are kept in straight arrays, moved to the front whenever the sound
// has got kSlackFrames into them, so that every edge is drawn in one straight run.
constexpr std::size_t kSlackFrames = 1024;
constexpr std::size_t kAheadFrames = kStepTaps + kSlackFrames;

// std::lround for the samples' range, without a call for every frame: nearest, halves away from 0.
long roundHalfAway(double value) {
  long whole = static_cast<long>(value);  // towards zero; the fraction left is exact
  const double fraction = value - static_cast<double>(whole);
  if (fraction >= 0.5) ++whole;
  if (fraction <= -0.5) --whole;
  return whole;
}

double besselI0(double x) {
  double term = 1;
  double sum = 1;
  for (int k = 1; term > 1e-17 * sum; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// A step's residual added into the frames it reaches: a fixed count of independent lanes, which
// the compiler turns into vector code.
void accumulate(float* __restrict out, const float* __restrict r0, const float* __restrict r1,
                const float* __restrict r2, const float* __restrict r3, float w0, float w1, float w2,
                float w3) {
  for (std::size_t j = 0; j < kStepTaps; ++j) out[j] += w0 * r0[j] + w1 * r1[j] + w2 * r2[j] + w3 * r3[j];
}

}  // namespace

// The residual of the band-limited step: what it adds to a naive step of height 1 at the same
// time. row(p)[j] is that residual j - kLookaheadFrames + p / kStepPhases frames after the edge, for
// p from -1 to kStepPhases + 2, so that cubic interpolation between four rows gives it at any
// fraction of a frame.
class SquareSynth::BandLimitedStep {
 public:
  explicit BandLimitedStep(int sampleRateHz) : rows_((kStepPhases + 4) * kStepTaps) {
    // At other rates the band keeps its place relative to the Nyquist frequency, up to 20 kHz.
    const double cutoff =
        std::min(kHighestHarmonicHz / sampleRateHz, kHighestHarmonicHz / kSampleRateHz) / kStepPhases;
    const int half = kLookaheadFrames * kStepPhases;
    std::vector<double> h(2 * half + 1);
    const double i0Beta = besselI0(kKaiserBeta);
    double total = 0;
    for (int i = -half; i <= half; ++i) {
      const double sinc =
          i == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * i) / (std::numbers::pi * i);
      const double r = static_cast<double>(i) / half;
      const double tap = sinc * besselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / i0Beta;
      h[i + half] = tap;
      total += tap;
    }
    // The step response at the fine points, by the trapezoid rule so that it is symmetric about
    // the edge: 0 long before it, 1 long after.
    std::vector<double> step(h.size());
    double sum = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
      step[i] = (sum + h[i] / 2) / total;
      sum += h[i];
    }
    for (int p = -1; p <= kStepPhases + 2; ++p) {
      for (int j = 0; j < static_cast<int>(kStepTaps); ++j) {
        const long fine = static_cast<long>(j) * kStepPhases + p;
        const double stepped = fine < 0 ? 0.0 : fine >= static_cast<long>(step.size()) ? 1.0 : step[fine];
        const double naive = j >= kLookaheadFrames ? 1.0 : 0.0;
        rows_[(p + 1) * kStepTaps + j] = static_cast<float>(stepped - naive);
      }
    }
  }

  const float* row(int p) const { return rows_.data() + (p + 1) * kStepTaps; }

  // Built once per rate, when the first synthesiser at that rate is made, never while rendering.
  static std::shared_ptr<const BandLimitedStep> forRate(int sampleRateHz) {
    static std::mutex mutex;
    static std::map<int, std::shared_ptr<const BandLimitedStep>> built;
    const std::lock_guard lock(mutex);
    auto& step = built[sampleRateHz];
    if (!step) step = std::make_shared<const BandLimitedStep>(sampleRateHz);
    return step;
  }

 private:
  std::vector<float> rows_;
};

SquareSynth::SquareSynth(int sampleRateHz)
    : sampleRateHz_(sampleRateHz),
      attackStep_(1.0 / std::max(1.0, kAttackSeconds * sampleRateHz)),
      releaseStep_(1.0 / std::max(1.0, kReleaseSeconds * sampleRateHz)),
      step_(BandLimitedStep::forRate(sampleRateHz)),
      steps_(kAheadFrames, 0.0f),
      ripple_(kAheadFrames, 0.0f) {}

void SquareSynth::add(std::span<const ScheduledTone> tones) {
  queue_.insert(queue_.end(), tones.begin(), tones.end());
  followedUntil_ = 0;
}

void SquareSynth::stopAll() {
  queue_.clear();
  oscillatorTone_ = 0;
  followedUntil_ = 0;
}

std::size_t SquareSynth::index(std::int64_t frame) const {
  return static_cast<std::size_t>(frame - firstAheadFrame_);
}

void SquareSynth::followQueue(std::int64_t frame) {
  if (frame < followedUntil_) return;
  while (oscillatorTone_ < queue_.size() && queue_[oscillatorTone_].endFrame <= frame) ++oscillatorTone_;
  if (oscillatorTone_ == queue_.size()) {
    followedUntil_ = std::numeric_limits<std::int64_t>::max();  // until more is added
    return;
  }
  const ScheduledTone& tone = queue_[oscillatorTone_];
  const bool sounding = tone.frequencyHz > 0 && frame >= tone.startFrame && frame < tone.soundEndFrame;
  // A new pitch takes over the running phase, so the wave goes on without a step.
  if (sounding && tone.frequencyHz != frequencyHz_) {
    frequencyHz_ = tone.frequencyHz;
    phaseStep_ = frequencyHz_ / sampleRateHz_;
  }
  // The pitch can change next where this tone starts to sound, or else where it ends.
  followedUntil_ = frame < tone.startFrame ? std::min(tone.startFrame, tone.endFrame) : tone.endFrame;
}

void SquareSynth::advanceOscillator() {
  const std::int64_t frame = oscillatorFrame_;
  followQueue(frame);
  // The edges the phase passes on its way to the next frame, at their exact times.
  double phase = phase_ + phaseStep_;
  if (phase_ < 0.5 && phase >= 0.5) addEdge(frame + 1, (phase - 0.5) / phaseStep_, -2.0);
  if (phase >= 1.0) {
    phase -= 1.0;
    addEdge(frame + 1, phase / phaseStep_, 2.0);
  }
  phase_ = phase;
  oscillatorFrame_ = frame + 1;
}

void SquareSynth::addEdge(std::int64_t frame, double delay, double height) {
  steps_[index(frame)] += static_cast<float>(height);
  // Cubic (Lagrange) interpolation between the four rows around the edge's fraction.
  const double fine = delay * kStepPhases;
  const int p = std::min(static_cast<int>(fine), kStepPhases);
  const double x = fine - p;
  // From kLookaheadFrames before the edge's frame on. Right after a start from silence the first
  // of these frames lie before the sound; they are never heard.
  accumulate(ripple_.data() + index(frame - kLookaheadFrames), step_->row(p - 1), step_->row(p),
             step_->row(p + 1), step_->row(p + 2), static_cast<float>(height * -x * (x - 1) * (x - 2) / 6),
             static_cast<float>(height * (x + 1) * (x - 1) * (x - 2) / 2),
             static_cast<float>(height * -(x + 1) * x * (x - 2) / 2),
             static_cast<float>(height * (x + 1) * x * (x - 1) / 6));
}

double SquareSynth::next(std::int64_t frame) {
  while (!queue_.empty() && queue_.front().endFrame <= frame) {
    queue_.pop_front();
    if (oscillatorTone_ > 0) --oscillatorTone_;
  }
  const ScheduledTone* tone = queue_.empty() ? nullptr : &queue_.front();
  const bool sounding =
      tone != nullptr && tone->frequencyHz > 0 && frame >= tone->startFrame && frame < tone->soundEndFrame;

  if (sounding) {
    if (gain_ <= 0) {
      // From silence the oscillator starts here, at the crest, with nothing drawn yet.
      firstAheadFrame_ = frame - kLookaheadFrames;
      oscillatorFrame_ = frame;
      oscillatorTone_ = 0;
      followedUntil_ = 0;
      phase_ = kStartPhase;
      level_ = 1.0;
    }
    gain_ = std::min(1.0, gain_ + attackStep_);
  } else {
    // The release goes on at the last pitch until it has faded out.
    if (gain_ <= 0) return 0.0;
    gain_ = std::max(0.0, gain_ - releaseStep_);
    if (gain_ <= 0) {
      // Whatever the oscillator has drawn ahead is not heard.
      std::fill(steps_.begin(), steps_.end(), 0.0f);
      std::fill(ripple_.begin(), ripple_.end(), 0.0f);
      return 0.0;
    }
  }

  if (index(frame) >= kSlackFrames) {
    // Move what lies ahead, from this frame on, to the front.
    const auto past = static_cast<std::ptrdiff_t>(index(frame));
    for (std::vector<float>* ahead : {&steps_, &ripple_}) {
      std::copy(ahead->begin() + past, ahead->end(), ahead->begin());
      std::fill(ahead->end() - past, ahead->end(), 0.0f);
    }
    firstAheadFrame_ = frame;
  }
  while (oscillatorFrame_ < frame + kLookaheadFrames) advanceOscillator();

  const std::size_t at = index(frame);
  level_ += steps_[at];
  steps_[at] = 0.0f;
  const double wave = level_ + ripple_[at];
  ripple_[at] = 0.0f;
  return kAmplitude * smoothed(gain_) * wave;
}

std::size_t SquareSynth::quietFrames(std::int64_t frame, std::size_t frames) {
  if (gain_ > 0) return 0;
  // The first frame a queued tone sounds on. next() looks only at the first tone not yet ended, so
  // a tone sounds no sooner than every tone before it has ended.
  std::int64_t from = frame;
  std::int64_t sounds = frame + static_cast<std::int64_t>(frames);
  for (const ScheduledTone& tone : queue_) {
    if (tone.endFrame <= from) continue;
    const std::int64_t start = std::max(tone.startFrame, from);
    if (tone.frequencyHz > 0 && start < tone.soundEndFrame) {
      sounds = std::min(sounds, start);
      break;
    }
    from = tone.endFrame;
    if (from >= sounds) break;
  }
  const auto quiet = static_cast<std::size_t>(sounds - frame);
  if (quiet == 0) return 0;
  const std::int64_t last = frame + static_cast<std::int64_t>(quiet) - 1;
  while (!queue_.empty() && queue_.front().endFrame <= last) {
    queue_.pop_front();
    if (oscillatorTone_ > 0) --oscillatorTone_;
  }
  return quiet;
}

void SquareSynth::render(std::int64_t firstFrame, std::span<float> out) {
  // Silence is written as it is, without a step of the synthesiser per frame: the device keeps
  // asking while nothing plays, and the metronome is silent between its ticks.
  for (std::size_t i = 0; i < out.size();) {
    const std::int64_t frame = firstFrame + static_cast<std::int64_t>(i);
    if (const std::size_t quiet = quietFrames(frame, out.size() - i); quiet > 0) {
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i), quiet, 0.0f);
      i += quiet;
      continue;
    }
    out[i++] = static_cast<float>(next(frame));
  }
}

void SquareSynth::render(std::int64_t firstFrame, std::span<std::int16_t> out) {
  for (std::size_t i = 0; i < out.size();) {
    const std::int64_t frame = firstFrame + static_cast<std::int64_t>(i);
    if (const std::size_t quiet = quietFrames(frame, out.size() - i); quiet > 0) {
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i), quiet, std::int16_t{0});
      i += quiet;
      continue;
    }
    out[i++] = static_cast<std::int16_t>(roundHalfAway(std::clamp(next(frame), -1.0, 1.0) * 32767.0));
  }
}

}  // namespace fw
