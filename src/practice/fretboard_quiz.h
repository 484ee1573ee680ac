#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/menu_rows.h"

namespace fw {

struct Program;
struct Instrument;

// The fretboard quiz: a round of questions, each a note shown on the neck (a marker at a string
// and fret) or on the staff, whose name the learner types: the letter, and "#" for a sharp; or a
// note named with a string, which the learner plays on the guitar and the program hears.
enum class QuizRound { neck, staff, play };

inline constexpr int kQuizQuestions = 10;

// One question: where the note is shown and the name that answers it.
struct QuizQuestion {
  int string = 1;  // 1 (the lowest) up; the neck round's marker
  int fret = 0;    // 0 (open) .. 12
  int note = 1;    // the note number
};

// A question drawn from two numbers of the generator, each in [0, 1), for the instrument: any of its
// strings and frets 0..12 for the neck and for playing (the note is the one fretted there, without
// a capo), any note of its range for the staff.
QuizQuestion drawQuestion(QuizRound round, const Instrument& instrument, double first, double second);

// Whether a typed answer names the note: its letter in either case and "#" for a sharp, blanks
// around them allowed; nothing else.
bool isRightAnswer(std::string_view typed, std::string_view noteName);

struct QuizScore {
  int right = 0;
  int wrong = 0;
  double answerSeconds = 0;  // all the answers' times added up

  int answered() const { return right + wrong; }
  // The mean time from a question shown to its answer given; 0 before any answer.
  double meanAnswerSeconds() const { return answered() == 0 ? 0 : answerSeconds / answered(); }
};

// A string in words no guitarist can misread, by its open note and the guitar's own count (the
// highest string the 1st, where the tuner's keys count from the lowest): "the low E string (6th)",
// "the A string (5th)", "the high E string (1st)"; the lowest string is the low one and the highest
// the high one in every tuning, which tells apart the two strings of one note that most have.
std::string stringName(const Instrument& instrument, int string);

// The question of the play round in words: "Play F# on the D string (4th)".
std::string playPrompt(const Instrument& instrument, const QuizQuestion& question);

// What a note heard in the play round comes to. The round names a note, not an octave, on a
// string: any fret of that string (0..kHighestFret, the frets the neck shows) sounding a note of
// that name is right; the same name where that string cannot sound it was played on another string.
enum class PlayVerdict { right, otherNote, otherString };
PlayVerdict judgePlayed(const Instrument& instrument, const QuizQuestion& question, int heard);

// Whether the listening can hear some fret of the question's string that sounds its note: it
// hears down to lowestHeardHz(), under the instrument's lowest note.
bool canBeHeard(const Instrument& instrument, const QuizQuestion& question);

// The questions of a round, drawn from the program's generator: kQuizQuestions of them, never the
// same one twice in a row; in the play round only those that can be heard.
std::vector<QuizQuestion> drawRound(Program& program, QuizRound round);

// A round of kQuizQuestions questions on the practice screen, then the score; Escape at a
// question or after it leaves without the score (in the play round "e" too, as in listening play).
void runQuiz(Program& program, QuizRound round);
// The same with the questions given, in order.
void runQuiz(Program& program, QuizRound round, std::span<const QuizQuestion> questions);
// The quiz's own menu, from the main menu: the rounds, and the way out.
void fretboardQuiz(Program& program);
std::span<const MenuRow> fretboardQuizRows();

}  // namespace fw
