#include "practice/quiz_log.h"

#include <cctype>
#include <string>

#include "music/note_table.h"
#include "shell/practice_logging.h"

namespace fw {

namespace {

// A typed answer as the log spells it: a note name's letters and "#" only, the letter upper
// case ("f#" and " F# " are "F#"), so that it cannot break the mistakes field; "-" for nothing.
std::string answerText(std::string_view given) {
  std::string text;
  for (const char c : given) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '#') text += static_cast<char>(text.empty() ? std::toupper(byte) : c);
  }
  return text.empty() ? "-" : text;
}

}  // namespace

QuizLogEntry::QuizLogEntry(QuizRound round) : round_(round) {
  switch (round) {
    case QuizRound::neck:
      record_.activity = "quiz neck";
      record_.what = "Notes on the neck";
      break;
    case QuizRound::staff:
      record_.activity = "quiz staff";
      record_.what = "Notes on the staff";
      break;
    case QuizRound::play:
      record_.activity = "quiz play";
      record_.what = "Play the note";
      break;
  }
}

void QuizLogEntry::answered(const QuizQuestion& question, bool right, std::string_view given) {
  PracticeRecord one;
  one.runs = 0;
  one.notes = 1;
  ++(right ? one.right : one.wrong);
  if (!right) one.mistakes.push_back({logNoteName(question.note, false), answerText(given)});
  // The staff round shows no place on the neck.
  if (round_ != QuizRound::staff)
    one.places.push_back({question.string, question.fret, right ? 1 : 0, right ? 0 : 1});
  addPracticeRecord(record_, one);
}

PracticeRecord QuizLogEntry::record(const QuizScore& score) const {
  PracticeRecord record = record_;
  record.seconds = score.answerSeconds;
  return record;
}

void QuizLogEntry::keep(Program& program, const QuizScore& score) const {
  logPractice(program, record(score));
}

}  // namespace fw
