#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "platform/chord_check.h"

namespace fw::fuzz {

namespace {

// Enough samples for a strum early on and its verdict: half a second. A short input goes round until
// then, and what lies beyond in a long one is left, so that no input takes longer than another.
constexpr std::size_t kSamplesFed = kInputRateHz / 2;

// A C major chord in standard tuning, the low E string muted.
ChordTarget target() {
  return {{std::nullopt, 48, 52, 55, 60, 64}};
}

}  // namespace

void chordCheck(const std::uint8_t* data, std::size_t size) {
  const auto [samples, block] = listeningInput(data, size, kSamplesFed);
  if (samples.empty()) return;

  ChordCheck whole;
  whole.setTarget(target());
  std::vector<ChordVerdict> verdicts;
  whole.feed(samples, verdicts);
  ChordCheck pieces;
  pieces.setTarget(target());
  std::vector<ChordVerdict> inPieces;
  for (std::size_t at = 0; at < samples.size(); at += block)
    pieces.feed(std::span<const float>(samples).subspan(at, std::min(block, samples.size() - at)), inPieces);

  check(inPieces.size() == verdicts.size(), "other verdicts with the samples fed in pieces");
  const double fedSeconds = static_cast<double>(samples.size()) / kInputRateHz;
  double last = -1;
  for (std::size_t k = 0; k < verdicts.size(); ++k) {
    const ChordVerdict& v = verdicts[k];
    check(v.right == inPieces[k].right && v.offString == inPieces[k].offString,
          "another verdict with the samples fed in pieces");
    check(std::isfinite(v.strumSeconds) && v.strumSeconds >= 0 && v.strumSeconds <= v.verdictSeconds &&
              v.verdictSeconds <= fedSeconds,
          "a verdict outside what was fed: " + std::to_string(v.strumSeconds));
    check(v.strumSeconds > last, "verdicts out of order");
    last = v.strumSeconds;
    check(v.heard.rootPitchClass >= 0 && v.heard.rootPitchClass < 12 && !v.heard.intervals.empty() &&
              v.heard.intervals[0] == 0,
          "a chord heard that is no chord");
    check(!v.offString || (*v.offString >= 0 && *v.offString < 6 && v.offNote),
          "a string outside the target");
    check(v.fretsOff >= -1 && v.fretsOff <= 1, "a string more than a fret off as a fret off");
  }
  check(whole.state() != ChordCheck::State::waiting || verdicts.empty() || whole.lastVerdict(),
        "no state after a verdict");
}

}  // namespace fw::fuzz
