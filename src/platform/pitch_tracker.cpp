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
// A later peak at two or three times the chosen one's lag takes its place when it is higher by this
// much, or by this share of what the window holds that is not periodic (noise lowers both peaks
// alike and makes them differ by chance).
constexpr double kLongerPeriodMargin = 0.02;
constexpr double kLongerPeriodNoiseShare = 0.5;
// A longer period the caller listens for (within kExpectedCents of it) needs to stand only this
// much higher than the shorter one, or this share of what is not periodic.
constexpr double kExpectedCents = 150;
constexpr double kExpectedMargin = 0.002;
constexpr double kExpectedNoiseShare = 0.1;
// The low-pass corner over the pitch, and where it stands with no pitch for a while.
constexpr double kLowPassOverPitch = 2.0;
constexpr int kUnvoicedHopsToOpen = 20;
constexpr double kLowClarity = 0.9;
// The frames the low-pass takes to forget a change of corner, or a sample beyond full scale.
constexpr std::size_t kLowPassSettleFrames = 1024;
// The hum's means learn from a hop only once it and the hops after it, this many in all, were
// heard without a pitch or an onset: a note's first samples never teach them, or what they left
// there would sound on beside the note as a faint tone, cents off on a clean note.
constexpr std::size_t kQuietHopsToTeach = 4;
// After an onset (a pluck, a click) the quiet must last this many hops more: a sound that has
// just begun can look like no pitch at all for a while.
constexpr int kQuietHopsAfterOnset = 46;
// A hop is heard as hum alone when it has no pitch and hardly a period (a note's tail, or one
// that a click put out, still has one), or its pitch lies within kHumCents of one of the mains'
// first kHumHarmonics harmonics.
constexpr double kHumClarity = 0.5;
constexpr double kHumCents = 15;
constexpr int kHumHarmonics = 4;
// The loudest sample that teaches the hum's means: anything beyond full scale is a clip or a fault.
constexpr float kLoudestHumSample = 1.0f;

// A note may ring on this long after the pluck that followed it (a sampled steel string's release
// lasts over a second), the newest kMostRinging of them; its pitch is what was read most over the
// kRingingReadSeconds before that pluck, from the last kVoicedHops pitches read.
constexpr double kRingingSeconds = 1.5;
constexpr std::size_t kMostRinging = 4;
constexpr double kRingingReadSeconds = 0.25;
constexpr std::size_t kVoicedHops = 64;
// A pitch within this of a ringing note, or of a low harmonic of one, is that note.
constexpr double kRingingCents = 50;
constexpr int kRingingHarmonics = 4;
// The window read as it is at least this clearly, at a pitch no ringing note explains, is the new
// note: no comb is needed.
constexpr double kClearClarity = 0.95;
// What the combs leave of a note they took out is 30 dB or more under it; a new note, 15 dB at most.
constexpr double kLeastCombedShare = 0.01;
// Once the window alone reads the new note clearly for this many hops after a pluck, the combs rest;
// before that they read every kCombEveryHops hops, which is often enough to hold a note.
constexpr int kClearHopsToRest = 3;
constexpr int kCombEveryHops = 2;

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
  for (auto [hum, mainsHz] : {std::pair{&hum50_, 50.0}, std::pair{&hum60_, 60.0}}) {
    const double period = std::max(1.0, std::round(setup_.sampleRateHz / mainsHz));
    hum->mean.resize(static_cast<std::size_t>(period));
    hum->rate = std::min(1.0, period / (setup_.sampleRateHz * setup_.humSeconds));
  }
  reset();
}

void PitchTracker::setLowPass(double cornerHz) {
  cornerHz = std::clamp(cornerHz, setup_.lowestHz, 0.45 * setup_.sampleRateHz);
  if (lowPassHz_ > 0 && std::abs(cornerHz / lowPassHz_ - 1) < 0.1) return;
  lowPassHz_ = cornerHz;
  lowPassSetFrame_ = framesFed_;
  // The two sections' Q of a fourth-order Butterworth response.
  const double qs[2] = {0.54119610, 1.30656296};
  const double w0 = 2 * std::numbers::pi * cornerHz / setup_.sampleRateHz;
  const double cosine = std::cos(w0);
  for (int i = 0; i < 2; ++i) {
    const double alpha = std::sin(w0) / (2 * qs[i]);
    const double a0 = 1 + alpha;
    Section& section = lowPass_[i];
    section.b0 = (1 - cosine) / 2 / a0;
    section.b1 = (1 - cosine) / a0;
    section.b2 = section.b0;
    section.a1 = -2 * cosine / a0;
    section.a2 = (1 - alpha) / a0;
  }
}

void PitchTracker::takeSample(float sample, float& clean, float& low) {
  double value = sample;
  for (HumMean* hum : {&hum50_, &hum60_}) {
    value -= hum->mean[hum->at];
    if (++hum->at == hum->mean.size()) hum->at = 0;
  }
  clean = static_cast<float>(value);
  for (Section& section : lowPass_) {
    const double out = section.b0 * value + section.z1;
    section.z1 = section.b1 * value - section.a1 * out + section.z2;
    section.z2 = section.b2 * value - section.a2 * out;
    value = out;
  }
  low = static_cast<float>(value);
}

void PitchTracker::reset() {
  window_.assign(static_cast<std::size_t>(setup_.windowFrames), 0.0f);
  lowWindow_.assign(static_cast<std::size_t>(setup_.windowFrames), 0.0f);
  for (HumMean* hum : {&hum50_, &hum60_}) {
    std::fill(hum->mean.begin(), hum->mean.end(), 0.0);
    hum->at = 0;
  }
  for (Section& section : lowPass_) section.z1 = section.z2 = 0;
  lowPassHz_ = 0;
  framesFed_ = 0;
  setLowPass(kLowPassOverPitch * setup_.highestHz);
  unvoicedHops_ = 0;
  rawHops_.assign(kQuietHopsToTeach * static_cast<std::size_t>(setup_.hopFrames), 0.0f);
  quietHops_ = 0;
  heardHops_ = 0;
  floorDb_ = -120;
  filledHop_ = 0;
  framesFed_ = 0;
  lastSample_ = 0;
  // Silence before the first sample, so a note that starts the signal is an onset too.
  hopEnergies_.assign(kOnsetHistoryHops, 0.0);
  lastOnsetFrame_ = -1000000000;
  pendingPluckFrame_ = -1;
  pluckFrame_ = -1000000000;
  ringing_.clear();
  voiced_.clear();
  clearHops_ = 0;
  combsRest_ = false;
  combHops_ = 0;
  underRinging_ = PitchReading{};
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
    // The windows slide by what comes in; the newest samples at their end.
    const auto taken = static_cast<std::ptrdiff_t>(take);
    std::move(window_.begin() + taken, window_.end(), window_.begin());
    std::move(lowWindow_.begin() + taken, lowWindow_.end(), lowWindow_.begin());
    const std::size_t to = window_.size() - take;
    bool disturbed = false;
    for (std::size_t i = 0; i < take; ++i) {
      const float sample = trackableSample(samples[at + i]);
      disturbed = disturbed || std::abs(sample) > kLoudestHumSample;
      rawHops_[heardHops_ % kQuietHopsToTeach * hop + filledHop_ + i] = sample;
      takeSample(sample, window_[to + i], lowWindow_[to + i]);
    }
    at += take;
    filledHop_ += take;
    framesFed_ += static_cast<std::int64_t>(take);
    if (disturbed) lowPassSetFrame_ = framesFed_;
    if (filledHop_ < hop) break;
    filledHop_ = 0;
    const bool onset = onsetInHop(std::span<const float>(window_).last(hop));
    reachPluck();
    PitchReading reading = analyse();
    reading.onset = onset;
    // The oldest hop kept teaches the hum once every hop since has been quiet.
    if (onset)
      quietHops_ = -kQuietHopsAfterOnset;
    else
      quietHops_ = heardOnlyHum(reading) ? quietHops_ + 1 : std::min(quietHops_, 0);
    // The mains themselves are no note (none lies within a third of a semitone of 50 or 60 Hz):
    // what the hum's means have not yet taken out reads as nothing, while they learn it.
    for (const double mainsHz : {50.0, 60.0})
      if (reading.frequencyHz > 0 && std::abs(centsBetween(mainsHz, reading.frequencyHz)) < kHumCents)
        reading.frequencyHz = 0;
    if (reading.frequencyHz > 0) {
      if (voiced_.size() == kVoicedHops) voiced_.erase(voiced_.begin());
      voiced_.push_back({framesFed_, reading.frequencyHz});
    }
    readings.push_back(reading);
    ++heardHops_;
    if (quietHops_ >= static_cast<int>(kQuietHopsToTeach)) {
      const std::size_t oldest = heardHops_ % kQuietHopsToTeach;
      teachHum(std::span<const float>(rawHops_).subspan(oldest * hop, hop),
               framesFed_ - static_cast<std::int64_t>(kQuietHopsToTeach * hop));
    }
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
  // The noise floor: the whole window's level where that is the quietest lately, rising slowly
  // through a held note so that it never takes the note for noise while it lasts.
  double power = 0;
  for (const float sample : window_) power += static_cast<double>(sample) * sample;
  power /= static_cast<double>(window_.size());
  const double levelDb = power > 0 ? std::max(-120.0, 10.0 * std::log10(power)) : -120.0;
  floorDb_ =
      std::min(levelDb, floorDb_ + setup_.floorRiseDbPerSecond * setup_.hopFrames / setup_.sampleRateHz);
  const double gateDb = std::max(setup_.gateDb, floorDb_ + setup_.gateOverFloorDb);

  ringingNow_ =
      !ringing_.empty() && !combsRest_ &&
      static_cast<double>(framesFed_ - ringing_.back().sinceFrame) <= kRingingSeconds * setup_.sampleRateHz;
  PitchReading reading;
  bool taken = false;
  const auto sinceOnset =
      static_cast<std::size_t>(std::max<std::int64_t>(0, framesFed_ - lastOnsetFrame_ + setup_.hopFrames));
  if (sinceOnset >= kShortestWindow && sinceOnset < window_.size()) {
    const PitchReading recent =
        analyse(window_.data() + (window_.size() - sinceOnset), sinceOnset, gateDb, false);
    if (recent.frequencyHz > 0 && recent.clarity >= kRecentClarity &&
        recent.frequencyHz * static_cast<double>(sinceOnset) >= 2.0 * setup_.sampleRateHz) {
      reading = recent;
      taken = true;
    }
  }
  if (!taken) reading = analyse(window_.data(), window_.size(), gateDb, false);
  // While notes plucked before may ring on, a pitch read clearly that is none of theirs (nor a
  // period one shares with another note, nor a longer period taken for odd partials that one may
  // have lent) is the new note; otherwise the window with them taken out says what it is, if
  // anything. A harmonic of a ringing note read from the window as it is is a note of its own: the
  // ringing note alone reads at its own pitch.
  const bool clearlyNew = reading.frequencyHz > 0 && reading.clarity >= kClearClarity && !longerTaken_ &&
                          !ringingHarmonic(ringing_, reading.frequencyHz, 1, 1) &&
                          !ringingSubharmonic(ringing_, reading.frequencyHz);
  clearHops_ = clearlyNew ? clearHops_ + 1 : 0;
  if (clearHops_ >= kClearHopsToRest) combsRest_ = true;
  if (ringingNow_ && !combsRest_ && !clearlyNew && reading.levelDb >= gateDb) {
    // The last two notes taken out, which ring loudest; or every one that may ring; or, where those
    // leave nothing clear (the new note is one of them, plucked again), the last alone. Each comb
    // takes out a note but doubles what lies between its harmonics, what is left of the others too:
    // more combs than the notes still sounding leave the new note less clear, not more. Every
    // other hop: in between, the last hop's reading through the combs stands.
    PitchReading under = underRinging_;
    if (combHops_++ % kCombEveryHops == 0) {
      const std::span<const Ringing> all(ringing_);
      under = analyseUnderRinging(all.last(std::min<std::size_t>(2, all.size())));
      if (under.frequencyHz <= 0 && all.size() > 2) under = analyseUnderRinging(all);
      if (under.frequencyHz <= 0 && all.size() > 1) under = analyseUnderRinging(all.last(1));
      underRinging_ = under;
    }
    if (under.frequencyHz > 0) {
      reading.frequencyHz = under.frequencyHz;
      reading.clarity = under.clarity;
    }
  }
  // The low-pass follows the pitch, and opens again once none has been heard for a while.
  if (reading.frequencyHz > 0) {
    unvoicedHops_ = 0;
    setLowPass(kLowPassOverPitch * reading.frequencyHz);
  } else if (++unvoicedHops_ >= kUnvoicedHopsToOpen) {
    setLowPass(kLowPassOverPitch * setup_.highestHz);
  }
  return reading;
}

void PitchTracker::pluck(double seconds) {
  pendingPluckFrame_ = std::max<std::int64_t>(0, std::llround(seconds * setup_.sampleRateHz));
}

void PitchTracker::reachPluck() {
  if (pendingPluckFrame_ < 0 || framesFed_ < pendingPluckFrame_) return;
  pluckFrame_ = pendingPluckFrame_;
  pendingPluckFrame_ = -1;
  clearHops_ = 0;
  combsRest_ = false;
  combHops_ = 0;
  underRinging_ = PitchReading{};
  // The note that sounded until the pluck rings on from it; those before it that still ring stay.
  const auto longest = std::llround(kRingingSeconds * setup_.sampleRateHz);
  std::erase_if(ringing_, [&](const Ringing& each) { return pluckFrame_ - each.sinceFrame > longest; });
  // The note read most often over the last moments before the pluck: a reading or two of something
  // else (the attack of the pluck before, two strings meeting) is not what rang.
  const auto earliest = pluckFrame_ - std::llround(kRingingReadSeconds * setup_.sampleRateHz);
  double hz = 0;
  int most = 0;
  for (const Voiced& each : voiced_) {
    if (each.frame < earliest || each.frame > pluckFrame_) continue;
    int count = 0;
    double latest = 0;
    for (const Voiced& other : voiced_)
      if (other.frame >= earliest && other.frame <= pluckFrame_ &&
          std::abs(centsBetween(each.hz, other.hz)) <= kRingingCents) {
        ++count;
        latest = other.hz;
      }
    if (count >= most) {
      most = count;
      hz = latest;
    }
  }
  if (hz <= 0) return;
  std::erase_if(ringing_,
                [&](const Ringing& other) { return std::abs(centsBetween(other.hz, hz)) <= kRingingCents; });
  if (ringing_.size() == kMostRinging) ringing_.erase(ringing_.begin());
  ringing_.push_back({hz, pluckFrame_});
}

PitchReading PitchTracker::analyseUnderRinging(std::span<const Ringing> ringing) {
  PitchReading none;
  none.seconds = static_cast<double>(framesFed_) / setup_.sampleRateHz;
  const std::size_t size = window_.size();
  combed_.assign(window_.begin(), window_.end());
  std::size_t validFrom = 0;  // the first sample every comb so far has had the taps of
  for (const Ringing& each : ringing) {
    // x[n] - x[n - P] over a ringing note's period P is nought for it and for each of its
    // harmonics; the delay between samples through a four-point Lagrange interpolation, which holds
    // the partials that matter within a small fraction of their level.
    const double period = setup_.sampleRateHz / each.hz;
    const auto whole = static_cast<std::size_t>(std::floor(period));
    const auto f = static_cast<float>(period - static_cast<double>(whole));
    const float taps[4] = {-f * (f - 1) * (f - 2) / 6, (f + 1) * (f - 1) * (f - 2) / 2,
                           -(f + 1) * f * (f - 2) / 2, (f + 1) * f * (f - 1) / 6};
    validFrom += whole + 2;
    if (validFrom >= size) return none;
    float* x = combed_.data();
    // Newest first, so that each sample is combed from samples not yet combed in this pass.
    for (std::size_t i = size; i-- > validFrom;) {
      const std::size_t d = i - whole;  // taps at d + 1, d, d - 1, d - 2
      x[i] -= taps[0] * x[d + 1] + taps[1] * x[d] + taps[2] * x[d - 1] + taps[3] * x[d - 2];
    }
  }
  // Only what came since the pluck, where the new note sounds.
  const auto since = static_cast<std::size_t>(std::max<std::int64_t>(0, framesFed_ - pluckFrame_));
  const std::size_t length = std::min(size - validFrom, since);
  if (length < kShortestWindow) return none;
  // What the combs leave must be a note of its own, not what is left of the notes they took out (a
  // string plucked again, or a pluck that brought no new note): each comb doubles, on the whole, the
  // power of a note it does not take out.
  double plainPower = 0, combedPower = 0;
  for (std::size_t i = size - length; i < size; ++i) {
    plainPower += static_cast<double>(window_[i]) * window_[i];
    combedPower += static_cast<double>(combed_[i]) * combed_[i];
  }
  if (combedPower < kLeastCombedShare * std::ldexp(plainPower, static_cast<int>(ringing.size()))) return none;
  // Ungated: the window as it is has passed the gate, and the combs take out most of what it holds.
  const PitchReading under = analyse(combed_.data() + (size - length), length, -120.0, true);
  if (under.frequencyHz <= 0 || under.clarity < kRecentClarity ||
      under.frequencyHz * static_cast<double>(length) < 2.0 * setup_.sampleRateHz)
    return none;
  // Nor a harmonic of a note ringing on that no comb took out, nor a period that one shares with
  // the new note (an old root under its fifth). That note itself is what it is: the hold decides
  // what it counts for.
  const double hz = under.frequencyHz;
  return ringingHarmonic(ringing, hz, 1) || ringingHarmonic(ringing_, hz, 2, 2) ||
                 ringingSubharmonic(ringing_, hz)
             ? none
             : under;
}

bool PitchTracker::ringingHarmonic(std::span<const Ringing> ringing, double hz, int lowest, int highest) {
  for (const Ringing& each : ringing)
    for (int k = lowest; k <= highest; ++k)
      if (std::abs(centsBetween(k * each.hz, hz)) <= kRingingCents) return true;
  return false;
}

bool PitchTracker::ringingSubharmonic(std::span<const Ringing> ringing, double hz) {
  for (const Ringing& each : ringing)
    for (int k = 2; k <= kRingingHarmonics; ++k)
      if (std::abs(centsBetween(each.hz, k * hz)) <= kRingingCents) return true;
  return false;
}

bool PitchTracker::heardOnlyHum(const PitchReading& reading) const {
  if (reading.frequencyHz == 0) return reading.clarity < kHumClarity;
  // A steady pitch right on a low harmonic of the mains is the hum itself: no note of the scale
  // lies within a third of a semitone of one.
  for (const double mainsHz : {50.0, 60.0})
    for (int k = 1; k <= kHumHarmonics; ++k)
      if (std::abs(centsBetween(k * mainsHz, reading.frequencyHz)) < kHumCents) return true;
  return false;
}

void PitchTracker::teachHum(std::span<const float> hop, std::int64_t firstFrame) {
  std::size_t at50 = static_cast<std::size_t>(firstFrame % static_cast<std::int64_t>(hum50_.mean.size()));
  std::size_t at60 = static_cast<std::size_t>(firstFrame % static_cast<std::int64_t>(hum60_.mean.size()));
  for (const float sample : hop) {
    // Both learn from what neither takes out, so that neither keeps a share of the other's hum.
    if (std::abs(sample) <= kLoudestHumSample) {
      double& mean50 = hum50_.mean[at50];
      double& mean60 = hum60_.mean[at60];
      const double left = sample - mean50 - mean60;
      mean50 += 0.5 * hum50_.rate * left;
      mean60 += 0.5 * hum60_.rate * left;
    }
    if (++at50 == hum50_.mean.size()) at50 = 0;
    if (++at60 == hum60_.mean.size()) at60 = 0;
  }
}

double PitchTracker::lowDifference(std::size_t length, std::size_t lag) const {
  const float* samples = lowWindow_.data() + (lowWindow_.size() - length);
  double r = 0, m = 0;
  for (std::size_t j = 0; j + lag < length; ++j) {
    const double a = samples[j], b = samples[j + lag];
    r += a * b;
    m += a * a + b * b;
  }
  return m > 1e-12 ? 2 * r / m : 0.0;
}

PitchReading PitchTracker::analyse(const float* raw, std::size_t length, double gateDb, bool combed) {
  longerTaken_ = false;
  PitchReading reading;
  reading.seconds = static_cast<double>(framesFed_) / setup_.sampleRateHz;
  const std::size_t w = length;
  // Without its mean: an offset (a sound card's, a line input's) would keep the correlation above
  // zero everywhere and hide the period's peaks.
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
  if (reading.levelDb < gateDb) return reading;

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
  // A peak's height between samples, where a parabola through it and its neighbours puts it: a
  // short lag's peak falls between samples by a larger share of its height.
  const auto peakHeight = [&](std::size_t at) {
    const double l = nsdf_[at - 1], c = nsdf_[at], r = nsdf_[at + 1];
    const double bend = l - 2 * c + r;
    return bend < 0 ? c - 0.125 * (l - r) * (l - r) / bend : c;
  };
  // The odd partials of a weak fundamental: a peak at two or three times the lag clearly higher.
  const Peak* first = chosen;
  for (const std::size_t times : {std::size_t{2}, std::size_t{3}}) {
    const std::size_t target = times * first->lag;
    const auto near = static_cast<std::size_t>(std::max(2.0, 0.03 * static_cast<double>(target)));
    for (const Peak& peak : peaks) {
      if (peak.lag + near < target || peak.lag > target + near) continue;
      const double value = peakHeight(peak.lag);
      // Where the caller listens for the longer period, the least sign of it is enough; a longer
      // period no higher than the shorter one is never taken, so the expectation makes up nothing.
      // While notes ring on after a pluck, their partials line up with the new note's at multiples
      // of its period by chance (a note an octave up reads, beside the one before, a little higher at
      // the octave down): then the note listened for needs the same evidence as any other.
      const bool expected =
          expectedHz_ > 0 && !ringingNow_ &&
          std::abs(centsBetween(expectedHz_, rate / static_cast<double>(peak.lag))) <= kExpectedCents;
      // Through the combs, what is left of the notes ringing can line up with the new note's period
      // at a multiple of it (an old root and its fifth, new, share a period three of the new one's
      // long): no longer period is taken there.
      if (combed) continue;
      const double margin = expected ? std::max(kExpectedMargin, kExpectedNoiseShare * (1.0 - value))
                                     : std::max(kLongerPeriodMargin, kLongerPeriodNoiseShare * (1.0 - value));
      if (value > peakHeight(first->lag) + margin && value > peakHeight(chosen->lag)) chosen = &peak;
    }
    if (chosen != first) break;
  }
  longerTaken_ = chosen != first;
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
  // The lag again through the low-pass, where the lower partials set it: the peak there nearest,
  // climbed to from the lag found, two per cent at most (a stiff string's upper partials pull the
  // whole signal's peak short by up to a third of a semitone), and only a clear one.
  // Only once the filter has stood at a corner that fits this pitch for the whole stretch: just
  // after a change the stretch holds the last note's filtering, or the change's own transient.
  const double cornerFit = lowPassHz_ * lag / (kLowPassOverPitch * rate);
  // And only over two periods or more: the low-passed signal is nearly a sine, and over less the
  // peak's neighbours fall unevenly with where the stretch starts in its period, by cents.
  const bool lowPassFits =
      !combed && length >= 3 * chosen->lag &&
      framesFed_ - lowPassSetFrame_ >= static_cast<std::int64_t>(length + kLowPassSettleFrames) &&
      cornerFit > 0.85 && cornerFit < 1.15;
  const auto reach = std::max<std::size_t>(2, chosen->lag / 48);
  std::size_t lowLag = chosen->lag;
  double lowCentre = 0, lowLeft = 0, lowRight = 0;
  if (lowPassFits) {
    lowCentre = lowDifference(length, lowLag);
    lowLeft = lowDifference(length, lowLag - 1);
    lowRight = lowLag + 1 < length ? lowDifference(length, lowLag + 1) : 0.0;
  }
  while (lowPassFits && lowLag + 2 < length && lowLag > 2 && lowLag + reach > chosen->lag &&
         lowLag < chosen->lag + reach) {
    if (lowRight > lowCentre && lowRight >= lowLeft) {
      ++lowLag;
      lowLeft = lowCentre;
      lowCentre = lowRight;
      lowRight = lowDifference(length, lowLag + 1);
    } else if (lowLeft > lowCentre) {
      --lowLag;
      lowRight = lowCentre;
      lowCentre = lowLeft;
      lowLeft = lowDifference(length, lowLag - 1);
    } else {
      break;
    }
  }
  const double lowCurve = lowLeft - 2 * lowCentre + lowRight;
  if (lowPassFits && lowCurve < 0 && lowCentre >= lowLeft && lowCentre >= lowRight &&
      lowCentre >= kLowClarity)
    lag = static_cast<double>(lowLag) + 0.5 * (lowLeft - lowRight) / lowCurve;
  reading.clarity = std::clamp(value, 0.0, 1.0);
  if (reading.clarity >= setup_.leastClarity) reading.frequencyHz = rate / lag;
  return reading;
}

}  // namespace fw
