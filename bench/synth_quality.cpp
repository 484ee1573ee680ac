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

struct Worst {
  double db = -1000;
  std::string where;
  void take(double value, const std::string& at) {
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

std::string noteName(int note) {
  static const char* const names[] = {"c", "c+", "d", "d+", "e", "f", "f+", "g", "g+", "a", "a+", "b"};
  const int semitone = 3 + note;  // above o0 c
  return "o" + std::to_string(semitone / 12) + " " + names[semitone % 12];
}

void printSpectra() {
  std::printf(
      "Energy not at an odd harmonic, dB relative to the fundamental (16-bit, %zu frames, Kaiser %g):\n",
      kSpectrumFrames, kSpectrumWindowBeta);
  std::printf("  all of it together, and its strongest single line (bin)\n");
  std::printf("  %-12s %9s | %8s %8s %8s | %8s %8s %8s\n", "note", "Hz", "synth", "ideal", "naive", "synth",
              "ideal", "naive");
  std::vector<Pitch> pitches;
  for (int n = 1; n <= kNotes; ++n) pitches.push_back({std::to_string(n) + " " + noteName(n), noteHz(n)});
  static const char* const metronome[] = {"c", "c+", "d", "d+", "e", "f", "f+", "g", "g+", "a", "a+", "b"};
  for (int s = 0; s < 12; ++s)
    pitches.push_back({std::string("o5 ") + metronome[s], MusicMacro::frequencyHz(5, s)});
  pitches.push_back({"beep", kBeepHz});

  Worst synthEnergy, idealEnergy, naiveEnergy, synthLine, idealLine, naiveLine, excess;
  Worst extraEnergy, extraExcess;
  for (std::size_t i = 0; i < pitches.size(); ++i) {
    const Pitch& p = pitches[i];
    const bool guitar = i < kNotes;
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
      excess.take(synth.energyDb - ideal.energyDb, p.name);
    } else {
      extraEnergy.take(synth.energyDb, p.name);
      extraExcess.take(synth.energyDb - ideal.energyDb, p.name);
    }
  }
  std::printf("Worst over notes 1..%d:\n", kNotes);
  std::printf("  energy:          synth %6.1f dB (%s), ideal %6.1f dB (%s), naive %6.1f dB (%s)\n",
              synthEnergy.db, synthEnergy.where.c_str(), idealEnergy.db, idealEnergy.where.c_str(),
              naiveEnergy.db, naiveEnergy.where.c_str());
  std::printf("  strongest line:  synth %6.1f dB (%s), ideal %6.1f dB (%s), naive %6.1f dB (%s)\n",
              synthLine.db, synthLine.where.c_str(), idealLine.db, idealLine.where.c_str(), naiveLine.db,
              naiveLine.where.c_str());
  std::printf("  synth above ideal: %+.1f dB (%s)\n", excess.db, excess.where.c_str());
  std::printf("Metronome and beep: worst energy %.1f dB (%s), %+.1f dB above ideal (%s)\n\n", extraEnergy.db,
              extraEnergy.where.c_str(), extraExcess.db, extraExcess.where.c_str());
}

void printJoins() {
  // Mid-note: windows of the same size as around a join, through the middle of a steady tone.
  HighBand midSynth, midIdeal;
  std::string midPeakAt, midRmsAt;
  for (int n = 1; n <= kNotes; ++n) {
    const auto synth = renderSteady(noteHz(n), kSteadyFrames);
    const auto ideal = idealSquare(noteHz(n), kSteadyFrames);
    for (std::size_t centre = kSteadyFrom + 1000; centre + 1000 < synth.size(); centre += 1999) {
      const HighBand s = highBand(synth, centre);
      const HighBand i = highBand(ideal, centre);
      if (s.peak > midSynth.peak) midSynth.peak = s.peak, midPeakAt = noteName(n);
      if (s.rms > midSynth.rms) midSynth.rms = s.rms, midRmsAt = noteName(n);
      midIdeal.peak = std::max(midIdeal.peak, i.peak);
      midIdeal.rms = std::max(midIdeal.rms, i.rms);
    }
  }
  // Every join between two notes, at three places in the wave.
  constexpr std::int64_t kJoinFrames[] = {9600, 9611, 9637};
  HighBand join;
  std::string joinPeakAt, joinRmsAt;
  int joins = 0;
  for (int a = 1; a <= kNotes; ++a) {
    for (int b = 1; b <= kNotes; ++b) {
      if (a == b) continue;
      for (const std::int64_t at : kJoinFrames) {
        const auto s = renderJoin(noteHz(a), noteHz(b), at, at + 2400);
        const HighBand h = highBand(s, static_cast<std::size_t>(at));
        const std::string name = noteName(a) + " -> " + noteName(b);
        if (h.peak > join.peak) join.peak = h.peak, joinPeakAt = name;
        if (h.rms > join.rms) join.rms = h.rms, joinRmsAt = name;
        ++joins;
      }
    }
  }
  std::printf("Above %.1f kHz, LSB, in 128 frames (16-bit):\n", kHighBandHz / 1000);
  std::printf("  around %d legato joins: peak %7.2f (%s), RMS %7.2f (%s)\n", joins, join.peak,
              joinPeakAt.c_str(), join.rms, joinRmsAt.c_str());
  std::printf("  mid-note, synth:        peak %7.2f (%s), RMS %7.2f (%s)\n", midSynth.peak, midPeakAt.c_str(),
              midSynth.rms, midRmsAt.c_str());
  std::printf("  mid-note, ideal:        peak %7.2f, RMS %7.2f\n\n", midIdeal.peak, midIdeal.rms);
}

// Milliseconds of work per second of audio, the best of a few runs.
double renderCost(const std::vector<ScheduledTone>& tones, std::int64_t frames) {
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    SquareSynth synth;
    synth.add(tones);
    std::vector<std::int16_t> buffer(512);
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t first = 0; first < frames; first += 512) synth.render(first, buffer);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
  }
  return 1000.0 * best / (static_cast<double>(frames) / kRate);
}

void printCost() {
  constexpr std::int64_t kFrames = 10 * kRate;
  std::vector<ScheduledTone> legato;
  for (std::int64_t at = 0, n = 0; at < kFrames; at += kRate / 8, ++n) {
    legato.push_back({noteHz(1 + static_cast<int>(n % kNotes)), at, at + kRate / 8, at + kRate / 8});
  }
  const ScheduledTone low{noteHz(1), 0, kFrames, kFrames};
  const ScheduledTone tick{MusicMacro::frequencyHz(5, 11), 0, kFrames, kFrames};
  std::printf("Render cost, ms per second of audio (16-bit, chunks of 512):\n");
  std::printf("  %-34s %6.2f\n", "low E held", renderCost({low}, kFrames));
  std::printf("  %-34s %6.2f\n", "notes 1..37 legato, eighths at t120", renderCost(legato, kFrames));
  std::printf("  %-34s %6.2f\n", "o5 b held (the metronome's top)", renderCost({tick}, kFrames));
}

}  // namespace

int main() {
  printSpectra();
  printJoins();
  printCost();
  return 0;
}
