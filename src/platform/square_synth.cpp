#include "platform/square_synth.h"

#include <algorithm>
#include <cmath>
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

}  // namespace

SquareSynth::SquareSynth(int sampleRateHz)
    : sampleRateHz_(sampleRateHz),
      attackStep_(1.0 / std::max(1.0, kAttackSeconds * sampleRateHz)),
      releaseStep_(1.0 / std::max(1.0, kReleaseSeconds * sampleRateHz)) {
  // Fourier series of the square, (4 / pi) * sum of sin(k x) / k over odd k, summed up harmonic by
  // harmonic so that every table is the one before it plus one harmonic.
  std::vector<double> sine(kTableSize);
  for (int i = 0; i < kTableSize; ++i) sine[i] = std::sin(2.0 * std::numbers::pi * i / kTableSize);
  std::vector<double> sum(kTableSize + 1, 0.0);
  waveTables_.reserve(kMaxOddHarmonics);
  for (int n = 1; n <= kMaxOddHarmonics; ++n) {
    const int harmonic = 2 * n - 1;
    const double weight = 4.0 / (std::numbers::pi * harmonic);
    for (int i = 0; i < kTableSize; ++i) {
      const long long angle = static_cast<long long>(harmonic) * i % kTableSize;
      sum[i] += weight * sine[static_cast<std::size_t>(angle)];
    }
    sum[kTableSize] = sum[0];
    waveTables_.emplace_back(sum.begin(), sum.end());
  }
}

void SquareSynth::add(std::span<const ScheduledTone> tones) {
  queue_.insert(queue_.end(), tones.begin(), tones.end());
}

void SquareSynth::stopAll() {
  queue_.clear();
}

std::size_t SquareSynth::tableFor(double frequencyHz) const {
  const double highestHz = std::min(kHighestHarmonicHz, 0.45 * sampleRateHz_);
  // Odd harmonics k * f at or below the limit: k = 1, 3, ..., 2n - 1.
  const double oddHarmonics = std::floor((highestHz / frequencyHz + 1.0) / 2.0);
  const int n = static_cast<int>(std::clamp(oddHarmonics, 1.0, static_cast<double>(kMaxOddHarmonics)));
  return static_cast<std::size_t>(n - 1);
}

double SquareSynth::next(std::int64_t frame) {
  while (!queue_.empty() && queue_.front().endFrame <= frame) queue_.pop_front();
  const ScheduledTone* tone = queue_.empty() ? nullptr : &queue_.front();
  const bool sounding =
      tone != nullptr && tone->frequencyHz > 0 && frame >= tone->startFrame && frame < tone->soundEndFrame;

  if (sounding) {
    if (gain_ <= 0) phase_ = kStartPhase;
    // A new pitch takes over the running phase, so the wave goes on without a step.
    if (frequencyHz_ != tone->frequencyHz) {
      frequencyHz_ = tone->frequencyHz;
      phaseStep_ = frequencyHz_ / sampleRateHz_;
      table_ = tableFor(frequencyHz_);
    }
    gain_ = std::min(1.0, gain_ + attackStep_);
  } else {
    // The release goes on at the last pitch until it has faded out.
    if (gain_ <= 0) return 0.0;
    gain_ = std::max(0.0, gain_ - releaseStep_);
    if (gain_ <= 0) return 0.0;
  }

  const std::vector<float>& table = waveTables_[table_];
  const double position = phase_ * kTableSize;
  const auto index = static_cast<std::size_t>(position);
  const double fraction = position - static_cast<double>(index);
  const double wave = table[index] + fraction * (table[index + 1] - table[index]);

  phase_ += phaseStep_;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return kAmplitude * smoothed(gain_) * wave;
}

void SquareSynth::render(std::int64_t firstFrame, std::span<float> out) {
  if (silent()) {
    // Most of the time: the device keeps asking while nothing plays.
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<float>(next(firstFrame + static_cast<std::int64_t>(i)));
  }
}

void SquareSynth::render(std::int64_t firstFrame, std::span<std::int16_t> out) {
  if (silent()) {
    std::fill(out.begin(), out.end(), std::int16_t{0});
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double sample = std::clamp(next(firstFrame + static_cast<std::int64_t>(i)), -1.0, 1.0);
    out[i] = static_cast<std::int16_t>(std::lround(sample * 32767.0));
  }
}

}  // namespace fw
