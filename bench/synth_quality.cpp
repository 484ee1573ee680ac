// How clean the synthesiser's square is, beside an exact band-limited square and a naive one of the
// same pitch, all rendered to 16 bits in the same run; then what the joins between notes put above
// the harmonics, and what rendering costs. A table printer, not a timing harness: the figures are
// for reading and for comparing one synthesiser with the next.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "synth_measurements.h"

namespace {

using namespace fw;
using namespace fw::synth_measurements;

// Keeps the largest dB figure offered and the place it came from. Figures are relative to the
// fundamental, so nearer zero is worse.
struct Worst {
  // Far below a real reading, so the first one offered replaces it and fills in the place.
  double db = -1000;
  std::string where;
  void take(double value, const std::string& at) {
    // Strictly greater, so on a tie the earlier place stays.
    if (value > db) {
      db = value;
      where = at;
    }
  }
};

struct Pitch {
  std::string name;
  double hz;
};

// The macro's name of the pitch this many semitones above o0 c.
std::string macroName(int semitone) {
  // The semitone must not be negative, or the remainder would index before the table. 3 gives "o0
  // d+", 60 gives "o5 c".
  static const char* const names[] = {"c", "c+", "d", "d+", "e", "f", "f+", "g", "g+", "a", "a+", "b"};
  return "o" + std::to_string(semitone / 12) + " " + names[semitone % 12];
}

// Note 1 is semitone 4, "o0 e"; note 21 is semitone 24, "o2 c".
std::string noteName(int note) {
  return macroName(3 + note);
}

// The guitar's notes first, then the metronome's ticks and the beep.
std::vector<Pitch> allPitches() {
  // The order matters: printSpectra and printJoins tell a guitar note by its index being below
  // kNotes, so anything new belongs after the guitar's notes.
  std::vector<Pitch> pitches;
  for (int n = 1; n <= kNotes; ++n) pitches.push_back({std::to_string(n) + " " + noteName(n), noteHz(n)});
  // 60 is five octaves of 12, which keeps the printed name in step with the octave 5 passed for
  // the frequency.
  for (int s = 0; s < 12; ++s) pitches.push_back({macroName(60 + s), MusicMacro::frequencyHz(5, s)});
  pitches.push_back({"beep", kBeepHz});
  return pitches;
}

// A figure for the benchmark table, "result KEY VALUE UNIT WHERE".
void printResult(const char* key, const Worst& worst) {
  // The place comes last because it has spaces of its own, as in "5 o0 g+".
  std::printf("result %s %.1f dB %s\n", key, worst.db, worst.where.c_str());
}

void printSpectra() {
  std::printf(
      "Energy not at an odd harmonic, dB relative to the fundamental (16-bit, %zu frames, Kaiser %g):\n",
      kSpectrumFrames, kSpectrumWindowBeta);
  std::printf("  all of it together, and its strongest single line (bin)\n");
  std::printf("  %-12s %9s | %8s %8s %8s | %8s %8s %8s\n", "note", "Hz", "synth", "ideal", "naive", "synth",
              "ideal", "naive");
  const std::vector<Pitch> pitches = allPitches();
  Worst synthEnergy, idealEnergy, naiveEnergy, synthLine, idealLine, naiveLine, excess;
  Worst extraEnergy, extraExcess;
  for (std::size_t i = 0; i < pitches.size(); ++i) {
    const Pitch& p = pitches[i];
    const bool guitar = i < kNotes;
    // All three waves get the same length, starting point and pitch, so the columns differ only in
    // how the square was made.
    const auto synth = nonOddHarmonics(renderSteady(p.hz, kSteadyFrames), kSteadyFrom, p.hz);
    const auto ideal = nonOddHarmonics(idealSquare(p.hz, kSteadyFrames), kSteadyFrom, p.hz);
    const auto naive = nonOddHarmonics(naiveSquare(p.hz, kSteadyFrames), kSteadyFrom, p.hz);
    std::printf("  %-12s %9.2f | %8.1f %8.1f %8.1f | %8.1f %8.1f %8.1f\n", p.name.c_str(), p.hz,
                synth.energyDb, ideal.energyDb, naive.energyDb, synth.strongestDb, ideal.strongestDb,
                naive.strongestDb);
    if (guitar) {
      synthEnergy.take(synth.energyDb, p.name);
      idealEnergy.take(ideal.energyDb, p.name);
      naiveEnergy.take(naive.energyDb, p.name);
      synthLine.take(synth.strongestDb, p.name);
      idealLine.take(ideal.strongestDb, p.name);
      naiveLine.take(naive.strongestDb, p.name);
      // The gap is taken note by note, so its worst may lie elsewhere than the worst energy. With
      // -70 against -75 at one note and -60 against -62 at another, the energy line names the
      // second and this one the first, at +5.
      excess.take(synth.energyDb - ideal.energyDb, p.name);
    } else {
      extraEnergy.take(synth.energyDb, p.name);
      extraExcess.take(synth.energyDb - ideal.energyDb, p.name);
    }
  }
  // A period of whole frames makes the rounding error repeat with the wave, so it adds no lines
  // between the harmonics.
  std::printf(
      "  (the beep's period is 60 frames exactly: whatever rounding adds falls on its own odd harmonics)\n");
  std::printf("Worst over notes 1..%d:\n", kNotes);
  std::printf("  energy:          synth %6.1f dB (%s), ideal %6.1f dB (%s), naive %6.1f dB (%s)\n",
              synthEnergy.db, synthEnergy.where.c_str(), idealEnergy.db, idealEnergy.where.c_str(),
              naiveEnergy.db, naiveEnergy.where.c_str());
  std::printf("  strongest line:  synth %6.1f dB (%s), ideal %6.1f dB (%s), naive %6.1f dB (%s)\n",
              synthLine.db, synthLine.where.c_str(), idealLine.db, idealLine.where.c_str(), naiveLine.db,
              naiveLine.where.c_str());
  std::printf("  synth above ideal: %+.1f dB (%s)\n", excess.db, excess.where.c_str());
  // The table gets the strongest single line over the guitar's notes, not the summed energy.
  printResult("aliasing.synth", synthLine);
  printResult("aliasing.ideal", idealLine);
  printResult("aliasing.naive", naiveLine);
  std::printf("Metronome and beep: worst energy %.1f dB (%s), %+.1f dB above ideal (%s)\n\n", extraEnergy.db,
              extraEnergy.where.c_str(), extraExcess.db, extraExcess.where.c_str());
}

// Measures the high band around pitch changes and, as a baseline, in steady tones where nothing
// changes, so that a join's figure can be read against what the wave has anyway.
void printJoins() {
  const std::vector<Pitch> pitches = allPitches();
  // Mid-note: windows of the same size as around a join, through the middle of a steady tone.
  HighBand midSynth, midIdeal;
  std::string midPeakAt, midRmsAt;
  for (const Pitch& p : pitches) {
    const auto synth = renderSteady(p.hz, kSteadyFrames);
    const auto ideal = idealSquare(p.hz, kSteadyFrames);
    // The margin of 1000 frames keeps the window inside the samples at both ends. The step shifts
    // it within the wave: for the beep's period of 60 frames, 1999 moves it on by 19.
    for (std::size_t centre = kSteadyFrom + 1000; centre + 1000 < synth.size(); centre += 1999) {
      const HighBand s = highBand(synth, centre);
      const HighBand i = highBand(ideal, centre);
      // The comma makes both assignments one statement under the if; a semicolon there would
      // update the name every time. Peak and RMS are tracked apart and may come from different
      // pitches.
      if (s.peak > midSynth.peak) midSynth.peak = s.peak, midPeakAt = p.name;
      if (s.rms > midSynth.rms) midSynth.rms = s.rms, midRmsAt = p.name;
      midIdeal.peak = std::max(midIdeal.peak, i.peak);
      midIdeal.rms = std::max(midIdeal.rms, i.rms);
    }
  }
  // Every join between two pitches, at three places in the wave; the guitar's notes apart from
  // the joins to and from the metronome's ticks and the beep.
  constexpr std::int64_t kJoinFrames[] = {9600, 9611, 9637};
  // A join counts as the guitar's only when both of its pitches are guitar notes; one tick or beep
  // on either side puts it in the others.
  struct Joins {
    HighBand worst;
    std::string peakAt, rmsAt;
    int count = 0;
  } guitar, others;
  for (std::size_t a = 0; a < pitches.size(); ++a) {
    for (std::size_t b = 0; b < pitches.size(); ++b) {
      // A pitch followed by itself is no change of pitch. Both directions of each pair are
      // measured, since a -> b and b -> a are separate turns of the loops.
      if (a == b) continue;
      Joins& joins = a < kNotes && b < kNotes ? guitar : others;
      // For the beep's 60-frame period these fall 0, 11 and 37 frames into a period, so a join is
      // not judged by one lucky phase.
      for (const std::int64_t at : kJoinFrames) {
        const auto s = renderJoin(pitches[a].hz, pitches[b].hz, at, at + 2400);
        const HighBand h = highBand(s, static_cast<std::size_t>(at));
        const std::string name = pitches[a].name + " -> " + pitches[b].name;
        if (h.peak > joins.worst.peak) joins.worst.peak = h.peak, joins.peakAt = name;
        if (h.rms > joins.worst.rms) joins.worst.rms = h.rms, joins.rmsAt = name;
        ++joins.count;
      }
    }
  }
  std::printf("Above %.1f kHz, LSB, in 128 frames (16-bit):\n", kHighBandHz / 1000);
  for (const Joins* joins : {&guitar, &others}) {
    std::printf("  %-32s peak %7.2f (%s), RMS %7.2f (%s)\n",
                (std::to_string(joins->count) +
                 (joins == &guitar ? " joins of notes 1..37:" : " joins with o5 or beep:"))
                    .c_str(),
                joins->worst.peak, joins->peakAt.c_str(), joins->worst.rms, joins->rmsAt.c_str());
  }
  // These joins are already among the guitar's above; here the worst of the three places is shown
  // for this one pair.
  HighBand octave;
  for (const std::int64_t at : kJoinFrames) {
    const HighBand h =
        highBand(renderJoin(noteHz(21), noteHz(9), at, at + 2400), static_cast<std::size_t>(at));
    octave.peak = std::max(octave.peak, h.peak);
    octave.rms = std::max(octave.rms, h.rms);
  }
  std::printf("  %-32s peak %7.2f, RMS %7.2f\n", "the octave C4 -> C3 (21 -> 9):", octave.peak, octave.rms);
  std::printf("  %-32s peak %7.2f (%s), RMS %7.2f (%s)\n", "mid-note, synth:", midSynth.peak,
              midPeakAt.c_str(), midSynth.rms, midRmsAt.c_str());
  std::printf("  %-32s peak %7.2f, RMS %7.2f\n\n", "mid-note, ideal:", midIdeal.peak, midIdeal.rms);
}

// Milliseconds of work per second of audio, the best of a few runs.
double renderCost(const std::vector<ScheduledTone>& tones, std::int64_t frames) {
  // The minimum is kept because other work on the machine can only lengthen a run.
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    // Each run starts with a fresh synthesiser, and adding the tones and allocating the buffer
    // stay outside the timed stretch.
    SquareSynth synth;
    synth.add(tones);
    std::vector<std::int16_t> buffer(512);
    const auto start = std::chrono::steady_clock::now();
    // Whole chunks are rendered, so the last may run past the end: 1000 frames take two chunks,
    // 1024 frames.
    for (std::int64_t first = 0; first < frames; first += 512) synth.render(first, buffer);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
  }
  // 0.02 s of work for 10 s of audio gives 2 ms per second. The frame count must not be zero.
  return 1000.0 * best / (static_cast<double>(frames) / kRate);
}

void printCost() {
  constexpr std::int64_t kFrames = 10 * kRate;
  std::vector<ScheduledTone> legato;
  // Each tone ends on the frame where the next begins, so there is no silence to make rendering
  // cheaper. The remainder returns to note 1 after the last.
  for (std::int64_t at = 0, n = 0; at < kFrames; at += kRate / 8, ++n) {
    legato.push_back({noteHz(1 + static_cast<int>(n % kNotes)), at, at + kRate / 8, at + kRate / 8});
  }
  // The held tones span the whole length, giving the cost without any joins.
  const ScheduledTone low{noteHz(1), 0, kFrames, kFrames};
  const ScheduledTone tick{MusicMacro::frequencyHz(5, 11), 0, kFrames, kFrames};
  std::printf("Render cost, ms per second of audio (16-bit, chunks of 512):\n");
  std::printf("  %-34s %6.2f\n", "low E held", renderCost({low}, kFrames));
  std::printf("  %-34s %6.2f\n", "notes 1..37 legato, eighths at t120", renderCost(legato, kFrames));
  std::printf("  %-34s %6.2f\n", "o5 b held (the metronome's top)", renderCost({tick}, kFrames));
}

}  // namespace

// The three parts share no state and can run in any order. The exit status is 0 whatever the
// figures are, so a worse synthesiser shows only in the output.
int main() {
  printSpectra();
  printJoins();
  printCost();
  return 0;
}
