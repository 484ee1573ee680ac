#pragma once

// Measurements of the synthesiser's sound, shared by its benchmark and its spectral test so that
// both judge it the same way. Everything works on 16-bit output, the samples the device gets.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "platform/music_macro.h"
#include "platform/sound_timeline.h"
#include "platform/square_synth.h"

namespace fw::synth_measurements {

constexpr int kRate = kSampleRateHz;
constexpr int kNotes = 37;  // the guitar's range: E2 to E5 (o0 e .. o3 e)
constexpr double kBeepHz = 800;

// Note 1 is the low E (o0 e), each further note a semitone higher.
inline double noteHz(int note) {
  return MusicMacro::frequencyHz(0, 3 + note);
}

// A level relative to another one, in dB; energies (squared amplitudes) in, power dB out.
inline double energyDb(double energy, double reference) {
  return 10.0 * std::log10(std::max(energy, 1e-300) / reference);
}

// One tone on the timeline from frame 0, or two joined legato at joinFrame, rendered to 16 bits
// in chunks of an audio device's size.
inline std::vector<std::int16_t> renderTones(std::span<const ScheduledTone> tones, std::int64_t frames) {
  SquareSynth synth;
  synth.add(tones);
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames));
  constexpr std::size_t kChunk = 512;
  for (std::size_t first = 0; first < out.size(); first += kChunk) {
    synth.render(static_cast<std::int64_t>(first),
                 std::span(out).subspan(first, std::min(kChunk, out.size() - first)));
  }
  return out;
}

inline std::vector<std::int16_t> renderSteady(double hz, std::int64_t frames) {
  const ScheduledTone tone{hz, 0, frames, frames};
  return renderTones(std::span(&tone, 1), frames);
}

inline std::vector<std::int16_t> renderJoin(double fromHz, double toHz, std::int64_t joinFrame,
                                            std::int64_t frames) {
  const ScheduledTone tones[] = {{fromHz, 0, joinFrame, joinFrame}, {toHz, joinFrame, frames, frames}};
  return renderTones(tones, frames);
}

inline std::int16_t toSixteenBits(double sample) {
  return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0, 1.0) * 32767.0));
}

// What the synthesiser aims at: every odd harmonic up to kHighestHarmonicHz at the square's
// level, summed exactly (in double) and only then rounded to 16 bits. It starts at the crest, as a
// tone from silence does.
inline std::vector<std::int16_t> idealSquare(double hz, std::size_t frames) {
  std::vector<double> sum(frames, 0.0);
  for (int k = 1; k * hz <= SquareSynth::kHighestHarmonicHz; k += 2) {
    // A rotating phasor per harmonic: sin(k * 2 pi f t + k pi / 2).
    const double step = 2.0 * std::numbers::pi * k * hz / kRate;
    const std::complex<double> turn(std::cos(step), std::sin(step));
    std::complex<double> phasor = std::polar(1.0, k * std::numbers::pi / 2);
    const double weight = SquareSynth::kAmplitude * 4.0 / (std::numbers::pi * k);
    for (std::size_t i = 0; i < frames; ++i) {
      sum[i] += weight * phasor.imag();
      phasor *= turn;
      // Keep the phasor on the unit circle over long runs.
      if ((i & 1023) == 1023) phasor /= std::abs(phasor);
    }
  }
  std::vector<std::int16_t> out(frames);
  for (std::size_t i = 0; i < frames; ++i) out[i] = toSixteenBits(sum[i]);
  return out;
}

// The square as a switch would make it, with every edge on a sample.
inline std::vector<std::int16_t> naiveSquare(double hz, std::size_t frames) {
  std::vector<std::int16_t> out(frames);
  double phase = 0.25;
  for (std::size_t i = 0; i < frames; ++i) {
    out[i] = toSixteenBits(phase < 0.5 ? SquareSynth::kAmplitude : -SquareSynth::kAmplitude);
    phase += hz / kRate;
    phase -= std::floor(phase);
  }
  return out;
}

// The measurement's own Bessel function, written apart from the synthesiser's on purpose: the
// spectrum's window must not share a fault with the filter it judges, so neither borrows the other's.
inline double besselI0(double x) {
  double term = 1;
  double sum = 1;
  for (int k = 1; term > 1e-17 * sum; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

inline std::vector<double> kaiserWindow(std::size_t n, double beta) {
  std::vector<double> w(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
    w[i] = besselI0(beta * std::sqrt(std::max(0.0, 1.0 - x * x))) / besselI0(beta);
  }
  return w;
}

// In-place radix-2 FFT; the size is a power of two.
inline void fft(std::vector<std::complex<double>>& x) {
  const std::size_t n = x.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  std::vector<std::complex<double>> twiddle(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k) {
    twiddle[k] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const std::size_t half = length / 2;
    const std::size_t stride = n / length;
    for (std::size_t start = 0; start < n; start += length) {
      for (std::size_t k = 0; k < half; ++k) {
        const std::complex<double> odd = x[start + k + half] * twiddle[k * stride];
        x[start + k + half] = x[start + k] - odd;
        x[start + k] += odd;
      }
    }
  }
}

// The steady spectrum of a tone: how much of its energy is not at an odd harmonic of its pitch.
struct NonOddHarmonics {
  double energyDb;     // all of it together, relative to the fundamental
  double strongestDb;  // its strongest single line (FFT bin), relative to the fundamental's peak
};

// Measured over kSpectrumFrames from `from`, through a Kaiser window whose side lobes lie far
// below anything 16 bits can show, so that what is found is in the signal, not in the window.
constexpr std::size_t kSpectrumFrames = 1 << 15;
constexpr double kSpectrumWindowBeta = 20;
// Bins either side of a line that its main lobe covers, with room.
constexpr int kLineHalfWidthBins = 9;

inline NonOddHarmonics nonOddHarmonics(std::span<const std::int16_t> samples, std::size_t from, double hz) {
  static const std::vector<double> window = kaiserWindow(kSpectrumFrames, kSpectrumWindowBeta);
  std::vector<std::complex<double>> x(kSpectrumFrames);
  for (std::size_t i = 0; i < kSpectrumFrames; ++i) x[i] = window[i] * samples[from + i];
  fft(x);
  const std::size_t bins = kSpectrumFrames / 2 + 1;
  const double binHz = static_cast<double>(kRate) / static_cast<double>(kSpectrumFrames);
  std::vector<bool> odd(bins, false);
  for (int k = 1; k * hz < kRate / 2.0; k += 2) {
    const auto centre = static_cast<long>(std::lround(k * hz / binHz));
    for (long b = centre - kLineHalfWidthBins; b <= centre + kLineHalfWidthBins; ++b) {
      if (b >= 0 && b < static_cast<long>(bins)) odd[static_cast<std::size_t>(b)] = true;
    }
  }
  const auto fundamentalBin = static_cast<long>(std::lround(hz / binHz));
  double fundamental = 0;
  double fundamentalPeak = 0;
  for (long b = fundamentalBin - kLineHalfWidthBins; b <= fundamentalBin + kLineHalfWidthBins; ++b) {
    const double e = std::norm(x[static_cast<std::size_t>(b)]);
    fundamental += e;
    fundamentalPeak = std::max(fundamentalPeak, e);
  }
  double rest = 0;
  double strongest = 0;
  for (std::size_t b = 0; b < bins; ++b) {
    if (odd[b]) continue;
    const double e = std::norm(x[b]);
    rest += e;
    strongest = std::max(strongest, e);
  }
  return {energyDb(rest, fundamental), energyDb(strongest, fundamentalPeak)};
}

// Where a steady tone is measured: past the attack, and past anything the start leaves behind.
constexpr std::size_t kSteadyFrom = 4800;
constexpr std::int64_t kSteadyFrames = kSteadyFrom + kSpectrumFrames;

// The part of a sound above kHighBandHz, by a linear-phase FIR high-pass that holds back
// everything up to kHighestHarmonicHz by more than 100 dB: what is left is the sound's content
// above its harmonics, in LSB.
constexpr double kHighBandHz = 20500;
constexpr int kHighPassTaps = 801;

inline const std::vector<double>& highPass() {
  static const std::vector<double> taps = [] {
    const double cutoff = (kHighBandHz + SquareSynth::kHighestHarmonicHz) / 2 / kRate;  // cycles/sample
    const std::vector<double> w = kaiserWindow(kHighPassTaps, 10.5);
    std::vector<double> h(kHighPassTaps);
    const int middle = kHighPassTaps / 2;
    for (int i = 0; i < kHighPassTaps; ++i) {
      const int n = i - middle;
      const double lowPass =
          n == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * n) / (std::numbers::pi * n);
      h[static_cast<std::size_t>(i)] = ((n == 0 ? 1.0 : 0.0) - lowPass) * w[static_cast<std::size_t>(i)];
    }
    return h;
  }();
  return taps;
}

struct HighBand {
  double peak = 0;  // LSB
  double rms = 0;   // LSB
};

// The high band over the frames [centre - frames / 2, centre + frames / 2).
inline HighBand highBand(std::span<const std::int16_t> samples, std::size_t centre,
                         std::size_t frames = 128) {
  const std::vector<double>& h = highPass();
  const std::size_t middle = h.size() / 2;
  HighBand result;
  double energy = 0;
  for (std::size_t i = centre - frames / 2; i < centre + frames / 2; ++i) {
    double y = 0;
    for (std::size_t j = 0; j < h.size(); ++j) y += h[j] * samples[i + j - middle];
    result.peak = std::max(result.peak, std::abs(y));
    energy += y * y;
  }
  result.rms = std::sqrt(energy / static_cast<double>(frames));
  return result;
}

}  // namespace fw::synth_measurements
