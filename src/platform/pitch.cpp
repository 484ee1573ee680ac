/*
 * Converts note numbers to names and frequencies, and frequencies to the nearest note, in equal
 * semitones from A4.
 */
#include "platform/pitch.h"

#include <cmath>

namespace fw::pitch {

std::string nameWithOctave(int note) {
  return std::string(name(note)) + std::to_string(octave(note));
}

double frequencyHz(int note, double a4Hz) {
  return a4Hz * std::pow(2.0, (note - kA4Note) / 12.0);
}

Nearest nearest(double frequencyHz, double a4Hz) {
  Nearest near;
  // Negated so that a NaN returns here too, before the logarithm.
  if (!(frequencyHz > 0)) return near;
  const double fromA4 = 12.0 * std::log2(frequencyHz / a4Hz);
  const long semitones = std::lround(fromA4);
  near.note = kA4Note + static_cast<int>(semitones);
  // 450 Hz against 440 lies 0.389 semitones up: note 30, +38.9 cents.
  near.cents = 100.0 * (fromA4 - static_cast<double>(semitones));
  return near;
}

}  // namespace fw::pitch
