#pragma once

#include <cstdlib>
#include <utility>
#include <vector>

#include "music/ear_questions.h"

namespace fw {

// Questions of the ear training as a round would ask them, for the judging and the screen tests.
inline EarQuestion intervalQuestion(int first, int second, EarDirection direction) {
  EarQuestion q;
  q.round = EarRound::intervals;
  q.notes = {first, second};
  q.asked = std::abs(second - first);
  q.direction = direction;
  return q;
}

inline EarQuestion chordQuestion(int quality, std::vector<int> notes) {
  EarQuestion q;
  q.round = EarRound::chords;
  q.asked = quality;
  q.notes = std::move(notes);
  q.anyOctave = true;
  return q;
}

inline EarQuestion melodyQuestion(int key, std::vector<int> notes) {
  EarQuestion q;
  q.round = EarRound::melodies;
  q.key = key;
  q.notes = std::move(notes);
  q.anyOctave = true;
  return q;
}

}  // namespace fw
