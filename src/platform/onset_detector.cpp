#include "platform/onset_detector.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fw {

namespace {

// The spectrum the flux sums: from below the low strings to where a pluck's attack still shows
// over the noise of a microphone.
constexpr double kLowestFluxHz = 60;
constexpr double kHighestFluxHz = 10000;
// The samples are looked through in blocks this long for the attack's envelope (0.7 ms).
constexpr std::size_t kBlockFrames = 32;
// The least jump of the envelope that is an attack, and the floor of a block's energy under it.
constexpr double kAttackJump = 10;    // 10 dB
constexpr double kMostJump = 1000;    // 30 dB
constexpr double kJumpTolerance = 2;  // 3 dB
constexpr double kLeastBlockEnergy = 1e-9;
// The blocks either side of an attack that the envelope is compared over: a period of the low E.
constexpr std::size_t kSideBlocks = 17;
// Where the envelope shows no attack, the pluck is this long before the newest sample of the hop
// whose flux peaked: about where the attack has reached the middle of the window, measured on
// attacks of a few milliseconds.
constexpr double kFluxLeadSeconds = 0.013;
// A pluck's hop may be a little quieter than the one before (a soft attack while the string
// before is let go), but not as much as a string damped falls.
constexpr double kMostFallDb = 1.5;

// How far a bin's noise level moves each hop where the noise floor is on: up, and down (dB). Up by
// 0.1 dB a hop is 17 dB a second. It starts from the first window's.
constexpr float kNoiseRiseDb = 0.1f;
constexpr float kNoiseFallDb = 0.4f;

// trackableSample() is the tracker's; the detector needs the same guard against a broken source.
float boundedSample(float sample) {
  if (std::isnan(sample)) return 0.0f;
  return std::clamp(sample, -4.0f, 4.0f);
}

}  // namespace

OnsetDetector::OnsetDetector(Setup setup) : setup_(setup) {
  const auto n = static_cast<std::size_t>(setup_.windowFrames);
  hann_.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    hann_[i] = static_cast<float>(
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
  turns_.resize(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k)
    turns_[k] = std::polar(
        1.0f, static_cast<float>(-2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n)));
  // The window's real samples go through a complex transform of half its length, two at a time.
  const std::size_t m = n / 2;
  int bits = 0;
  while ((std::size_t{1} << bits) < m) ++bits;
  bitReversed_.resize(m);
  for (std::size_t i = 0; i < m; ++i) {
    std::uint32_t reversed = 0;
    for (int b = 0; b < bits; ++b)
      if (i & (std::size_t{1} << b)) reversed |= std::uint32_t{1} << (bits - 1 - b);
    bitReversed_[i] = reversed;
  }
  spectrum_.resize(m);
  bins_.resize(m + 1);
  const double binHz = static_cast<double>(setup_.sampleRateHz) / static_cast<double>(n);
  lowestBin_ = std::max<std::size_t>(1, static_cast<std::size_t>(kLowestFluxHz / binHz));
  highestBin_ = std::min(n / 2, static_cast<std::size_t>(kHighestFluxHz / binHz));
  pastLogMagnitudes_.assign(static_cast<std::size_t>(std::max(1, setup_.lagHops)),
                            std::vector<float>(highestBin_ + 1));
  reset();
}

void OnsetDetector::reset() {
  samples_.assign(static_cast<std::size_t>(setup_.windowFrames + 2 * setup_.hopFrames), 0.0f);
  filledHop_ = 0;
  framesFed_ = 0;
  for (std::vector<float>& past : pastLogMagnitudes_)
    std::fill(past.begin(), past.end(), static_cast<float>(setup_.floorDb));
  oldestPast_ = 0;
  noiseDb_.assign(setup_.noiseFloorOverDb > 0 ? highestBin_ + 1 : 0, static_cast<float>(setup_.floorDb));
  fluxes_.clear();
  levels_.clear();
  lastLouder_ = false;
  lastFlux_ = 0;
  lastThreshold_ = 0;
  lastLoud_ = false;
  rising_ = false;
  lastOnsetFrame_ = -1000000000;
  hopsSeen_ = 0;
}

void OnsetDetector::feed(std::span<const float> samples, std::vector<double>& onsetSeconds) {
  const auto hop = static_cast<std::size_t>(setup_.hopFrames);
  std::size_t at = 0;
  while (at < samples.size()) {
    const std::size_t take = std::min(hop - filledHop_, samples.size() - at);
    // The newest hop is written at the end of the window, which has moved up by a hop at its start.
    const std::size_t base = samples_.size() - hop;
    for (std::size_t i = 0; i < take; ++i) samples_[base + filledHop_ + i] = boundedSample(samples[at + i]);
    filledHop_ += take;
    at += take;
    framesFed_ += static_cast<std::int64_t>(take);
    if (filledHop_ < hop) break;
    analyseHop(onsetSeconds);
    std::copy(samples_.begin() + static_cast<std::ptrdiff_t>(hop), samples_.end(), samples_.begin());
    filledHop_ = 0;
  }
}

double OnsetDetector::flux() {
  const auto n = static_cast<std::size_t>(setup_.windowFrames);
  const std::size_t start = samples_.size() - n;
  const std::size_t m = n / 2;
  // Even samples as the real parts, odd ones as the imaginary.
  for (std::size_t j = 0; j < m; ++j)
    spectrum_[bitReversed_[j]] = {samples_[start + 2 * j] * hann_[2 * j],
                                  samples_[start + 2 * j + 1] * hann_[2 * j + 1]};
  for (std::size_t half = 1; half < m; half *= 2) {
    const std::size_t stride = n / (2 * half);
    for (std::size_t group = 0; group < m; group += 2 * half)
      for (std::size_t k = 0; k < half; ++k) {
        const std::complex<float> odd = turns_[k * stride] * spectrum_[group + k + half];
        spectrum_[group + k + half] = spectrum_[group + k] - odd;
        spectrum_[group + k] += odd;
      }
  }
  // The spectra of the even and the odd samples taken apart, and joined into the window's.
  for (std::size_t k = lowestBin_; k <= highestBin_; ++k) {
    const std::complex<float> z = spectrum_[k % m], mirrored = std::conj(spectrum_[(m - k) % m]);
    const std::complex<float> even = 0.5f * (z + mirrored),
                              odd = std::complex<float>(0, -0.5f) * (z - mirrored);
    const std::complex<float> turn = k < m ? turns_[k] : std::complex<float>(-1, 0);
    bins_[k] = even + turn * odd;
  }
  // Magnitudes scaled so that a sine of amplitude 1 reads 0 dB, floored, in dB.
  const float scale = 4.0f / static_cast<float>(n);
  const float floorPower = static_cast<float>(std::pow(10.0, setup_.floorDb / 10));
  // Against the spectrum lagHops back, which then gives way to this one.
  std::vector<float>& past = pastLogMagnitudes_[oldestPast_];
  double rise = 0;
  for (std::size_t k = lowestBin_; k <= highestBin_; ++k) {
    const float power = std::norm(bins_[k] * scale);
    float db = 10.0f * std::log10(std::max(power, floorPower));
    if (!noiseDb_.empty()) {
      // The noise level as the quantile that the bin is under a fifth of the time: it comes down a
      // little faster than it goes up, so a note ringing on lifts it slowly.
      float& noise = noiseDb_[k];
      if (hopsSeen_ == 0) noise = db;
      noise += db < noise ? -kNoiseFallDb : kNoiseRiseDb;
      db = std::max(db, noise + static_cast<float>(setup_.noiseFloorOverDb));
    }
    rise += std::max(0.0f, db - past[k]);
    past[k] = db;
  }
  oldestPast_ = (oldestPast_ + 1) % pastLogMagnitudes_.size();
  return rise / static_cast<double>(highestBin_ - lowestBin_ + 1);
}

std::optional<std::int64_t> OnsetDetector::attackFrame() const {
  // Blocks of the samples held, oldest first: the high-frequency energy of each (its first
  // difference), which an attack fills and a ringing string has lost.
  const std::size_t blocks = (samples_.size() - 1) / kBlockFrames;
  const std::size_t first = samples_.size() - blocks * kBlockFrames;
  std::vector<double> energy(blocks);
  for (std::size_t b = 0; b < blocks; ++b) {
    double sum = 0;
    for (std::size_t i = first + b * kBlockFrames; i < first + (b + 1) * kBlockFrames; ++i) {
      const double d = samples_[i] - samples_[i - 1];
      sum += d * d;
    }
    energy[b] = sum;
  }
  // The attack begins at the block where the envelope jumps most: the blocks after it over the
  // blocks before, each side a period of the low E long, so that the dips of a low string's
  // waveform are no jump. Without a jump of kAttackJump this is no burst over what was sounding (a
  // soft pluck over a loud string), and the flux must say where the pluck was.
  std::vector<double> sums(blocks + 1, 0.0);
  for (std::size_t b = 0; b < blocks; ++b) sums[b + 1] = sums[b] + energy[b];
  // Out of silence, a quiet scrape a few milliseconds before the attack (a pick on the string, an
  // electric's sampled notes) jumps as far as the attack itself by this measure: the jump counts up
  // to kMostJump, and of the blocks that jump within kJumpTolerance of the furthest, the last is the
  // attack's start (after it the blocks before hold the attack, and none comes near).
  std::vector<double> jumps(blocks + 1, 0.0);
  double best = 0;
  for (std::size_t b = kSideBlocks; b + kSideBlocks <= blocks; ++b) {
    const double before = sums[b] - sums[b - kSideBlocks], after = sums[b + kSideBlocks] - sums[b];
    jumps[b] = std::min(kMostJump, after / (before + kLeastBlockEnergy));
    best = std::max(best, jumps[b]);
  }
  if (best < kAttackJump) return std::nullopt;
  std::size_t begin = 0;
  for (std::size_t b = kSideBlocks; b + kSideBlocks <= blocks; ++b)
    if (jumps[b] >= best / kJumpTolerance) begin = b;
  const std::int64_t oldestFrame = framesFed_ - static_cast<std::int64_t>(samples_.size());
  return oldestFrame + static_cast<std::int64_t>(first + begin * kBlockFrames);
}

void OnsetDetector::analyseHop(std::vector<double>& onsetSeconds) {
  const double value = flux();
  const auto n = static_cast<std::size_t>(setup_.windowFrames);
  double power = 0;
  for (std::size_t i = samples_.size() - n; i < samples_.size(); ++i) power += samples_[i] * samples_[i];
  const double levelDb = 10 * std::log10(std::max(power / static_cast<double>(n), 1e-12));
  const bool loud = levelDb >= setup_.gateDb;
  // A pluck adds to what sounds; a string damped spreads its partials over the bins between them,
  // which rise too, but the whole falls fast.
  const double levelRise =
      levels_.size() > static_cast<std::size_t>(setup_.lagHops)
          ? levelDb - levels_[levels_.size() - 1 - static_cast<std::size_t>(setup_.lagHops)]
          : levelDb - setup_.floorDb;
  levels_.push_back(levelDb);
  if (levels_.size() > static_cast<std::size_t>(setup_.lagHops) + 1) levels_.erase(levels_.begin());
  // The threshold of this hop, from the median of the hops before it.
  double threshold = setup_.leastFluxDb;
  if (!fluxes_.empty()) {
    sorted_ = fluxes_;
    const auto middle = sorted_.begin() + static_cast<std::ptrdiff_t>(sorted_.size() / 2);
    std::nth_element(sorted_.begin(), middle, sorted_.end());
    threshold += *middle;
  }
  // The hop before was a peak if this one is no higher: it is reported now, a hop late. Its level
  // may have fallen where the string before was let go as the new one came up slowly (an electric's
  // soft attack): then this hop, the attack grown, is louder again; a string damped falls on.
  const bool louder = lastLouder_ || levelRise > -kMostFallDb;
  const double gapFrames = setup_.gapSeconds * setup_.sampleRateHz;
  if (rising_ && value <= lastFlux_ && lastLoud_ && louder && lastFlux_ > lastThreshold_ &&
      static_cast<double>(framesFed_ - lastOnsetFrame_) >= gapFrames) {
    const std::int64_t frame = attackFrame().value_or(framesFed_ - setup_.hopFrames -
                                                      std::llround(kFluxLeadSeconds * setup_.sampleRateHz));
    // Never before the first sample (the window starts out as silence before it), nor at the last onset.
    const std::int64_t at = std::max({frame, std::int64_t{0}, lastOnsetFrame_ + 1});
    lastOnsetFrame_ = framesFed_;
    onsetSeconds.push_back(static_cast<double>(at) / setup_.sampleRateHz);
  }
  rising_ = value > lastFlux_;
  lastFlux_ = value;
  lastThreshold_ = threshold;
  lastLoud_ = loud;
  lastLouder_ = levelRise > -kMostFallDb;
  ++hopsSeen_;
  fluxes_.push_back(value);
  if (fluxes_.size() > static_cast<std::size_t>(setup_.medianHops)) fluxes_.erase(fluxes_.begin());
}

}  // namespace fw
