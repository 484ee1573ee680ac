#include "melody.h"

#include <algorithm>

#include "platform/pitch.h"

namespace fw::import {

std::string keyName(int key) {
  return pitch::nameWithOctave(pitch::noteOfMidiKey(key));
}

Melody melodyWithBars(const Score& score, std::size_t index) {
  Melody melody = score.melodies[index];
  if (melody.barLines.empty()) melody.barLines = score.sharedBarLines;
  return melody;
}

MelodySummary summarize(const Melody& melody) {
  MelodySummary summary;
  summary.notes = static_cast<int>(melody.tones.size());
  if (melody.tones.empty()) return summary;
  summary.lowestKey = summary.highestKey = melody.tones.front().key;
  // A played line often lets one note ring a little into the next; only an overlap of more than a
  // thirty-second counts as two notes at once.
  const std::int64_t slack = melody.ticksPerQuarter / 8;
  std::int64_t latestEnd = melody.tones.front().start;
  for (const Tone& tone : melody.tones) {
    summary.lowestKey = std::min(summary.lowestKey, tone.key);
    summary.highestKey = std::max(summary.highestKey, tone.key);
    if (tone.start < latestEnd - slack) summary.chords = true;
    latestEnd = std::max(latestEnd, tone.end);
  }
  return summary;
}

}  // namespace fw::import
