#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "platform/onset_detector.h"

namespace fw::fuzz {

namespace {

// Enough samples for the window and a fifth of a second of hops. A short input goes round until then,
// and what lies beyond in a long one is left, so that no input takes longer than another.
constexpr std::size_t kSamplesFed = 1024 + 32 * 256;

}  // namespace

void onsetDetector(const std::uint8_t* data, std::size_t size) {
  const auto [samples, block] = listeningInput(data, size, kSamplesFed);
  if (samples.empty()) return;

  OnsetDetector whole;
  std::vector<double> onsets;
  whole.feed(samples, onsets);
  OnsetDetector pieces;
  std::vector<double> inPieces;
  for (std::size_t at = 0; at < samples.size(); at += block)
    pieces.feed(std::span<const float>(samples).subspan(at, std::min(block, samples.size() - at)), inPieces);

  check(inPieces == onsets, "other onsets with the samples fed in pieces");
  const OnsetDetector::Setup& setup = whole.setup();
  const double fedSeconds = static_cast<double>(samples.size()) / setup.sampleRateHz;
  double last = -1;
  for (const double onset : onsets) {
    check(std::isfinite(onset) && onset >= 0 && onset <= fedSeconds,
          "an onset outside what was fed: " + std::to_string(onset));
    check(onset > last, "onsets out of order");
    last = onset;
  }
  whole.reset();
  std::vector<double> again;
  whole.feed(samples, again);
  check(again == onsets, "other onsets after a reset");
}

}  // namespace fw::fuzz
