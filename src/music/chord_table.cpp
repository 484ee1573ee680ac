#include "music/chord_table.h"

namespace fw {

std::string chordName(Chord chord) {
  return std::string(pitch::kNames[static_cast<std::size_t>(chord.root)]) + std::string(typeOf(chord).symbol);
}

std::array<Chord, 12> chordsOf(const Progression& progression, int key) {
  std::array<Chord, 12> chords{};
  for (int i = 0; i < progression.count; ++i) {
    const ProgressionStep& step = progression.steps[static_cast<std::size_t>(i)];
    chords[static_cast<std::size_t>(i)] = {(key + step.above) % pitch::kOctave, step.type};
  }
  return chords;
}

}  // namespace fw
