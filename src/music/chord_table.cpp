/*
 * Writes chords as names, reads typed names back, and sets progressions in a key, all through the
 * header's table of chord kinds.
 */
#include "music/chord_table.h"

namespace fw {

std::string chordName(Chord chord) {
  return std::string(pitch::kNames[static_cast<std::size_t>(chord.root)]) + std::string(typeOf(chord).symbol);
}

std::array<Chord, 12> chordsOf(const Progression& progression, int key) {
  // Entries past the progression's count stay C major, so the count must come from the
  // progression.
  std::array<Chord, 12> chords{};
  for (int i = 0; i < progression.count; ++i) {
    const ProgressionStep& step = progression.steps[static_cast<std::size_t>(i)];
    // Wraps past B: key 7 (G) and a step of 7 give 14 % 12 = 2, D.
    chords[static_cast<std::size_t>(i)] = {(key + step.above) % pitch::kOctave, step.type};
  }
  return chords;
}

ChordLine readChordLine(std::string_view text) {
  ChordLine line;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ') ++end;
    const std::string_view word = text.substr(at, end - at);
    if (const std::optional<Chord> chord = chordOfName(word)) {
      line.chords.push_back(*chord);
    } else if (line.refused.empty()) {
      // Later words are still read, so chords may be filled though read() is false.
      line.refused = std::string(word);
    }
    at = end;
  }
  return line;
}

}  // namespace fw
