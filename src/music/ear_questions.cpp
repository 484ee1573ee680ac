/*
 * Draws ear training questions, turns keys and played notes into answers, and judges and words
 * them. drawEarQuestion fills an EarQuestion, and the judging, macro and title functions work from
 * that struct, so its notes must agree with its interval, quality or key. The first note is the
 * one given to the learner, which is why answers pair with the notes from index 1 on. Keyed and
 * played answers share the same wording, and -1 stands for an answer that names nothing.
 * EarMistakes tallies the worded pairs, so two mistakes count as one kind when their words match.
 */
#include "music/ear_questions.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "music/chord_display.h"
#include "music/chord_table.h"
#include "music/note_table.h"
#include "platform/pitch.h"

namespace fw {

namespace {

// Indexed by quality, each value an index into kChordTypes. The order must match kEarChordWords,
// since the same quality number looks up both.
constexpr std::array<int, kEarChords> kQualityTypes{
    chord_type::major,        chord_type::minor,       7, 8, chord_type::seventh,
    chord_type::majorSeventh, chord_type::minorSeventh};
// The 7 and 8 above are bare indices, so reordering the chord table stops the build here instead
// of asking for the wrong chords.
static_assert(kChordTypes[7].symbol == "dim" && kChordTypes[8].symbol == "aug");

constexpr std::array<int, 8> kMajorSteps{0, 2, 4, 5, 7, 9, 11, 12};

// A whole number in [0, count) from the generator.
int pick(Random& random, int count) {
  // The min keeps the result below count should the product ever come out as count itself. The
  // count must be at least 1, as 0 would give -1.
  return std::min(count - 1, static_cast<int>(random.next() * count));
}

// One of the set bits of `bits`, or `fallback` when none is set.
int pickBit(Random& random, int bits, int count, int fallback) {
  // Gathering the set bits first makes each equally likely: bits 1 and 3 set gives {1, 3} and one
  // draw between them. Bits from count up are ignored.
  std::vector<int> set;
  for (int i = 0; i < count; ++i) {
    if ((bits & (1 << i)) != 0) set.push_back(i);
  }
  if (set.empty()) return fallback;
  return set[static_cast<std::size_t>(pick(random, static_cast<int>(set.size())))];
}

std::string withArticle(std::string_view words) {
  const bool vowel = !words.empty() && std::string_view("aeiou").find(words[0]) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(words);
}

std::string intervalWords(int semitones) {
  // Catches the -1 of a missing answer, and the zero or negative distance judgePlayed gets from a
  // repeated note or one on the wrong side.
  if (semitones < 1 || semitones > kEarIntervals) return "another note";
  return withArticle(kIntervalWords[static_cast<std::size_t>(semitones - 1)]);
}

std::string qualityWords(int quality) {
  if (quality < 0 || quality >= kEarChords) return "other notes";
  return withArticle(kEarChordWords[static_cast<std::size_t>(quality)]);
}

// The quality whose tones above the root are the pitch classes of `tones` (a set of bits, the
// root's bit 0), or -1.
int qualityOfTones(int tones) {
  for (int quality = 0; quality < kEarChords; ++quality) {
    int own = 0;
    // Builds the quality's own set to compare whole, so a chord with a tone missing or added does
    // not match. Intervals 0, 3 and 7 give 1 + 8 + 128 = 137.
    for (const int interval : qualityIntervals(quality)) own |= 1 << (interval % 12);
    if (own == tones) return quality;
  }
  return -1;
}

EarJudgement judgeMelody(const EarQuestion& question, std::span<const int> classes) {
  EarJudgement judgement{true, {}};
  for (std::size_t i = 1; i < question.notes.size(); ++i) {
    const int asked = pitch::pitchClass(question.notes[i]);
    // Answer i - 1 belongs to note i, the first note being given. A missing answer becomes -1,
    // which equals no pitch class and so counts as a mistake; answers beyond the last note are
    // ignored.
    const int given = i - 1 < classes.size() ? classes[i - 1] : -1;
    if (given == asked) continue;
    judgement.right = false;
    judgement.mistakes.emplace_back(std::string(pitch::kNames[static_cast<std::size_t>(asked)]),
                                    given < 0 || given > 11
                                        ? std::string("another note")
                                        : std::string(pitch::kNames[static_cast<std::size_t>(given)]));
  }
  return judgement;
}

EarJudgement judged(bool right, std::string asked, std::string heard) {
  if (right) return {true, {}};
  return {false, {{std::move(asked), std::move(heard)}}};
}

}  // namespace

int chordTypeOfQuality(int quality) {
  return kQualityTypes[static_cast<std::size_t>(quality)];
}

std::vector<int> qualityIntervals(int quality) {
  const ChordType& type = kChordTypes[static_cast<std::size_t>(chordTypeOfQuality(quality))];
  // Only the first count entries are the chord's tones, so the rest of the array must not be
  // copied.
  return {type.intervals.begin(), type.intervals.begin() + type.count};
}

int melodyTonic(int key) {
  // The double remainder brings a negative key into 0..11 as well: -1 becomes 11.
  return pitch::noteNumber(((key % 12) + 12) % 12, 3);
}

int scaleNote(int key, int degree) {
  return melodyTonic(key) + kMajorSteps[static_cast<std::size_t>(std::clamp(degree, 0, 7))];
}

EarQuestion drawEarQuestion(EarRound round, const EarSettings& settings, Random& random) {
  EarQuestion question;
  question.round = round;
  switch (round) {
    case EarRound::intervals: {
      // Bit 0 is one semitone, hence the 1 added. With no interval chosen in the settings, the
      // largest is asked.
      question.asked = 1 + pickBit(random, settings.intervals, kEarIntervals, kEarIntervals - 1);
      question.direction = settings.direction;
      // Mixed is settled here, so the question holds a concrete direction for judging, sound and
      // title. The cast needs the three concrete directions to have the values 0 to 2.
      if (question.direction == EarDirection::mixed)
        question.direction = static_cast<EarDirection>(pick(random, 3));
      // Leaves room for the upper note: for 7 semitones the draw is 0..18, so low is 9..27 and
      // high at most 34.
      const int low = kLowestEarNote + pick(random, kHighestEarNote - kLowestEarNote - question.asked + 1);
      const int high = low + question.asked;
      question.notes = question.direction == EarDirection::falling ? std::vector<int>{high, low}
                                                                   : std::vector<int>{low, high};
      break;
    }
    case EarRound::chords: {
      question.asked = pickBit(random, settings.chords, kEarChords, 0);
      question.anyOctave = true;
      const std::vector<int> intervals = qualityIntervals(question.asked);
      // Takes the last interval as the widest, so that the top tone stays within kHighestEarNote:
      // with a last interval of 10 the root is 9..24.
      const int root = kLowestEarNote + pick(random, kHighestEarNote - kLowestEarNote - intervals.back() + 1);
      for (const int interval : intervals) question.notes.push_back(root + interval);
      break;
    }
    case EarRound::melodies: {
      question.key = settings.key;
      question.anyOctave = true;
      const int count = kFewestMelodyNotes + pick(random, kMostMelodyNotes - kFewestMelodyNotes + 1);
      // Steps of a fifth at most, never the same note twice running: a tune, not a leap test.
      int degree = pick(random, 8);
      question.notes.push_back(scaleNote(settings.key, degree));
      while (static_cast<int>(question.notes.size()) < count) {
        // Starting equal to degree makes the loop draw at least once. The step is -4..4, and one
        // that the clamp brings back to the same degree is drawn again: from degree 0 only steps 1
        // to 4 get through.
        int next = degree;
        while (next == degree) next = std::clamp(degree + pick(random, 9) - 4, 0, 7);
        degree = next;
        question.notes.push_back(scaleNote(settings.key, degree));
      }
      break;
    }
  }
  return question;
}

std::vector<EarQuestion> drawEarRound(EarRound round, const EarSettings& settings, Random& random) {
  std::vector<EarQuestion> questions;
  while (questions.size() < static_cast<std::size_t>(kEarQuestions)) {
    // Questions compare by all their fields, so the same interval from another starting note is a
    // different question. Only the one just before is compared, and after 20 redraws a repeat is
    // accepted, so the loop ends whatever the settings.
    EarQuestion question = drawEarQuestion(round, settings, random);
    // The same question twice running tells the ear nothing new; a few draws find another where
    // the settings leave room for one.
    for (int tries = 0; tries < 20 && !questions.empty() && question == questions.back(); ++tries)
      question = drawEarQuestion(round, settings, random);
    questions.push_back(std::move(question));
  }
  return questions;
}

int answerOfKey(const EarQuestion& question, std::string_view key) {
  if (key.size() != 1) return -1;
  switch (question.round) {
    case EarRound::intervals: {
      // The position in kIntervalKeys plus one is the interval: "5" is at 4 and gives 5, "-" is at
      // 10 and gives 11.
      const std::size_t at = kIntervalKeys.find(key[0]);
      return at == std::string_view::npos ? -1 : static_cast<int>(at) + 1;
    }
    case EarRound::chords:
      return key[0] >= '1' && key[0] < '1' + kEarChords ? key[0] - '1' : -1;
    case EarRound::melodies:
      // Gives a pitch class, not a degree, so that judgeMelody can compare it with the notes
      // directly. In key 7, "5" is degree 4, seven semitones up: (7 + 7) % 12 = 2.
      return key[0] >= '1' && key[0] <= '7' ? pitch::pitchClass(scaleNote(question.key, key[0] - '1')) : -1;
  }
  return -1;
}

int answersWanted(const EarQuestion& question) {
  if (question.round == EarRound::melodies) return static_cast<int>(question.notes.size()) - 1;
  return 1;
}

int notesPlayedBack(const EarQuestion& question) {
  return static_cast<int>(question.notes.size()) - 1;
}

bool countsAsPlayed(const EarQuestion& question, std::span<const int> counted, int note) {
  if (question.round != EarRound::chords) return true;
  const int pitchClass = pitch::pitchClass(note);
  // The given root is not in counted, so it needs a check of its own.
  if (pitchClass == pitch::pitchClass(question.notes.front())) return false;
  return std::none_of(counted.begin(), counted.end(),
                      [pitchClass](int other) { return pitch::pitchClass(other) == pitchClass; });
}

EarJudgement judgeKeyed(const EarQuestion& question, std::span<const int> answers) {
  // Intervals and chords take one answer and ignore further ones. None at all becomes -1, which is
  // judged wrong.
  const int answer = answers.empty() ? -1 : answers[0];
  switch (question.round) {
    case EarRound::intervals:
      return judged(answer == question.asked, intervalWords(question.asked), intervalWords(answer));
    case EarRound::chords:
      return judged(answer == question.asked, qualityWords(question.asked), qualityWords(answer));
    case EarRound::melodies:
      return judgeMelody(question, answers);
  }
  return {};
}

EarJudgement judgePlayed(const EarQuestion& question, std::span<const int> heard) {
  const int given = question.notes.front();
  switch (question.round) {
    case EarRound::intervals: {
      // With nothing heard the given note stands in, a distance of 0: wrong, and worded as another
      // note.
      const int note = heard.empty() ? given : heard[0];
      // Measured in the direction asked, so a correct falling answer is positive: given 30, heard
      // 25 is 5.
      const int semitones = question.direction == EarDirection::falling ? given - note : note - given;
      return judged(note == question.notes[1], intervalWords(question.asked), intervalWords(semitones));
    }
    case EarRound::chords: {
      // The root given and the notes played, as pitch classes above the root; a tone played twice,
      // or the root again, is not the chord's other tones each once.
      int tones = 1;
      bool once = heard.size() + 1 == question.notes.size();
      for (const int note : heard) {
        // Folds notes below the root into the octave above it: 5 semitones under gives 7.
        const int bit = 1 << (((note - given) % 12 + 12) % 12);
        if ((tones & bit) != 0) once = false;
        tones |= bit;
      }
      // A wrong chord with the right number of distinct tones is still named if it is one of the
      // qualities, so the mistake can say which chord was played instead.
      const int quality = once ? qualityOfTones(tones) : -1;
      return judged(quality == question.asked, qualityWords(question.asked), qualityWords(quality));
    }
    case EarRound::melodies: {
      std::vector<int> classes;
      for (const int note : heard) classes.push_back(pitch::pitchClass(note));
      return judgeMelody(question, classes);
    }
  }
  return {};
}

void EarMistakes::add(const std::vector<EarMistake>& mistakes) {
  for (const EarMistake& mistake : mistakes) ++counts_[mistake];
}

std::vector<std::string> EarMistakes::lines() const {
  // The map yields its pairs in the order of their words, and the stable sort keeps that order
  // among equal counts.
  std::vector<std::pair<EarMistake, int>> sorted(counts_.begin(), counts_.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> lines;
  for (const auto& [mistake, count] : sorted) {
    lines.push_back("heard " + mistake.first + " as " + mistake.second + ": " + std::to_string(count) +
                    (count == 1 ? " time" : " times"));
  }
  return lines;
}

std::string earMacro(const EarQuestion& question, int tempoAfter, int octaveAfter) {
  const bool together = question.round == EarRound::chords || (question.round == EarRound::intervals &&
                                                               question.direction == EarDirection::together);
  if (together) return strumString(question.notes, tempoAfter, octaveAfter);
  // Each note a quarter at 90, two thirds of a second: long enough to hear, short enough to hold
  // the tune in mind.
  std::string macro = "t90 mn";
  for (const int note : question.notes) macro += " " + std::string(noteEntry(note).noteText) + "4";
  macro += " t" + std::to_string(tempoAfter) + " o" + std::to_string(octaveAfter);
  return macro;
}

std::string earQuestionTitle(const EarQuestion& question) {
  switch (question.round) {
    case EarRound::intervals:
      return "Interval, " + std::string(kEarDirectionNames[static_cast<std::size_t>(question.direction)]);
    case EarRound::chords:
      return "Chord";
    case EarRound::melodies:
      // The key indexes the names directly, so it must be 0..11 here; only melodyTonic folds other
      // values.
      return "Melody in " + std::string(pitch::kNames[static_cast<std::size_t>(question.key)]);
  }
  return "";
}

}  // namespace fw
