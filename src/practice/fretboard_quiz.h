#pragma once

#include <span>
#include <string_view>

#include "shell/menu_rows.h"

namespace fw {

struct Program;

// The fretboard quiz: a round of questions, each a note shown on the neck (a marker at a string
// and fret) or on the staff, whose name the learner types: the letter, and "#" for a sharp.
enum class QuizRound { neck, staff };

inline constexpr int kQuizQuestions = 10;

// One question: where the note is shown and the name that answers it.
struct QuizQuestion {
  int string = 1;  // 1 (low E) .. 6 (high E); the neck round's marker
  int fret = 0;    // 0 (open) .. 12
  int note = 1;    // the note number, 1..37
};

// The note at a string and fret without a capo.
int noteAt(int string, int fret);
// A question drawn from the generator's next numbers: any string and fret 0..12 for the neck, any
// note of the neck's range for the staff.
QuizQuestion drawQuestion(QuizRound round, double first, double second);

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

// A round of kQuizQuestions questions on the practice screen, then the score; Escape at a
// question or after it leaves without the score.
void runQuiz(Program& program, QuizRound round);
// The quiz's own menu, from the main menu: the rounds, and the way out.
void fretboardQuiz(Program& program);
std::span<const MenuRow> fretboardQuizRows();

}  // namespace fw
