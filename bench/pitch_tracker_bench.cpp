// The pitch and onset tracker on tones made by sox: every semitone from E2 to E6 plucked clean, with
// noise at 18 dB below the tone, and with its fundamental cut by 20 dB, and a run of eight plucks.
// Prints its figures as "result KEY VALUE UNIT [WHERE]" lines and a table beside the goals.
//
// usage: fretwise_bench_pitch_tracker   (sox on the PATH)

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "headless_script.h"
#include "platform/onset_detector.h"
#include "platform/pitch_tracker.h"

namespace {

namespace fs = std::filesystem;
using fw::PitchReading;
using fw::PitchTracker;

// Sox is asked for this rate in every synth command, and seconds become sample indices through it,
// so the generated sounds and the measuring agree on time.
constexpr int kRate = fw::kInputRateHz;
constexpr double kToneSeconds = 2.0;
// Each tone is measured over this stretch, past its attack and before it has died away.
constexpr double kSteadyFrom = 0.1, kSteadyTo = 1.0;
constexpr double kSnrDb = 18;
// Length of each pluck in the run. Pluck k is taken to start at k times this, so the slices joined
// in main must keep exactly this length.
constexpr double kPluckSeconds = 0.5;
constexpr int kPlucks = 8;

const char* kLetters[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Octaves change at C and MIDI 60 is C4: 40 gives 40 % 12 = 4, "E", and 40 / 12 - 1 = 2, so "E2".
// The name goes unquoted into a shell command; the # in "C#3" is harmless there, since it starts a
// comment only at the beginning of a word.
std::string noteName(int midi) {
  return std::string(kLetters[midi % 12]) + std::to_string(midi / 12 - 1);
}
// Equal temperament from A4 = 440 Hz at MIDI 69: note 57 is 12 semitones lower and gives 220 Hz,
// note 40 gives about 82.407 Hz.
double noteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Holds every sound file of the run. The helpers below build their paths from it, so main sets it
// before making the first sound.
fs::path work;

// Runs a sox command to its end, then reads the file it wrote. Any failure ends the program, so
// callers use the samples without checking and no figure is computed from a missing sound.
std::vector<float> run(const std::string& command, const fs::path& file) {
  if (std::system(command.c_str()) != 0) {
    std::cerr << "failed: " << command << "\n";
    std::exit(1);
  }
  std::vector<float> samples;
  std::string error;
  if (!fw::readInputSound(file, samples, error)) {
    std::cerr << file << ": " << error << "\n";
    std::exit(1);
  }
  return samples;
}

std::vector<float> pluck(int midi, double seconds) {
  // The length is part of the name because main plucks the same note at two lengths: note 40 gives
  // pluck_40_2.000000.wav and pluck_40_0.500000.wav, and neither overwrites the other.
  const fs::path file = work / ("pluck_" + std::to_string(midi) + "_" + std::to_string(seconds) + ".wav");
  return run("sox -q -n -r " + std::to_string(kRate) + " -b 16 -c 1 " + file.string() + " synth " +
                 std::to_string(seconds) + " pluck " + noteName(midi),
             file);
}

// Lowers a band one Q wide around the fundamental by 20 dB and leaves the overtones to dominate,
// which tempts a tracker to report a pitch in the wrong octave.
std::vector<float> weakFundamental(int midi) {
  const fs::path clean = work / ("weak_in_" + std::to_string(midi) + ".wav");
  const fs::path file = work / ("weak_" + std::to_string(midi) + ".wav");
  // Only the file matters here, as the input of the equalizer command below; the samples that
  // run() returns are dropped.
  run("sox -q -n -r " + std::to_string(kRate) + " -b 16 -c 1 " + clean.string() + " synth " +
          std::to_string(kToneSeconds) + " pluck " + noteName(midi),
      clean);
  char band[64];
  std::snprintf(band, sizeof band, "%.3f", noteHz(midi));
  return run("sox -q " + clean.string() + " " + file.string() + " equalizer " + band + " 1q -20", file);
}

std::vector<float> noise() {
  const fs::path file = work / "noise.wav";
  return run("sox -q -n -r " + std::to_string(kRate) + " -b 16 -c 1 " + file.string() + " synth " +
                 std::to_string(kToneSeconds) + " whitenoise",
             file);
}

// Root mean square over [from, to) seconds, cut short at the end of the samples; a stretch with no
// samples gives 0 instead of a division by zero.
double rms(const std::vector<float>& samples, double from, double to) {
  double sum = 0;
  std::size_t count = 0;
  const auto end = std::min(samples.size(), static_cast<std::size_t>(to * kRate));
  for (auto i = static_cast<std::size_t>(from * kRate); i < end; ++i) {
    sum += samples[i] * samples[i];
    ++count;
  }
  return count ? std::sqrt(sum / static_cast<double>(count)) : 0;
}

// The tone with noise at kSnrDb below its level over the steady stretch.
std::vector<float> noisy(std::vector<float> tone, const std::vector<float>& noiseSamples) {
  // The ratio of the levels brings the noise up or down to the tone, and 10^(-18/20), about 0.126,
  // then sets it 18 dB lower. With a tone at 0.1 and noise at 0.5 the gain is 0.2 x 0.126 = 0.025.
  const double gain =
      rms(tone, kSteadyFrom, kSteadyTo) / rms(noiseSamples, 0, kToneSeconds) * std::pow(10.0, -kSnrDb / 20);
  for (std::size_t i = 0; i < tone.size() && i < noiseSamples.size(); ++i)
    tone[i] += static_cast<float>(gain * noiseSamples[i]);
  return tone;
}

// A new tracker for each sound, so nothing heard in one tone can affect the readings of the next.
std::vector<PitchReading> track(const std::vector<float>& samples) {
  PitchTracker tracker;
  std::vector<PitchReading> readings;
  tracker.feed(samples, readings);
  return readings;
}

// Takes a copy, since sorting reorders it. An even count averages the middle two; an empty list
// gives NAN, which is how a tone without a single pitched reading shows up.
double median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct ToneFigures {
  double error = NAN;  // |median reading - the note| in cents
  // Counts readings with and without a pitch, so main subtracts `unvoiced` to get the number that
  // could have had an octave error.
  int readings = 0;
  int octaveErrors = 0;  // readings half an octave or more off
  int unvoiced = 0;      // readings in the steady stretch without a pitch
};

ToneFigures toneFigures(const std::vector<float>& samples, int midi) {
  ToneFigures figures;
  std::vector<double> cents;
  for (const PitchReading& reading : track(samples)) {
    if (reading.seconds < kSteadyFrom || reading.seconds > kSteadyTo) continue;
    ++figures.readings;
    // Without a frequency there is no distance in cents to take, so the reading is counted but
    // stays out of the median and the octave errors.
    if (reading.frequencyHz <= 0) {
      ++figures.unvoiced;
      continue;
    }
    const double off = fw::centsBetween(noteHz(midi), reading.frequencyHz);
    // An octave is 1200 cents. A reading this far off still joins `cents`, so frequent octave
    // errors move the median too.
    if (std::abs(off) >= 600) ++figures.octaveErrors;
    cents.push_back(off);
  }
  // The sign is dropped only after the median, so scatter on both sides of the note cancels: -2, 1
  // and 3 cents give an error of 1.
  figures.error = std::abs(median(cents));
  return figures;
}

// Fields are separated by spaces, so units and places are written with underscores, as in "of_8",
// to stay one field each.
void result(const std::string& key, double value, const std::string& unit, const std::string& where = "") {
  std::printf("result %s %.4f %s%s%s\n", key.c_str(), value, unit.c_str(), where.empty() ? "" : " ",
              where.c_str());
}

}  // namespace

int main() {
  char pattern[] = "/tmp/fretwise_pitch_bench_XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  work = pattern;
  constexpr int kLowest = 40, kHighest = 88;  // E2 .. E6
  const std::vector<float> noiseSamples = noise();

  std::vector<double> cleanErrors;
  double worstClean = 0;
  std::string worstCleanNote;
  int unvoicedNoisy = 0, octaveNoisy = 0, readingsNoisy = 0, octaveWeak = 0, readingsWeak = 0, unvoiced = 0;
  double worstNoisy = 0;
  std::string worstNoisyNote;
  for (int midi = kLowest; midi <= kHighest; ++midi) {
    const std::vector<float> clean = pluck(midi, kToneSeconds);
    const ToneFigures c = toneFigures(clean, midi);
    cleanErrors.push_back(c.error);
    unvoiced += c.unvoiced;
    if (!(c.error <= worstClean)) {
      worstClean = c.error;
      worstCleanNote = noteName(midi);
    }
    const ToneFigures n = toneFigures(noisy(clean, noiseSamples), midi);
    octaveNoisy += n.octaveErrors;
    readingsNoisy += n.readings - n.unvoiced;
    unvoicedNoisy += n.unvoiced;
    if (!(n.error <= worstNoisy)) {
      worstNoisy = n.error;
      worstNoisyNote = noteName(midi);
    }
    const ToneFigures w = toneFigures(weakFundamental(midi), midi);
    octaveWeak += w.octaveErrors;
    readingsWeak += w.readings - w.unvoiced;
  }
  const double medianClean = median(cleanErrors);
  result("clean.median_error", medianClean, "cents");
  result("clean.worst_error", worstClean, "cents", worstCleanNote);
  result("clean.unvoiced", unvoiced, "readings");
  result("noisy.unvoiced", unvoicedNoisy, "readings");
  result("noisy.octave_errors", octaveNoisy, "readings", std::to_string(readingsNoisy) + "_readings");
  result("noisy.worst_error", worstNoisy, "cents", worstNoisyNote);
  result("weak.octave_errors", octaveWeak, "readings", std::to_string(readingsWeak) + "_readings");

  // A run of plucks: a rising and falling line across the neck, each pluck cut off by the next.
  const int line[kPlucks] = {40, 52, 47, 64, 59, 71, 76, 45};
  std::vector<float> plucks;
  for (const int midi : line) {
    const std::vector<float> one = pluck(midi, kPluckSeconds);
    plucks.insert(plucks.end(), one.begin(), one.end());
  }
  const std::vector<PitchReading> readings = track(plucks);
  int found = 0, falseOnsets = 0, pluckReadings = 0, pluckOctaveErrors = 0;
  double worstDelay = 0, worstSettle = 0;
  for (int k = 0; k < kPlucks; ++k) {
    const double onset = k * kPluckSeconds;
    const double end = onset + kPluckSeconds;
    bool seen = false;
    for (const PitchReading& reading : readings) {
      if (!reading.onset || reading.seconds < onset || reading.seconds >= end) continue;
      if (!seen && reading.seconds - onset < 0.1) {
        seen = true;
        worstDelay = std::max(worstDelay, reading.seconds - onset);
      } else {
        ++falseOnsets;
      }
    }
    found += seen;
    // Settled: the first reading with a pitch from which every reading with a pitch up to 0.3 s into
    // the note is within 5 cents (one without a pitch shows nothing, rather than something wrong).
    double settled = NAN;
    for (const PitchReading& reading : readings) {
      if (reading.seconds > onset + 0.01 && reading.seconds < end && reading.frequencyHz > 0) {
        ++pluckReadings;
        if (std::abs(fw::centsBetween(noteHz(line[k]), reading.frequencyHz)) >= 600) ++pluckOctaveErrors;
      }
      if (reading.seconds <= onset || reading.seconds > onset + 0.3) continue;
      if (reading.frequencyHz <= 0) continue;
      const bool within = std::abs(fw::centsBetween(noteHz(line[k]), reading.frequencyHz)) <= 5;
      if (!within)
        settled = NAN;
      else if (std::isnan(settled))
        settled = reading.seconds - onset;
    }
    worstSettle = std::isnan(settled) || std::isinf(worstSettle) ? INFINITY : std::max(worstSettle, settled);
  }
  result("plucks.onsets_found", found, "of_" + std::to_string(kPlucks));
  result("plucks.false_onsets", falseOnsets, "onsets");
  result("plucks.worst_onset_delay", worstDelay * 1000, "ms");
  result("plucks.worst_settle", worstSettle * 1000, "ms");
  result("plucks.octave_errors", pluckOctaveErrors, "readings", std::to_string(pluckReadings) + "_readings");

  // The processor: a minute of plucks through the tracker, in blocks as listening feeds it.
  std::vector<float> minute;
  while (minute.size() < static_cast<std::size_t>(60 * kRate))
    minute.insert(minute.end(), plucks.begin(), plucks.end());
  PitchTracker tracker;
  // With the onset detector, which tells the tracker of each pluck as listening does: after each,
  // the tracker reads the window through the combs of the notes that ring on as well.
  fw::OnsetDetector detector;
  std::vector<PitchReading> out;
  std::vector<double> onsets;
  // Processor time, not wall time: other work on the machine does not count against the tracker.
  const std::clock_t start = std::clock();
  for (std::size_t at = 0; at < minute.size(); at += 1024) {
    const auto block =
        std::span<const float>(minute).subspan(at, std::min<std::size_t>(1024, minute.size() - at));
    onsets.clear();
    detector.feed(block, onsets);
    for (const double seconds : onsets) tracker.pluck(seconds);
    tracker.feed(block, out);
  }
  const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  const double signalSeconds = static_cast<double>(minute.size()) / kRate;
  result("cpu.per_hop", seconds / static_cast<double>(out.size()) * 1e6, "us");
  result("cpu.share", seconds / signalSeconds * 100, "%_of_a_core");

  std::printf("\nPitch tracker (window %d, hop %d, %d Hz), on sox's plucked tones E2..E6:\n",
              PitchTracker::Setup{}.windowFrames, PitchTracker::Setup{}.hopFrames, kRate);
  std::printf("  %-56s %-22s %-14s %s\n", "figure", "measured", "goal", "met");
  const auto row = [](const char* figure, const std::string& measured, const char* goal, bool met) {
    std::printf("  %-56s %-22s %-14s %s\n", figure, measured.c_str(), goal, met ? "yes" : "NO");
  };
  char text[64];
  std::snprintf(text, sizeof text, "%.3f cents", medianClean);
  row("median error, clean tones (49)", text, "<= 0.3 cent", medianClean <= 0.3);
  std::snprintf(text, sizeof text, "%.3f cents (%s)", worstClean, worstCleanNote.c_str());
  row("worst error, clean tones", text, "<= 1 cent", worstClean <= 1);
  std::snprintf(text, sizeof text, "%d of %d readings", octaveNoisy, readingsNoisy);
  row("octave errors, noise at 18 dB below the tone", text, "none", octaveNoisy == 0);
  std::snprintf(text, sizeof text, "%d of %d readings", octaveWeak, readingsWeak);
  row("octave errors, fundamental 20 dB down", text, "none", octaveWeak == 0);
  std::snprintf(text, sizeof text, "%.1f ms", worstSettle * 1000);
  row("within +-5 cents after an onset, worst of 8 plucks", text, "<= 30 ms", worstSettle <= 0.030);
  std::snprintf(text, sizeof text, "%d of %d readings", pluckOctaveErrors, pluckReadings);
  row("octave errors in the run, from 10 ms after each onset", text, "none", pluckOctaveErrors == 0);
  std::snprintf(text, sizeof text, "%d of %d, %d false", found, kPlucks, falseOnsets);
  row("onsets found in the run of plucks", text, "all, none false", found == kPlucks && falseOnsets == 0);
  std::snprintf(text, sizeof text, "%.2f %% (%.1f us a hop)", seconds / signalSeconds * 100,
                seconds / static_cast<double>(out.size()) * 1e6);
  row("processor while listening", text, "<= 2 % of a core", seconds / signalSeconds * 100 <= 2);
  fs::remove_all(work);
  return 0;
}
