// The synthesiser's spectrum, measured as its benchmark measures it: nothing but odd harmonics down
// to the 16-bit floor, and nothing above the band where the pitch changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "synth_measurements.h"

namespace fw {
namespace {

using namespace synth_measurements;

struct Pitch {
  std::string name;
  double hz;
};

Pitch note(int n) {
  return {"note " + std::to_string(n), noteHz(n)};
}

Pitch metronome(int semitone) {
  return {"o5 semitone " + std::to_string(semitone), MusicMacro::frequencyHz(5, semitone)};
}

TEST(SynthSpectrum, HoldsNothingButOddHarmonicsDownToTheSixteenBitFloor) {
  // Every note of the guitar and every tick of the metronome, against the exact band-limited
  // square of the same pitch rounded to 16 bits: whatever lies off the odd harmonics is the
  // rounding's, not the synthesiser's.
  std::vector<Pitch> pitches;
  for (int n = 1; n <= kNotes; ++n) pitches.push_back(note(n));
  for (int s = 0; s < 12; ++s) pitches.push_back(metronome(s));
  for (const Pitch& p : pitches) {
    const double synth = nonOddHarmonics(renderSteady(p.hz, kSteadyFrames), kSteadyFrom, p.hz).energyDb;
    const double ideal = nonOddHarmonics(idealSquare(p.hz, kSteadyFrames), kSteadyFrom, p.hz).energyDb;
    EXPECT_LE(synth, ideal + 3.0) << p.name << " (" << p.hz << " Hz): ideal " << ideal << " dB";
  }
}

// The band above the harmonics through the middle of a steady tone: the worst of a few windows.
HighBand midNote(double hz) {
  const std::vector<std::int16_t> s = renderSteady(hz, 24000);
  HighBand worst;
  for (std::size_t centre = 6000; centre + 1000 < s.size(); centre += 1999) {
    const HighBand h = highBand(s, centre);
    worst.peak = std::max(worst.peak, h.peak);
    worst.rms = std::max(worst.rms, h.rms);
  }
  return worst;
}

TEST(SynthSpectrum, JoinsPutNothingAboveTheBand) {
  // Every pair of neighbouring notes both ways (from one to the next the count of harmonics below
  // the band changes), the octave C4 to C3 and back (the count doubles), the widest jumps, and the
  // metronome's ticks to and from the guitar.
  std::vector<std::pair<Pitch, Pitch>> joins;
  for (int n = 1; n < kNotes; ++n) {
    joins.push_back({note(n), note(n + 1)});
    joins.push_back({note(n + 1), note(n)});
  }
  joins.push_back({note(21), note(9)});
  joins.push_back({note(9), note(21)});
  joins.push_back({note(1), note(kNotes)});
  joins.push_back({note(kNotes), note(1)});
  joins.push_back({metronome(11), note(1)});
  joins.push_back({note(kNotes), metronome(0)});
  joins.push_back({metronome(0), metronome(11)});
  for (const auto& [from, to] : joins) {
    const HighBand fromMid = midNote(from.hz);
    const HighBand toMid = midNote(to.hz);
    const double midRms = std::max(fromMid.rms, toMid.rms);
    const double midPeak = std::max(fromMid.peak, toMid.peak);
    // Two places in the wave, so that a join on an edge and one between edges are both seen.
    for (const std::int64_t at : {9600, 9637}) {
      const HighBand join = highBand(renderJoin(from.hz, to.hz, at, at + 2400), static_cast<std::size_t>(at));
      // Within 6 dB of mid-note, which is the 16-bit floor: the floor's own scatter from window to
      // window stays well inside that, a step at the join would be hundreds of LSB.
      EXPECT_LE(join.rms, 2.0 * midRms) << from.name << " to " << to.name << " at frame " << at;
      EXPECT_LE(join.peak, 2.0 * midPeak) << from.name << " to " << to.name << " at frame " << at;
    }
  }
}

}  // namespace
}  // namespace fw
