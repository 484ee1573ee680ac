#include "platform/pitch_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace fw {

namespace {

// Hops of high-frequency energy an onset is measured against.
constexpr std::size_t kOnsetHistoryHops = 4;
// The energy floor of the onset measure, so that a jump out of digital silence needs a real sound.
constexpr double kOnsetEnergyFloor = 1e-6;
// The samples since an onset are taken alone from this many on, when they show a period this clearly.
constexpr std::size_t kShortestWindow = 768;
constexpr double kRecentClarity = 0.8;

// Four floats side by side, for the FFT's butterflies (GCC's and Clang's vector types: plain
// SSE on x86-64, NEON on ARM, or scalar code where there is neither).
using Lanes = float __attribute__((vector_size(4 * sizeof(float))));
constexpr std::size_t kLanes = 4;
Lanes loadLanes(const float* from) {
  Lanes lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}
void storeLanes(float* to, Lanes lanes) {
  std::memcpy(to, &lanes, sizeof lanes);
}

}  // namespace

float trackableSample(float sample) {
  // A NaN says nothing of the sound: silence in its place. Anything beyond the bound (an infinity
  // too) is held at it, still the loudest thing in the window but far from the squares' and the
  // transform's overflow in floats.
  if (std::isnan(sample)) return 0.0f;
  return std::clamp(sample, -kLoudestTrackedSample, kLoudestTrackedSample);
}

double centsBetween(double referenceHz, double frequencyHz) {
  return 1200.0 * std::log2(frequencyHz / referenceHz);
}

PitchTracker::PitchTracker(Setup setup) : setup_(setup) {
  fftSize_ = 4;
  while (fftSize_ < 2 * static_cast<std::size_t>(setup_.windowFrames)) fftSize_ *= 2;
  const std::size_t half = fftSize_ / 2;
  stageTurnsReal_.resize(half);
  stageTurnsImag_.resize(half);
  for (std::size_t h = 1; h < half; h *= 2) {
    for (std::size_t k = 0; k < h; ++k) {
      const double angle = -std::numbers::pi * static_cast<double>(k) / static_cast<double>(h);
      stageTurnsReal_[h - 1 + k] = static_cast<float>(std::cos(angle));
      stageTurnsImag_[h - 1 + k] = static_cast<float>(std::sin(angle));
    }
  }
  splitTurnsReal_.resize(half + 1);
  splitTurnsImag_.resize(half + 1);
  for (std::size_t k = 0; k <= half; ++k) {
    const double angle = -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(fftSize_);
    splitTurnsReal_[k] = static_cast<float>(std::cos(angle));
    splitTurnsImag_[k] = static_cast<float>(std::sin(angle));
  }
  bitReversed_.resize(half);
  int bits = 0;
  while ((std::size_t{1} << bits) < half) ++bits;
  for (std::size_t i = 0; i < half; ++i) {
    std::uint32_t reversed = 0;
    for (int b = 0; b < bits; ++b)
      if ((i >> b) & 1U) reversed |= 1U << (bits - 1 - b);
    bitReversed_[i] = reversed;
  }
  zReal_.resize(half);
  zImag_.resize(half);
  real_.resize(half + 1);
  imag_.resize(half + 1);
  padded_.assign(fftSize_, 0.0f);
  nsdf_.resize(static_cast<std::size_t>(setup_.windowFrames));
  centred_.resize(static_cast<std::size_t>(setup_.windowFrames));
  reset();
}

void PitchTracker::reset() {
  window_.assign(static_cast<std::size_t>(setup_.windowFrames), 0.0f);
  filledHop_ = 0;
  framesFed_ = 0;
  lastSample_ = 0;
  // Silence before the first sample, so a note that starts the signal is an onset too.
  hopEnergies_.assign(kOnsetHistoryHops, 0.0);
  lastOnsetFrame_ = -1000000000;
}

void PitchTracker::halfTransform() {
  const std::size_t n = fftSize_ / 2;
  float* re = zReal_.data();
  float* im = zImag_.data();
  // The first two stages turn by 1 and by -i only: done apart, without their multiplications.
  for (std::size_t start = 0; start < n; start += 4) {
    float* r = re + start;
    float* i = im + start;
    const float r0 = r[0] + r[1], i0 = i[0] + i[1], r1 = r[0] - r[1], i1 = i[0] - i[1];
    const float r2 = r[2] + r[3], i2 = i[2] + i[3], r3 = r[2] - r[3], i3 = i[2] - i[3];
    r[0] = r0 + r2;
    i[0] = i0 + i2;
    r[2] = r0 - r2;
    i[2] = i0 - i2;
    // (r3, i3) turned by -i is (i3, -r3).
    r[1] = r1 + i3;
    i[1] = i1 - r3;
    r[3] = r1 - i3;
    i[3] = i1 + r3;
  }
  // The later stages four turns at a time, in the processor's vector lanes: each lane does what
  // the one-at-a-time loop did, in the same order, so the numbers are the same to the last bit.
  for (std::size_t half = 4; half < n; half *= 2) {
    const float* wr = stageTurnsReal_.data() + half - 1;
    const float* wi = stageTurnsImag_.data() + half - 1;
    for (std::size_t start = 0; start < n; start += 2 * half) {
      float* aR = re + start;
      float* aI = im + start;
      float* bR = aR + half;
      float* bI = aI + half;
      for (std::size_t k = 0; k < half; k += kLanes) {
        const Lanes turnR = loadLanes(wr + k), turnI = loadLanes(wi + k);
        const Lanes oddR0 = loadLanes(bR + k), oddI0 = loadLanes(bI + k);
        const Lanes evenR = loadLanes(aR + k), evenI = loadLanes(aI + k);
        const Lanes oddR = oddR0 * turnR - oddI0 * turnI;
        const Lanes oddI = oddR0 * turnI + oddI0 * turnR;
        storeLanes(bR + k, evenR - oddR);
        storeLanes(bI + k, evenI - oddI);
        storeLanes(aR + k, evenR + oddR);
        storeLanes(aI + k, evenI + oddI);
      }
    }
  }
}

void PitchTracker::realSpectrum(const std::vector<float>& signal, std::size_t bins) {
  // The even samples as the real parts, the odd ones as the imaginary parts, each put straight
  // into its bit-reversed place; the two halves' spectra are taken apart afterwards.
  const std::size_t n = fftSize_ / 2;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = bitReversed_[i];
    zReal_[j] = signal[2 * i];
    zImag_[j] = signal[2 * i + 1];
  }
  halfTransform();
  for (std::size_t k = 0; k <= bins; ++k) {
    const std::size_t a = k == n ? 0 : k;
    const std::size_t b = k == 0 ? 0 : n - k;
    const float evenR = 0.5f * (zReal_[a] + zReal_[b]);
    const float evenI = 0.5f * (zImag_[a] - zImag_[b]);
    const float oddR = 0.5f * (zImag_[a] + zImag_[b]);
    const float oddI = -0.5f * (zReal_[a] - zReal_[b]);
    const float wr = splitTurnsReal_[k];
    const float wi = splitTurnsImag_[k];
    real_[k] = evenR + oddR * wr - oddI * wi;
    imag_[k] = evenI + oddR * wi + oddI * wr;
  }
}

void PitchTracker::feed(std::span<const float> samples, std::vector<PitchReading>& readings) {
  const auto hop = static_cast<std::size_t>(setup_.hopFrames);
  std::size_t at = 0;
  while (at < samples.size()) {
    const std::size_t take = std::min(hop - filledHop_, samples.size() - at);
    // The window slides by what comes in; the newest samples at its end.
    std::move(window_.begin() + static_cast<std::ptrdiff_t>(take), window_.end(), window_.begin());
    std::transform(samples.begin() + static_cast<std::ptrdiff_t>(at),
                   samples.begin() + static_cast<std::ptrdiff_t>(at + take),
                   window_.end() - static_cast<std::ptrdiff_t>(take), trackableSample);
    at += take;
    filledHop_ += take;
    framesFed_ += static_cast<std::int64_t>(take);
    if (filledHop_ < hop) break;
    filledHop_ = 0;
    const bool onset = onsetInHop(std::span<const float>(window_).last(hop));
    PitchReading reading = analyse();
    reading.onset = onset;
    readings.push_back(reading);
  }
}

bool PitchTracker::onsetInHop(std::span<const float> hop) {
  double energy = 0;
  float previous = lastSample_;
  for (const float sample : hop) {
    const double difference = sample - previous;
    energy += difference * difference;
    previous = sample;
  }
  lastSample_ = previous;
  energy /= static_cast<double>(hop.size());
  double before = 0;
  for (const double each : hopEnergies_) before += each;
  before /= static_cast<double>(hopEnergies_.size());
  const double gapFrames = setup_.onsetGapSeconds * setup_.sampleRateHz;
  const bool onset = energy > setup_.onsetRatio * std::max(before, kOnsetEnergyFloor) &&
                     static_cast<double>(framesFed_ - lastOnsetFrame_) >= gapFrames;
  if (onset) lastOnsetFrame_ = framesFed_;
  hopEnergies_.erase(hopEnergies_.begin());
  hopEnergies_.push_back(energy);
  return onset;
}

PitchReading PitchTracker::analyse() {
  // Soon after an onset most of the window still holds the note before: the samples since the
  // onset alone settle sooner, where they hold periods enough to tell the pitch (up to half their
  // length) and show it clearly. Otherwise, and for low notes, the whole window.
  const auto sinceOnset =
      static_cast<std::size_t>(std::max<std::int64_t>(0, framesFed_ - lastOnsetFrame_ + setup_.hopFrames));
  if (sinceOnset >= kShortestWindow && sinceOnset < window_.size()) {
    const PitchReading recent = analyse(sinceOnset);
    if (recent.frequencyHz > 0 && recent.clarity >= kRecentClarity &&
        recent.frequencyHz * static_cast<double>(sinceOnset) >= 2.0 * setup_.sampleRateHz)
      return recent;
  }
  return analyse(window_.size());
}

PitchReading PitchTracker::analyse(std::size_t length) {
  PitchReading reading;
  reading.seconds = static_cast<double>(framesFed_) / setup_.sampleRateHz;
  const std::size_t w = length;
  // Without its mean: an offset (a sound card's, a line input's) would keep the correlation above
  // zero everywhere and hide the period's peaks.
  const float* raw = window_.data() + (window_.size() - length);
  // Both sums four ways at once, so that each addition need not wait for the one before; a tail
  // past a multiple of four goes into the first.
  const std::size_t whole = w - w % 4;
  double sums[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < whole; i += 4) {
    for (std::size_t l = 0; l < 4; ++l) sums[l] += raw[i + l];
  }
  for (std::size_t i = whole; i < w; ++i) sums[0] += raw[i];
  const auto mean = static_cast<float>((sums[0] + sums[1] + sums[2] + sums[3]) / static_cast<double>(w));
  float* samples = centred_.data();
  double powers[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < w; ++i) {
    samples[i] = raw[i] - mean;
    powers[i % 4] += static_cast<double>(samples[i]) * samples[i];
  }
  const double power = powers[0] + powers[1] + powers[2] + powers[3];
  const double meanPower = power / static_cast<double>(w);
  reading.levelDb = meanPower > 0 ? std::max(-120.0, 10.0 * std::log10(meanPower)) : -120.0;
  if (reading.levelDb < setup_.gateDb) return reading;

  // The autocorrelation r(tau) = sum x[j] x[j + tau], through the power spectrum: real and even,
  // so its transform back is a real one too.
  std::copy(samples, samples + w, padded_.begin());
  std::fill(padded_.begin() + static_cast<std::ptrdiff_t>(w), padded_.end(), 0.0f);
  const std::size_t bins = fftSize_ / 2;
  realSpectrum(padded_, bins);
  for (std::size_t k = 0; k <= bins; ++k) padded_[k] = real_[k] * real_[k] + imag_[k] * imag_[k];
  for (std::size_t k = 1; k < bins; ++k) padded_[fftSize_ - k] = padded_[k];
  const double rate = setup_.sampleRateHz;
  const auto shortestLag = static_cast<std::size_t>(std::floor(rate / setup_.highestHz));
  const auto longestLag = std::min(w / 2, static_cast<std::size_t>(std::ceil(rate / setup_.lowestHz)));
  // Back again only as far as the longest lag looked at, and the one after it that the peaks'
  // search reads: the rest of the autocorrelation is never used.
  realSpectrum(padded_, longestLag + 1);
  const float scale = 1.0f / static_cast<float>(fftSize_);

  // m(tau) = sum over the overlap of x[j]^2 + x[j + tau]^2, one step at a time.
  double m = 2 * power;
  nsdf_[0] = 1.0f;
  for (std::size_t tau = 1; tau <= longestLag + 1; ++tau) {
    const double leaving = samples[tau - 1];
    const double leavingEnd = samples[w - tau];
    m -= leaving * leaving + leavingEnd * leavingEnd;
    const double r = real_[tau] * scale;
    nsdf_[tau] = m > 1e-12 ? static_cast<float>(2 * r / m) : 0.0f;
  }

  // The key maxima: the highest point of each stretch above zero, after the first descent through it.
  struct Peak {
    std::size_t lag;
    float value;
  };
  // One pass, every lag looked at once and in turn: nothing the curve holds, not even a NaN (neither
  // above zero nor not), can keep the search on one lag. A stretch may run on into the lag after
  // the longest, but only one that starts by the longest counts.
  std::vector<Peak> peaks;
  float highest = 0;
  const auto keep = [&](const Peak& best) {
    if (best.lag >= std::max<std::size_t>(shortestLag, 1) && best.lag <= longestLag) {
      peaks.push_back(best);
      highest = std::max(highest, best.value);
    }
  };
  bool descended = false;  // past the peak at lag 0
  bool inStretch = false;
  Peak best{0, 0.0f};
  for (std::size_t tau = 1; tau <= longestLag + 1; ++tau) {
    const float value = nsdf_[tau];
    const bool above = value > 0;
    if (!descended) {
      descended = !above;
    } else if (above) {
      if (!inStretch) best = {0, 0.0f};
      inStretch = true;
      if (value > best.value) best = {tau, value};
    } else if (inStretch) {
      inStretch = false;
      keep(best);
    }
  }
  if (inStretch) keep(best);
  if (peaks.empty() || highest <= 0) return reading;
  const Peak* chosen = nullptr;
  for (const Peak& peak : peaks) {
    if (peak.value >= setup_.peakFraction * highest) {
      chosen = &peak;
      break;
    }
  }
  // A parabola through the peak and its neighbours gives the lag between samples.
  const double left = nsdf_[chosen->lag - 1];
  const double centre = nsdf_[chosen->lag];
  const double right = nsdf_[chosen->lag + 1];
  const double curve = left - 2 * centre + right;
  double lag = static_cast<double>(chosen->lag);
  double value = centre;
  if (curve < 0) {
    const double shift = 0.5 * (left - right) / curve;
    lag += shift;
    value = centre - 0.25 * (left - right) * shift;
  }
  reading.clarity = std::clamp(value, 0.0, 1.0);
  if (reading.clarity >= setup_.leastClarity) reading.frequencyHz = rate / lag;
  return reading;
}

}  // namespace fw
