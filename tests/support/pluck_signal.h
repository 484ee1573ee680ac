#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "platform/host.h"

namespace fw {

// Signals for the hearing tests, made by the tests themselves.

// The frequency of note n of the neck, 1 the open low E (82.41 Hz), in equal temperament.
inline double noteFrequencyHz(double n) {
  return 440.0 * std::pow(2.0, (n - 30.0) / 12.0);
}

// A plucked string by Karplus and Strong: a burst of noise going round a delay line one period
// long through a two-point average, which takes the high partials away first. The fractional
// part of the period is a linear interpolation, so the pitch is right within a few cents.
inline std::vector<float> karplusStrongPluck(double hz, double seconds, std::uint32_t seed,
                                             double level = 0.5) {
  const double period = kInputRateHz / hz - 0.5;  // the average delays half a sample
  const auto length = static_cast<std::size_t>(std::ceil(period)) + 2;
  std::vector<float> line(length);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (float& sample : line) sample = static_cast<float>(level) * noise(random);
  std::vector<float> out(static_cast<std::size_t>(seconds * kInputRateHz));
  // out[i] = average of the samples one period and one period plus one back.
  const auto whole = static_cast<std::size_t>(std::floor(period));
  const float fraction = static_cast<float>(period - static_cast<double>(whole));
  std::vector<float> history(line);  // the first period is the burst itself
  history.reserve(out.size() + length);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::size_t now = history.size();
    const auto back = [&](std::size_t d) { return history[now - d]; };
    const float delayed = (1 - fraction) * back(whole) + fraction * back(whole + 1);
    const float delayedMore = (1 - fraction) * back(whole + 1) + fraction * back(whole + 2);
    const float next = 0.996f * 0.5f * (delayed + delayedMore);
    history.push_back(next);
    out[i] = next;
  }
  return out;
}

// A steady tone of eight harmonics, the k-th at 1/k of the fundamental's level, or with the
// fundamental `fundamentalDb` quieter.
inline std::vector<float> harmonicTone(double hz, double seconds, double level = 0.3,
                                       double fundamentalDb = 0) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kInputRateHz));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kInputRateHz;
    double value = 0;
    for (int k = 1; k <= 8; ++k) {
      double amplitude = 1.0 / k;
      if (k == 1) amplitude *= std::pow(10.0, fundamentalDb / 20);
      if (hz * k < kInputRateHz / 2.0) value += amplitude * std::sin(2 * std::numbers::pi * hz * k * t);
    }
    out[i] = static_cast<float>(level * value / 2);
  }
  return out;
}

// A string of partials: the n-th (from 1) at n f0 sqrt(1 + B n^2), as a stiff string's partials run
// sharp, with amplitude amplitudes[n - 1] (of the whole tone's `level`), every partial dying away by
// `decayDbPerSecond`. B = 0 gives a harmonic tone.
inline std::vector<float> partialTone(double f0, double seconds, const std::vector<double>& amplitudes,
                                      double level = 0.3, double stiffness = 0, double decayDbPerSecond = 0) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kInputRateHz));
  double sum = 0;
  for (const double a : amplitudes) sum += a;
  for (std::size_t n = 1; n <= amplitudes.size(); ++n) {
    const double k = static_cast<double>(n);
    const double hz = k * f0 * std::sqrt(1 + stiffness * k * k);
    if (hz >= kInputRateHz / 2.0) break;
    const double amplitude = level * amplitudes[n - 1] / sum;
    const double step = 2 * std::numbers::pi * hz / kInputRateHz;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const double t = static_cast<double>(i) / kInputRateHz;
      out[i] += static_cast<float>(amplitude * std::pow(10.0, -decayDbPerSecond * t / 20) *
                                   std::sin(step * static_cast<double>(i) + 0.7 * k));
    }
  }
  return out;
}

// The frequency of a stiff string's first partial.
inline double firstPartialHz(double f0, double stiffness) {
  return f0 * std::sqrt(1 + stiffness);
}

// A steel string's low E as a microphone hears it: the fundamental 25 dB under the second partial,
// the odd partials weak beside the even ones, dying away as a plucked string does.
inline std::vector<float> weakFundamentalE2(double seconds) {
  const double second = 1.0;
  return partialTone(noteFrequencyHz(1), seconds,
                     {second * std::pow(10.0, -25.0 / 20), second, 0.18, 0.7, 0.12, 0.35, 0.06, 0.2}, 0.4, 0,
                     6);
}

// Mains hum: `mainsHz` and its harmonics up to the seventh, the odd ones strong as a transformer's
// buzz is, at `level` peak-ish; added to a signal.
inline void addHum(std::vector<float>& signal, double mainsHz, double level) {
  const double amplitudes[] = {1.0, 0.3, 0.5, 0.15, 0.25, 0.08, 0.12};
  for (std::size_t i = 0; i < signal.size(); ++i) {
    const double t = static_cast<double>(i) / kInputRateHz;
    double value = 0;
    for (std::size_t k = 0; k < std::size(amplitudes); ++k)
      value += amplitudes[k] * std::sin(2 * std::numbers::pi * mainsHz * static_cast<double>(k + 1) * t +
                                        0.3 * static_cast<double>(k));
    signal[i] += static_cast<float>(level * value / 2);
  }
}

inline double rmsOf(const std::vector<float>& signal, std::size_t from = 0, std::size_t to = 0) {
  if (to == 0 || to > signal.size()) to = signal.size();
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(signal[i]) * signal[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// White noise `snrDb` under the RMS of the signal's samples from..to, added to all of it.
inline void addWhiteNoise(std::vector<float>& signal, double snrDb, std::uint32_t seed, std::size_t from = 0,
                          std::size_t to = 0) {
  const double rms = rmsOf(signal, from, to) * std::pow(10.0, -snrDb / 20);
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, rms);
  for (float& sample : signal) sample += static_cast<float>(noise(random));
}

// White noise alone at an RMS of `db` dB of full scale: a quiet room through a microphone.
inline std::vector<float> roomNoise(double seconds, double db, std::uint32_t seed) {
  std::vector<float> out(static_cast<std::size_t>(seconds * kInputRateHz));
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, std::pow(10.0, db / 20));
  for (float& sample : out) sample = static_cast<float>(noise(random));
  return out;
}

// The signal scaled so that its loudest sample is `db` dB of full scale.
inline void scaleToPeakDb(std::vector<float>& signal, double db) {
  float peak = 0;
  for (const float sample : signal) peak = std::max(peak, std::abs(sample));
  if (peak == 0) return;
  const auto gain = static_cast<float>(std::pow(10.0, db / 20) / peak);
  for (float& sample : signal) sample *= gain;
}

}  // namespace fw

// ---- Plucks over a string that still rings (for the onset detector and listening play) ----
namespace fw {

// A run of plucks, note k plucked at starts[k] seconds, each ringing on `ringSeconds` into the one
// after it (less than 0: let go that long before it) before it is damped (over `fadeSeconds`, as a
// hand stops a string) and the last ringing `lastSeconds`; each coming up over `attackSeconds`
// (a pluck's burst at once, a soft one slower). The notes sum where they overlap, as strings do.
inline std::vector<float> ringingPlucks(const std::vector<int>& notes, const std::vector<double>& starts,
                                        double ringSeconds, double lastSeconds = 0.6,
                                        double attackSeconds = 0, double fadeSeconds = 0.02) {
  const double end = starts.back() + lastSeconds;
  std::vector<float> out(static_cast<std::size_t>(end * kInputRateHz) + 1, 0.0f);
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const double stop = k + 1 < notes.size() ? starts[k + 1] + ringSeconds : end;
    const std::vector<float> pluck = karplusStrongPluck(
        noteFrequencyHz(notes[k]), stop - starts[k] + fadeSeconds, static_cast<std::uint32_t>(k * 31 + 5));
    const auto first = static_cast<std::size_t>(std::lround(starts[k] * kInputRateHz));
    const auto fadeFrom = static_cast<std::size_t>((stop - starts[k]) * kInputRateHz);
    for (std::size_t i = 0; i < pluck.size() && first + i < out.size(); ++i) {
      const double t = static_cast<double>(i) / kInputRateHz;
      double gain = t < attackSeconds ? t / attackSeconds : 1.0;
      if (i >= fadeFrom) gain *= 1 - static_cast<double>(i - fadeFrom) / (fadeSeconds * kInputRateHz);
      if (gain < 0) gain = 0;
      out[first + i] += static_cast<float>(gain * pluck[i]);
    }
  }
  return out;
}

// The same run played softly with the flesh of the finger, as a sampled nylon string sounds: each
// note the harmonic tone, coming up over 5 ms and dying away over a second, with no burst of noise at
// its start, so that only its new partials tell its pluck from the string still ringing. An electric
// guitar's sampled notes come up slower, over `attackSeconds`.
inline std::vector<float> ringingSoftNotes(const std::vector<int>& notes, const std::vector<double>& starts,
                                           double ringSeconds, double lastSeconds = 0.6,
                                           double attackSeconds = 0.005) {
  const double end = starts.back() + lastSeconds;
  std::vector<float> out(static_cast<std::size_t>(end * kInputRateHz) + 1, 0.0f);
  const double fadeSeconds = 0.02;
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const double stop = k + 1 < notes.size() ? starts[k + 1] + ringSeconds : end;
    const std::vector<float> tone = harmonicTone(noteFrequencyHz(notes[k]), stop - starts[k] + fadeSeconds);
    const auto first = static_cast<std::size_t>(std::lround(starts[k] * kInputRateHz));
    for (std::size_t i = 0; i < tone.size() && first + i < out.size(); ++i) {
      const double t = static_cast<double>(i) / kInputRateHz;
      double gain = std::exp(-t) * (t < attackSeconds ? t / attackSeconds : 1.0);
      if (t > stop - starts[k]) gain *= 1 - (t - (stop - starts[k])) / fadeSeconds;
      if (gain < 0) gain = 0;
      out[first + i] += static_cast<float>(gain * tone[i]);
    }
  }
  return out;
}

// A pick's scrape along the string before each pluck: white noise `db` under full scale for the
// `seconds` before each start, added to the signal.
inline void addScrapes(std::vector<float>& signal, const std::vector<double>& starts, double seconds,
                       double db, std::uint32_t seed = 9) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, std::pow(10.0, db / 20));
  for (const double start : starts) {
    const auto from = static_cast<std::size_t>(std::max(0.0, (start - seconds) * kInputRateHz));
    const auto to = static_cast<std::size_t>(start * kInputRateHz);
    for (std::size_t i = from; i < to && i < signal.size(); ++i)
      signal[i] += static_cast<float>(noise(random));
  }
}

// Pluck times `noteSeconds` apart from `firstSeconds`, with note `shifted` moved by `shiftSeconds`
// (+ late, - early).
inline std::vector<double> evenStarts(std::size_t count, double noteSeconds, double firstSeconds = 0.2,
                                      int shifted = -1, double shiftSeconds = 0) {
  std::vector<double> starts;
  for (std::size_t k = 0; k < count; ++k)
    starts.push_back(firstSeconds + noteSeconds * static_cast<double>(k) +
                     (static_cast<int>(k) == shifted ? shiftSeconds : 0));
  return starts;
}

}  // namespace fw
