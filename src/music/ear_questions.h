#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/random.h"
#include "shell/ear_settings.h"

namespace fw {

// The ear training's questions and how their answers are judged: pure code, the screen around it
// in practice/ear_training.

enum class EarRound { intervals, chords, melodies };

inline constexpr int kEarQuestions = 10;
// A melody's notes, the first given.
inline constexpr int kFewestMelodyNotes = 3;
inline constexpr int kMostMelodyNotes = 5;
// Every note asked lies here (C3 .. A4 on the neck's numbering): all the tunings reach it and
// listening hears it, and a learner finds its octave on any guitar.
inline constexpr int kLowestEarNote = 9;
inline constexpr int kHighestEarNote = 34;

struct EarQuestion {
  EarRound round = EarRound::intervals;
  // The notes in the order they sound (together: the lower first, as the strum starts); the first
  // is the one given when the answer is played back.
  std::vector<int> notes;
  // The interval in semitones (1..12), the chord quality (0 .. kEarChords - 1), or for a melody
  // nothing: its notes are the answer.
  int asked = 0;
  EarDirection direction = EarDirection::rising;  // an interval's
  int key = 0;                                    // a melody's
  // Whether a note played back counts in any octave (its name is what is asked) or only as sounded.
  // An interval is its second note exactly: a third up an octave higher is a tenth. A chord's tones
  // and a melody's notes are their names.
  bool anyOctave = false;

  bool operator==(const EarQuestion&) const = default;
};

// The chord table's kind of a quality of the ear training.
int chordTypeOfQuality(int quality);
// The semitones of a quality's tones above its root.
std::vector<int> qualityIntervals(int quality);
// The notes of the major scale of `key` a melody moves in: the tonic from C3 up, seven degrees.
int melodyTonic(int key);
int scaleNote(int key, int degree);  // degree 0 the tonic .. 7 the tonic an octave up

// One question of a round as the settings ask it, from the generator.
EarQuestion drawEarQuestion(EarRound round, const EarSettings& settings, Random& random);
// kEarQuestions of them, never the same twice in a row (where the settings allow another).
std::vector<EarQuestion> drawEarRound(EarRound round, const EarSettings& settings, Random& random);

// The keys that answer: the interval by its semitones along the number row ("1" a minor second ..
// "0" ten, "-" eleven, "=" the octave); a chord quality "1".."7" in the order of kEarChordWords; a
// melody's note by its degree in the key, "1" the tonic .. "7". The value a key gives (semitones,
// quality, or the note's pitch class), or -1 for a key that answers nothing.
inline constexpr std::string_view kIntervalKeys = "1234567890-=";
int answerOfKey(const EarQuestion& question, std::string_view key);
// How many answers by key a question takes: one, or a melody's notes after the first.
int answersWanted(const EarQuestion& question);
// How many notes are played back: all but the one given.
int notesPlayedBack(const EarQuestion& question);

// What was asked and what was heard, in words, for the list of mistakes: "a minor third" and "a
// major third", or for a melody's note the note's name ("E" and "F"); what names nothing the
// learner meant is "another note" or "other notes".
using EarMistake = std::pair<std::string, std::string>;

struct EarJudgement {
  bool right = false;
  std::vector<EarMistake> mistakes;
};

// The answers given by key, answerOfKey's values, answersWanted of them.
EarJudgement judgeKeyed(const EarQuestion& question, std::span<const int> answers);
// Whether a note heard while the answer is played back counts as its next note, after those counted
// so far. A chord's tones are asked in any octave, so a note of a tone given or counted already is
// that tone again (a string plucked twice, or a note read an octave off as it settles) and is
// passed over; every other note counts.
bool countsAsPlayed(const EarQuestion& question, std::span<const int> counted, int note);
// The notes heard played back after the one given (note numbers), notesPlayedBack of them. An
// interval is right when its note is the one asked, in its octave; a chord when the notes are its
// other tones, each once, in any octave and order; a melody when each note has its note's name.
EarJudgement judgePlayed(const EarQuestion& question, std::span<const int> heard);

// The mistakes of a round, each with how often it was made.
class EarMistakes {
 public:
  void add(const std::vector<EarMistake>& mistakes);
  // "heard a minor third as a major third: 3 times", the most often first (ties in the order of
  // the words).
  std::vector<std::string> lines() const;
  bool empty() const { return counts_.empty(); }

 private:
  std::map<EarMistake, int> counts_;
};

// The music-macro string that sounds a question: an interval's notes a beat apart or strummed
// together, a chord strummed as the chord practice strums, a melody a beat a note; it ends by
// setting the tempo and octave back as strumString does.
std::string earMacro(const EarQuestion& question, int tempoAfter, int octaveAfter);

// What the question asks in words: "Interval, rising", "Chord", "Melody in G".
std::string earQuestionTitle(const EarQuestion& question);

}  // namespace fw
