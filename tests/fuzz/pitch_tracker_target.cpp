#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "platform/pitch_tracker.h"

namespace fw::fuzz {

namespace {

// The samples fed: enough for the window and a few hops beyond it. A short input goes round until
// then, so that every input is analysed (one of 30 to 600 samples is a period the tracker can find),
// and what lies beyond them in a long one is left, so that no input takes longer than another.
constexpr std::size_t kSamplesFed = 2048 + 3 * 256;

bool sameReading(const PitchReading& a, const PitchReading& b) {
  return a.seconds == b.seconds && a.frequencyHz == b.frequencyHz && a.clarity == b.clarity &&
         a.levelDb == b.levelDb && a.onset == b.onset;
}

}  // namespace

std::vector<float> samplesOf(const std::uint8_t* data, std::size_t size, bool pcm16) {
  std::vector<float> samples;
  if (pcm16) {
    for (std::size_t at = 0; at + 2 <= size; at += 2)
      samples.push_back(static_cast<float>(static_cast<std::int16_t>(data[at] | data[at + 1] << 8)) /
                        32768.0f);
  } else {
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
      float value = 0;
      std::memcpy(&value, data + at, sizeof value);
      samples.push_back(value);
    }
  }
  return samples;
}

ListeningInput listeningInput(const std::uint8_t* data, std::size_t size, std::size_t count) {
  if (size < 1) return {};
  const std::vector<float> once = samplesOf(data + 1, size - 1, (data[0] & 1) != 0);
  if (once.empty()) return {};
  ListeningInput input;
  while (input.samples.size() < count) input.samples.insert(input.samples.end(), once.begin(), once.end());
  input.samples.resize(count);
  input.block = 1 + static_cast<std::size_t>(data[0] >> 1) * 16;
  return input;
}

void pitchTracker(const std::uint8_t* data, std::size_t size) {
  const auto [samples, block] = listeningInput(data, size, kSamplesFed);
  if (samples.empty()) return;

  // A pluck told once the window is full, as the onset detector tells listening's tracker: after it,
  // what was read before rings on and the tracker reads through its combs too.
  const double pluckSeconds = static_cast<double>(2048 + 100) / kInputRateHz;
  PitchTracker whole;
  whole.pluck(pluckSeconds);
  std::vector<PitchReading> readings;
  whole.feed(samples, readings);
  PitchTracker pieces;
  pieces.pluck(pluckSeconds);
  std::vector<PitchReading> inPieces;
  for (std::size_t at = 0; at < samples.size(); at += block)
    pieces.feed(std::span<const float>(samples).subspan(at, std::min(block, samples.size() - at)), inPieces);

  const PitchTracker::Setup& setup = whole.setup();
  const auto hop = static_cast<std::size_t>(setup.hopFrames);
  const double rate = setup.sampleRateHz;
  check(readings.size() == samples.size() / hop, "not one reading a hop");
  check(inPieces.size() == readings.size(), "another count of readings in pieces");
  // The loudest window the tracker can be given: its samples held within the bound, their spread at
  // most the bound either side of their mean.
  const double loudestDb = 20 * std::log10(kLoudestTrackedSample) + 0.01;
  const double highestHz = rate / (std::floor(rate / setup.highestHz) - 1);
  const double lowestHz = rate / (std::ceil(rate / setup.lowestHz) + 1);
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const PitchReading& reading = readings[i];
    check(sameReading(reading, inPieces[i]), "a reading differs with the samples fed in pieces");
    check(reading.seconds == static_cast<double>((i + 1) * hop) / rate, "a reading at the wrong time");
    check(reading.levelDb >= -120 && reading.levelDb <= loudestDb,
          "a level out of range: " + std::to_string(reading.levelDb));
    check(reading.clarity >= 0 && reading.clarity <= 1, "a clarity out of 0..1");
    check(reading.frequencyHz == 0 || (reading.frequencyHz >= lowestHz && reading.frequencyHz <= highestHz),
          "a pitch out of the range looked at: " + std::to_string(reading.frequencyHz));
    check(reading.frequencyHz == 0 || reading.clarity >= setup.leastClarity, "a pitch read without clarity");
    check(reading.frequencyHz == 0 || reading.levelDb >= setup.gateDb, "a pitch read below the gate");
  }
}

}  // namespace fw::fuzz
