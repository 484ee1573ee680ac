#pragma once

#include <string_view>

#include "platform/practice_log.h"
#include "practice/fretboard_quiz.h"

namespace fw {

struct Program;

// The practice log's record of a quiz round, gathered as it is answered: each question's place on
// the neck (the neck and play rounds), right or wrong, and each wrong answer with the note asked for.
class QuizLogEntry {
 public:
  explicit QuizLogEntry(QuizRound round);
  // One answer: what was typed (or the name of the note heard) and whether it was right.
  void answered(const QuizQuestion& question, bool right, std::string_view given);
  // The round's record with the score's time, as kept.
  PracticeRecord record(const QuizScore& score) const;
  // Keeps the round's record in the log.
  void keep(Program& program, const QuizScore& score) const;

 private:
  QuizRound round_;
  PracticeRecord record_;
};

}  // namespace fw
