#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "pluck_signal.h"

namespace fw {

// Strums for the chord check's tests, made from the plucked strings of pluck_signal.h.

// One chord as a voicing sounds it: a MIDI key a string, lowest string first, nothing where muted.
using StrumNotes = std::vector<std::optional<int>>;

struct Strum {
  StrumNotes notes;
  double startSeconds = 0.5;  // the first string's pluck
  double gapSeconds = 0.015;  // between one string's pluck and the next's
  bool up = false;            // from the highest string down to the lowest
  double level = 0.3;         // each string's pluck, of full scale
  double cents = 0;           // every string this far out of tune, alternately sharp and flat
  std::uint32_t seed = 1;
};

// When each sounding string of a strum is plucked, in the strum's order, lowest string first.
inline std::vector<double> strumPluckSeconds(const Strum& strum) {
  std::vector<double> out(strum.notes.size(), -1);
  double at = strum.startSeconds;
  for (std::size_t i = 0; i < strum.notes.size(); ++i) {
    const std::size_t s = strum.up ? strum.notes.size() - 1 - i : i;
    if (!strum.notes[s]) continue;
    out[s] = at;
    at += strum.gapSeconds;
  }
  return out;
}

// Adds a strum to the signal (grown to hold it): each string a Karplus-Strong pluck that rings on
// to `untilSeconds`, where it is damped over 20 ms (as the next strum's hand stops it), or to the
// signal's end.
inline void addStrum(std::vector<float>& signal, const Strum& strum, double untilSeconds) {
  const auto end = static_cast<std::size_t>(untilSeconds * kInputRateHz);
  if (signal.size() < end) signal.resize(end, 0.0f);
  const std::vector<double> plucks = strumPluckSeconds(strum);
  const double fadeSeconds = 0.02;
  int sign = 1;
  for (std::size_t s = 0; s < strum.notes.size(); ++s) {
    if (!strum.notes[s]) continue;
    const double key = *strum.notes[s] + sign * strum.cents / 100;
    sign = -sign;
    const double seconds = untilSeconds - plucks[s];
    if (seconds <= 0) continue;
    const std::vector<float> pluck =
        karplusStrongPluck(440.0 * std::pow(2.0, (key - 69) / 12), seconds,
                           strum.seed * 97 + static_cast<std::uint32_t>(s), strum.level);
    const auto first = static_cast<std::size_t>(std::lround(plucks[s] * kInputRateHz));
    const auto fadeFrom = pluck.size() > static_cast<std::size_t>(fadeSeconds * kInputRateHz)
                              ? pluck.size() - static_cast<std::size_t>(fadeSeconds * kInputRateHz)
                              : 0;
    for (std::size_t i = 0; i < pluck.size() && first + i < signal.size(); ++i) {
      double gain = 1;
      if (i >= fadeFrom) gain = 1 - static_cast<double>(i - fadeFrom) / (fadeSeconds * kInputRateHz);
      signal[first + i] += static_cast<float>(gain * pluck[i]);
    }
  }
}

// A signal of `seconds` holding the strums in turn, each ringing until the next one's first pluck
// plus `ringSeconds` (0: damped as the next begins), the last to the end.
inline std::vector<float> strums(const std::vector<Strum>& all, double seconds, double ringSeconds = 0) {
  std::vector<float> signal(static_cast<std::size_t>(seconds * kInputRateHz), 0.0f);
  for (std::size_t k = 0; k < all.size(); ++k) {
    const double until = k + 1 < all.size() ? all[k + 1].startSeconds + ringSeconds : seconds;
    addStrum(signal, all[k], std::min(until, seconds));
  }
  return signal;
}

// One strum as the program hears it through a microphone: the room's noise at -60 dB of full scale
// all along (so that silence in place of the program's own sound ends in a rise), the strum at
// `strumSeconds`, the whole `seconds` long.
inline std::vector<float> strumInRoom(const StrumNotes& notes, double strumSeconds, double seconds = 4) {
  Strum strum;
  strum.notes = notes;
  strum.startSeconds = strumSeconds;
  std::vector<float> signal = strums({strum}, seconds);
  const std::vector<float> room = roomNoise(seconds, -60, 7);
  for (std::size_t i = 0; i < signal.size(); ++i) signal[i] += room[i];
  return signal;
}

}  // namespace fw
