#include "platform/chord_check.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "platform/pitch_tracker.h"
#include "platform/radix_two_fft.h"

namespace fw {

namespace {

constexpr int kOctave = 12;
// The log spectrum: a third of a semitone a bin, from a little under the lowest note's fundamental to
// where the partials a strum's notes are told by still stand over a microphone's noise.
constexpr int kBinsPerSemitone = 3;
constexpr double kLowestBinKey = ChordCheck::kLowestNote - 1;
constexpr double kHighestBinKey = 108;  // C8, 4186 Hz
// A note's template: its first partials, the k-th at 1/sqrt(k) of the first (a string's upper
// partials fall away slowly in the first fifth of a second), up to the top of the log spectrum.
constexpr int kPartials = 20;
// A partial may lie this far from where equal temperament puts it (a string out of tune, a sample's
// own tuning, a stiff string's upper partials running sharp) and still fill its template's bin.
constexpr double kPartialToleranceCents = 20;
// The partials other than octaves, in semitones above the first: the 3rd, 5th, 6th, 7th, 9th and
// 10th; and how near a note must lie to one to be taken for it.
constexpr double kPartialSemitones[] = {19.02, 27.86, 31.02, 33.69, 38.04, 39.86};
constexpr double kPartialMatch = 0.4;
// A note at a partial of a note below it is taken for that partial unless it is this many times as
// strong: a string whose upper partials ring out more than the template says makes such notes.
constexpr double kPartialOver = 0.5;
// A note a semitone from one of the chord's this many times as strong is taken for the skirt of
// its peak: low down, a semitone is narrower than the window tells apart.
constexpr double kNeighbourOver = 2;
// A chord's notes lie within this many semitones above its highest target note: a string a few frets
// off, or a wrong shape in the same place.
constexpr int kReachAbove = 4;
// And no lower than this under its lowest: a muted string strummed, or a string a few frets off.
constexpr int kReachBelow = 10;
// A note below the chord's lowest counts a third as much against it: low down, the body's resonance
// and the spread of strings plucked late in the window put some strength on notes nobody played.
constexpr double kBelowWeight = 3;
// A note may be this much stronger than its fundamental and its octave say.
constexpr double kFundamentalLeeway = 1.5;
// Coordinate descent's sweeps over the notes for the least squares.
constexpr int kSweeps = 150;
// A note counts as heard from this share of a string's mean strength.
constexpr double kHeardNoteShare = 0.2;
// A pitch class is named among those heard from this share of the strongest.
constexpr double kHeardClassShare = 0.2;
// An onset this soon after the first sample fed is where the sound fed begins (the room's noise
// coming on), not a strum.
constexpr double kStartSeconds = 0.03;
// The samples kept: a window before the strum, the window after it, and the time a verdict may wait.
constexpr double kHistorySeconds = 1.0;

// The window before the strum ends this long before its onset.
constexpr double kBeforeGapSeconds = 0.005;
// The window: a Hann window's rise and fall over the first and last kTaper / 2 of it, flat between,
// so that the strings of a strum plucked late in it still count nearly as much as the first.
constexpr double kTaper = 0.3;
// Its transform's main lobe is near that of a Hann window this many times as long.
constexpr double kKernelSeconds = 2 - kTaper;
double taper(std::size_t i, std::size_t frames) {
  const double t = (static_cast<double>(i) + 0.5) / static_cast<double>(frames);
  const double edge = kTaper / 2;
  if (edge <= 0) return 1;
  const double from = std::min(t, 1 - t);
  if (from >= edge) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * from / edge);
}

double keyHz(double key) {
  return 440.0 * std::pow(2.0, (key - 69.0) / kOctave);
}

// The magnitude of a Hann window's transform `offsetHz` from its centre, for a window `seconds` long,
// 1 at the centre.
double hannKernel(double offsetHz, double seconds) {
  const double u = std::abs(offsetHz) * seconds;
  if (u < 1e-9) return 1.0;
  if (std::abs(u - 1) < 1e-6) return 0.5;
  const double sinc = std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
  return std::abs(sinc / (1 - u * u));
}

const std::vector<std::vector<int>> kChordTypes{
    {0, 4, 7}, {0, 3, 7}, {0, 4, 7, 10}, {0, 3, 7, 10}, {0, 4, 7, 11},    {0, 2, 7},
    {0, 5, 7}, {0, 3, 6}, {0, 4, 8},     {0, 4, 7, 9},  {0, 2, 4, 7, 10}, {0, 7},
};

int classOf(int key) {
  return ((key % kOctave) + kOctave) % kOctave;
}

}  // namespace

OnsetDetector::Setup ChordCheck::onsetSetup(const Setup& setup) {
  OnsetDetector::Setup onsets;
  onsets.sampleRateHz = setup.sampleRateHz;
  onsets.noiseFloorOverDb = setup.noiseFloorOverDb;
  // What flux is left over the noise is the strings' alone, so that less of it is a strum.
  onsets.leastFluxDb = setup.onsetLeastFluxDb;
  return onsets;
}

std::uint16_t ChordTarget::pitchClasses() const {
  std::uint16_t classes = 0;
  for (const std::optional<int>& note : stringNotes)
    if (note) classes = static_cast<std::uint16_t>(classes | (1u << classOf(*note)));
  return classes;
}

std::span<const std::vector<int>> heardChordTypes() {
  return kChordTypes;
}

ChordCheck::ChordCheck(Setup setup) : setup_(setup), onsets_(onsetSetup(setup)) {
  const double rate = setup_.sampleRateHz;
  windowFrames_ = static_cast<std::size_t>(std::lround(setup_.windowSeconds * rate));
  fftSize_ = std::bit_ceil(windowFrames_ + 1);
  historyFrames_ = static_cast<std::size_t>(kHistorySeconds * rate);
  historyFrames_ =
      std::max(historyFrames_,
               2 * windowFrames_ + static_cast<std::size_t>((std::abs(setup_.startSeconds) + 0.1) * rate));
  taper_.resize(windowFrames_);
  for (std::size_t i = 0; i < windowFrames_; ++i) taper_[i] = static_cast<float>(taper(i, windowFrames_));
  turns_ = transformTurns(fftSize_);
  bitReversed_ = bitReversedIndices(fftSize_);
  data_.resize(fftSize_);

  // The log bins, each a third of a semitone wide about its centre.
  const double binHz = rate / static_cast<double>(fftSize_);
  const double halfBin = 0.5 / kBinsPerSemitone;
  struct Edges {
    double low, high;
  };
  std::vector<Edges> edges;
  for (double key = kLowestBinKey; key <= kHighestBinKey + 1e-9; key += 1.0 / kBinsPerSemitone) {
    LogBin bin;
    const double lowHz = keyHz(key - halfBin), highHz = keyHz(key + halfBin);
    bin.centre = keyHz(key) / binHz;
    bin.low = static_cast<std::size_t>(std::ceil(lowHz / binHz));
    bin.high = std::max(bin.low, static_cast<std::size_t>(std::ceil(highHz / binHz)));
    logBins_.push_back(bin);
    edges.push_back({lowHz, highHz});
  }
  // A template is what a note's partials put in each log bin: the largest of the window's kernel
  // over the bin, each partial anywhere within its tolerance.
  const double topHz = keyHz(kHighestBinKey);
  for (int note = kLowestNote; note <= kHighestNote; ++note) {
    std::vector<float> row(logBins_.size(), 0.0f);
    const double f0 = keyHz(note);
    for (int k = 1; k <= kPartials && k * f0 < topHz; ++k) {
      const double hz = k * f0;
      const double tolerance = hz * (std::pow(2.0, kPartialToleranceCents / 1200) - 1);
      for (std::size_t b = 0; b < logBins_.size(); ++b) {
        const double distance =
            std::max({0.0, edges[b].low - (hz + tolerance), (hz - tolerance) - edges[b].high});
        const double value = hannKernel(distance, kKernelSeconds * setup_.windowSeconds) / std::sqrt(k);
        row[b] = std::max(row[b], static_cast<float>(value));
      }
    }
    double norm = 0;
    for (const float v : row) norm += static_cast<double>(v) * v;
    norm = std::sqrt(norm);
    for (float& v : row) v = static_cast<float>(v / norm);
    fundamentalBins_.push_back(
        static_cast<std::size_t>(std::lround((note - kLowestBinKey) * kBinsPerSemitone)));
    templates_.push_back(std::move(row));
  }
  gram_.assign(templates_.size(), std::vector<double>(templates_.size(), 0.0));
  for (std::size_t i = 0; i < templates_.size(); ++i)
    for (std::size_t j = 0; j < templates_.size(); ++j) {
      double sum = 0;
      for (std::size_t b = 0; b < logBins_.size(); ++b)
        sum += static_cast<double>(templates_[i][b]) * templates_[j][b];
      gram_[i][j] = sum;
    }
  reset();
}

void ChordCheck::setTarget(ChordTarget target) {
  target_ = std::move(target);
}

void ChordCheck::reset() {
  onsets_.reset();
  onsetTimes_.clear();
  history_.assign(historyFrames_, 0.0f);
  framesFed_ = 0;
  pending_.clear();
  lastStrumFrame_ = -1000000000;
  last_.reset();
}

ChordCheck::State ChordCheck::state() const {
  if (!last_ || !pending_.empty()) return State::waiting;
  return last_->right ? State::right : State::wrong;
}

void ChordCheck::feed(std::span<const float> samples, std::vector<ChordVerdict>& verdicts) {
  // In pieces that end on the detector's hops, counted from the first sample fed, so that a
  // verdict comes as soon as its window is complete, and at the same sample however the samples
  // come.
  const auto hop = static_cast<std::int64_t>(onsets_.setup().hopFrames);
  const double rate = setup_.sampleRateHz;
  for (std::size_t at = 0; at < samples.size();) {
    const auto piece = static_cast<std::size_t>(hop - framesFed_ % hop);
    const std::span<const float> part = samples.subspan(at, std::min(piece, samples.size() - at));
    at += part.size();
    for (const float sample : part) {
      history_[static_cast<std::size_t>(framesFed_ % static_cast<std::int64_t>(historyFrames_))] =
          trackableSample(sample);
      ++framesFed_;
    }
    onsetTimes_.clear();
    onsets_.feed(part, onsetTimes_);
    for (const double seconds : onsetTimes_) {
      if (seconds < kStartSeconds) continue;
      const auto frame = static_cast<std::int64_t>(std::llround(seconds * rate));
      if (frame - lastStrumFrame_ < static_cast<std::int64_t>(setup_.strumSeconds * rate)) continue;
      lastStrumFrame_ = frame;
      pending_.push_back(frame);
    }
    if (framesFed_ % hop != 0) continue;
    while (!pending_.empty() &&
           framesFed_ >= windowStart(pending_.front()) + static_cast<std::int64_t>(windowFrames_))
      judge(verdicts);
  }
}

std::int64_t ChordCheck::windowStart(std::int64_t onsetFrame) const {
  return std::max<std::int64_t>(0, onsetFrame + std::llround(setup_.startSeconds * setup_.sampleRateHz));
}

void ChordCheck::transform() {
  for (std::size_t i = 0; i < fftSize_; ++i)
    if (i < bitReversed_[i]) std::swap(data_[i], data_[bitReversed_[i]]);
  radixTwoButterflies(data_, turns_);
}

void ChordCheck::magnitudes(std::int64_t from, std::vector<float>& out) {
  std::fill(data_.begin(), data_.end(), std::complex<float>(0, 0));
  const auto ring = static_cast<std::int64_t>(historyFrames_);
  for (std::size_t i = 0; i < windowFrames_; ++i) {
    const std::int64_t frame = from + static_cast<std::int64_t>(i);
    // Before the first sample fed, and further back than the ring holds, is silence.
    const float sample = frame < 0 || frame < framesFed_ - ring || frame >= framesFed_
                             ? 0.0f
                             : history_[static_cast<std::size_t>(frame % ring)];
    data_[i] = {sample * taper_[i], 0.0f};
  }
  transform();
  // A sine of amplitude 1 reads 1 at its peak.
  float windowSum = 0;
  for (const float w : taper_) windowSum += w;
  const float scale = 2.0f / windowSum;
  out.resize(fftSize_ / 2 + 1);
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = std::abs(data_[k]) * scale;
}

void ChordCheck::judge(std::vector<ChordVerdict>& verdicts) {
  const std::int64_t onset = pending_.front();
  pending_.erase(pending_.begin());
  const std::int64_t start = windowStart(onset);
  const double rate = setup_.sampleRateHz;
  // The window before ends a little before the strum's onset, so that none of the strum is in it.
  const std::int64_t beforeEnd = onset - std::llround(kBeforeGapSeconds * rate);
  magnitudes(beforeEnd - static_cast<std::int64_t>(windowFrames_), before_);
  magnitudes(start, after_);
  // No strum unless the window is louder than the one before it: a stray onset in a chord ringing
  // out, or in noise, is none.
  double beforeEnergy = 0, afterEnergy = 0;
  for (std::size_t k = 0; k < after_.size(); ++k) {
    beforeEnergy += static_cast<double>(before_[k]) * before_[k];
    afterEnergy += static_cast<double>(after_[k]) * after_[k];
  }
  if (afterEnergy < beforeEnergy * std::pow(10.0, setup_.leastRiseDb / 10) || afterEnergy <= 0) return;
  // What the strum added: the power of each bin less that of the window before, as the chord before
  // and the room's noise sound on under the new one, and powers of sounds that do not keep step add.
  for (std::size_t k = 0; k < after_.size(); ++k)
    after_[k] = std::sqrt(std::max(0.0f, after_[k] * after_[k] - before_[k] * before_[k]));
  ChordVerdict verdict = verdictOf(notesIn(after_), static_cast<double>(onset) / rate);
  verdict.verdictSeconds = static_cast<double>(framesFed_) / rate;
  last_ = verdict;
  verdicts.push_back(verdict);
}

std::vector<double> ChordCheck::notesIn(const std::vector<float>& magnitudes) const {
  // The log spectrum: the largest magnitude within each bin, or at its centre where the FFT's bins
  // are coarser than it.
  std::vector<double> spectrum(logBins_.size());
  for (std::size_t b = 0; b < logBins_.size(); ++b) {
    const LogBin& bin = logBins_[b];
    const auto below = static_cast<std::size_t>(std::floor(bin.centre));
    const double fraction = bin.centre - static_cast<double>(below);
    double value = 0;
    if (below + 1 < magnitudes.size())
      value = (1 - fraction) * magnitudes[below] + fraction * magnitudes[below + 1];
    for (std::size_t k = bin.low; k < bin.high && k < magnitudes.size(); ++k)
      value = std::max(value, double{magnitudes[k]});
    spectrum[b] = value;
  }
  // Non-negative least squares by coordinate descent over the Gram matrix.
  const std::size_t notes = templates_.size();
  std::vector<double> fit(notes, 0.0), x(notes, 0.0);
  for (std::size_t n = 0; n < notes; ++n) {
    double sum = 0;
    for (std::size_t b = 0; b < logBins_.size(); ++b) sum += templates_[n][b] * spectrum[b];
    fit[n] = sum;
  }
  // No note far below the chord's lowest: such a note's partials (its octave, twelfth, double
  // octave and the third above that) are a major chord over its octave, and would take the chord's
  // place.
  int lowestTarget = kHighestNote;
  for (const std::optional<int>& note : target_.stringNotes)
    if (note) lowestTarget = std::min(lowestTarget, *note);
  const auto first = static_cast<std::size_t>(
      std::clamp(lowestTarget - kReachBelow - kLowestNote, 0, kHighestNote - kLowestNote));
  // Nor a note louder than its own fundamental allows, by some way: notes whose fundamentals are
  // not there at all but whose partials are the chord's (the fifth below its fifth) would take
  // its place. A string whose fundamental is weak still sounds at its octave, the same pitch class.
  std::vector<double> cap(notes, 0.0);
  for (std::size_t n = 0; n < notes; ++n) {
    const std::size_t at = fundamentalBins_[n];
    double heard = 0;
    for (std::size_t b = at > 0 ? at - 1 : 0; b <= at + 1 && b < spectrum.size(); ++b)
      heard = std::max(heard, spectrum[b]);
    // Its fundamental stands out of the spectrum's slope there, or it is a skirt of another's.
    if (at >= 4 && at + 4 < spectrum.size())
      heard = std::max(0.0, heard - 0.5 * (spectrum[at - 4] + spectrum[at + 4]));
    cap[n] = kFundamentalLeeway * heard / templates_[n][at];
    // And its octave is there too: a lone peak low down is the body's resonance, not a string.
    const std::size_t octave = at + kOctave * kBinsPerSemitone;
    if (octave + 1 < spectrum.size()) {
      const double second = std::max({spectrum[octave - 1], spectrum[octave], spectrum[octave + 1]});
      cap[n] = std::min(cap[n], kFundamentalLeeway * second / templates_[n][octave]);
    }
  }
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    double moved = 0;
    for (std::size_t n = first; n < notes; ++n) {
      double residual = fit[n];
      for (std::size_t m = 0; m < notes; ++m) residual -= gram_[n][m] * x[m];
      const double next = std::clamp(x[n] + residual / gram_[n][n], 0.0, cap[n]);
      moved = std::max(moved, std::abs(next - x[n]));
      x[n] = next;
    }
    if (moved < 1e-7) break;
  }
  return x;
}

ChordVerdict ChordCheck::verdictOf(const std::vector<double>& found, double strumSeconds) const {
  ChordVerdict verdict;
  verdict.strumSeconds = strumSeconds;
  // A string's partials are never quite in the proportions of its template (where it is plucked,
  // and how, takes some away), and what is left over is put on the notes at those partials. Such a
  // note is taken for a partial of a stronger note below it; and nothing far above the chord's
  // highest note was strummed.
  int highestTarget = kLowestNote, lowestTarget = kHighestNote;
  for (const std::optional<int>& note : target_.stringNotes)
    if (note) {
      highestTarget = std::max(highestTarget, *note);
      lowestTarget = std::min(lowestTarget, *note);
    }
  const auto cleaned = [&](const std::vector<double>& notes) {
    std::vector<double> x = notes;
    const auto strengthOf = [&](int key) {
      return key >= kLowestNote && key <= kHighestNote ? notes[static_cast<std::size_t>(key - kLowestNote)]
                                                       : 0.0;
    };
    for (std::size_t n = 0; n < x.size(); ++n) {
      const int key = kLowestNote + static_cast<int>(n);
      if (key > highestTarget + kReachAbove) {
        x[n] = 0;
        continue;
      }
      // A note a semitone from a much stronger one of the chord's.
      for (const std::optional<int>& note : target_.stringNotes)
        if (note && std::abs(*note - key) == 1 && strengthOf(*note) >= kNeighbourOver * notes[n]) x[n] = 0;
      for (std::size_t m = 0; m < n && x[n] > 0; ++m)
        for (const double above : kPartialSemitones)
          if (std::abs(static_cast<double>(n - m) - above) < kPartialMatch &&
              notes[m] >= kPartialOver * notes[n])
            x[n] = 0;
    }
    return x;
  };
  const std::vector<double> x = cleaned(found);
  // The chroma heard, and the chroma the chord's pitch classes are looked for in: there the
  // chord's own notes count whole, even where they lie at a partial of another.
  std::array<double, kOctave> chroma{};
  for (std::size_t n = 0; n < x.size(); ++n) {
    const int key = kLowestNote + static_cast<int>(n);
    chroma[static_cast<std::size_t>(classOf(key))] += key < lowestTarget ? x[n] / kBelowWeight : x[n];
  }
  const auto presentIn = [&](const std::vector<double>& raw, const std::vector<double>& clean) {
    std::array<double, kOctave> present{};
    for (std::size_t n = 0; n < raw.size(); ++n) {
      const int key = kLowestNote + static_cast<int>(n);
      bool targetNote = false;
      for (const std::optional<int>& note : target_.stringNotes) targetNote = targetNote || note == key;
      present[static_cast<std::size_t>(classOf(key))] += targetNote ? raw[n] : clean[n];
    }
    return present;
  };
  const std::array<double, kOctave> present = presentIn(found, x);
  const double strongest = *std::max_element(chroma.begin(), chroma.end());
  const auto strength = [&](int key) {
    return key >= kLowestNote && key <= kHighestNote ? x[static_cast<std::size_t>(key - kLowestNote)] : 0.0;
  };

  // The chord heard: the pitch classes that stand out, and the chord template nearest the chroma.
  double norm = 0;
  for (const double c : chroma) norm += c * c;
  norm = std::sqrt(norm);
  for (int pc = 0; pc < kOctave; ++pc)
    if (strongest > 0 && chroma[static_cast<std::size_t>(pc)] >= kHeardClassShare * strongest)
      verdict.heardPitchClasses = static_cast<std::uint16_t>(verdict.heardPitchClasses | (1u << pc));
  double best = -1;
  for (int root = 0; root < kOctave; ++root)
    for (const std::vector<int>& type : kChordTypes) {
      double inside = 0;
      for (const int interval : type) inside += chroma[static_cast<std::size_t>((root + interval) % kOctave)];
      const double cosine = norm > 0 ? inside / (norm * std::sqrt(static_cast<double>(type.size()))) : 0;
      if (cosine > best + 1e-12) {
        best = cosine;
        verdict.heard = {root, type};
      }
    }

  // Against the target: each of its pitch classes there in proportion to the strings that sound it,
  // and nothing else as strong as a string's share.
  std::array<int, kOctave> strings{};
  int sounding = 0;
  for (const std::optional<int>& note : target_.stringNotes)
    if (note) {
      ++strings[static_cast<std::size_t>(classOf(*note))];
      ++sounding;
    }
  if (sounding == 0 || strongest <= 0) return verdict;
  double inside = 0;
  for (int pc = 0; pc < kOctave; ++pc)
    if (strings[static_cast<std::size_t>(pc)]) inside += present[static_cast<std::size_t>(pc)];
  const double perString = inside / sounding;
  bool right = perString > 0;
  for (int pc = 0; pc < kOctave; ++pc) {
    const auto p = static_cast<std::size_t>(pc);
    if (strings[p] && present[p] < setup_.leastInShare * perString) right = false;
  }
  int worstOut = -1;
  for (int pc = 0; pc < kOctave; ++pc) {
    const auto p = static_cast<std::size_t>(pc);
    if (!strings[p] && chroma[p] > setup_.mostOutShare * perString &&
        (worstOut < 0 || chroma[p] > chroma[static_cast<std::size_t>(worstOut)]))
      worstOut = pc;
  }
  if (worstOut >= 0) right = false;
  verdict.right = right;

  // Which string: the strongest note of the pitch class outside the chord, put on the string whose
  // target lies nearest it.
  const auto placeOn = [&](int key) {
    int bestString = -1, bestDistance = 1000;
    for (std::size_t s = 0; s < target_.stringNotes.size(); ++s) {
      const std::optional<int>& note = target_.stringNotes[s];
      if (!note) continue;
      const int distance = std::abs(key - *note);
      // Of two strings as near, the one whose own note is missing.
      if (distance < bestDistance ||
          (distance == bestDistance &&
           strength(*note) < strength(*target_.stringNotes[static_cast<std::size_t>(bestString)]))) {
        bestDistance = distance;
        bestString = static_cast<int>(s);
      }
    }
    if (bestString < 0) return;
    verdict.offString = bestString;
    verdict.offNote = key;
    const int frets = key - *target_.stringNotes[static_cast<std::size_t>(bestString)];
    verdict.fretsOff = std::abs(frets) == 1 ? frets : 0;
  };
  if (worstOut >= 0) {
    // Its lowest note of some strength: the others are most likely its partials.
    double loudest = 0;
    for (int key = kLowestNote; key <= kHighestNote; ++key)
      if (classOf(key) == worstOut) loudest = std::max(loudest, strength(key));
    for (int key = kLowestNote; key <= kHighestNote; ++key)
      if (classOf(key) == worstOut && strength(key) >= 0.5 * loudest) {
        placeOn(key);
        break;
      }
    return verdict;
  }
  // A string a fret off onto another of the chord's notes leaves the pitch classes as they were: its
  // own note missing and the note a fret from it there say so, as a hint only.
  for (std::size_t s = 0; s < target_.stringNotes.size(); ++s) {
    const std::optional<int>& note = target_.stringNotes[s];
    if (!note || strength(*note) >= kHeardNoteShare * perString) continue;
    bool doubled = false;  // another string sounds the same note
    for (std::size_t t = 0; t < target_.stringNotes.size(); ++t)
      if (t != s && target_.stringNotes[t] == note) doubled = true;
    if (doubled) continue;
    for (const int step : {-1, 1}) {
      const int key = *note + step;
      if (strength(key) >= perString && !verdict.offString) {
        verdict.offString = static_cast<int>(s);
        verdict.offNote = key;
        verdict.fretsOff = step;
      }
    }
  }
  return verdict;
}

}  // namespace fw
