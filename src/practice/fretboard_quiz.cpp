#include "practice/fretboard_quiz.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "music/listen_play.h"
#include "music/listening.h"
#include "music/note_table.h"
#include "platform/keys.h"
#include "screen/neck.h"
#include "screen/note_markers.h"
#include "screen/practice_screen.h"
#include "shell/instruments.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/tables.h"
#include "shell/waits.h"

namespace fw {

namespace {

constexpr int kAnswerRow = 9;
constexpr int kAnswerColumn = 51;
// Below the clef and left of the staff's note column, which low notes' ledger lines cross.
constexpr int kResultRow = 24;
constexpr int kResultColumn = 38;

std::string_view roundName(QuizRound round) {
  switch (round) {
    case QuizRound::neck:
      return "Neck";
    case QuizRound::staff:
      return "Staff";
    case QuizRound::play:
      return "Play";
  }
  return "";
}

// Below the clef, above the answer told.
constexpr int kPromptRow = 23;

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void printCount(Program& program, int row, int count) {
  program.screen.locate(row, 50);
  program.screen.printNumber(count);
}

void drawQuizScreen(Program& program, QuizRound round) {
  Screen& screen = program.screen;
  screen.clear();
  drawNeck(program);
  drawPracticeFrames(program);
  drawStaff(program);
  screen.printAt(3, 40, "Quiz:     " + std::string(roundName(round)));
  screen.printAt(4, 40, "Question:");
  screen.printAt(5, 40, "Right:");
  screen.printAt(6, 40, "Wrong:");
  screen.printAt(kAnswerRow, 40, "Note:");
  if (round == QuizRound::play) {
    screen.printAt(4, 62, " play ->Answer");
    screen.printAt(5, 62, "  e:  ->Exit");
    return;
  }
  screen.printAt(4, 62, " a..g ->Note");
  screen.printAt(5, 62, "  #   ->Sharp");
  screen.printAt(6, 62, "<ent> ->Answer");
  screen.printAt(7, 62, "<esc> ->Exit");
}

void printTally(Program& program, int question, const QuizScore& score) {
  printCount(program, 4, question);
  program.screen.print("of");
  program.screen.printNumber(kQuizQuestions);
  printCount(program, 5, score.right);
  printCount(program, 6, score.wrong);
}

void showQuestion(Program& program, QuizRound round, const QuizQuestion& question,
                  const Instrument& instrument) {
  if (round == QuizRound::play) {
    // Named, not shown: the neck and the staff stay bare until it is played.
    program.noteString = question.string;
    program.noteFret = question.fret;
    program.screen.printAt(kPromptRow, kResultColumn, playPrompt(instrument, question));
    return;
  }
  if (round == QuizRound::neck) {
    program.noteString = question.string;
    program.noteFret = question.fret;
    drawFretMarker(program);
    return;
  }
  const NoteEntry& note = noteEntry(question.note);
  for (int i = 0; i < note.ledgerCount; ++i) drawLedgerLine(program, note.ledgerLines[i]);
  drawNoteHead(program, note.staffY);
  if (note.sharp) drawSharp(program, note.staffY);
}

// The first note held on the guitar, by the check of listening play (a note counts once held, a
// pluck at a time); nothing when "e" or Escape ends the round first.
std::optional<int> hearNote(Program& program) {
  Listening listening(program);
  if (!listening.hasInput()) program.screen.printAt(kResultRow + 1, kResultColumn, "No sound input");
  HeldNotes held;
  for (;;) {
    const std::string key = pollKeyboard(program);
    if (key == "e" || key == keys::escape) return std::nullopt;
    for (const PitchReading& reading : listening.next()) {
      if (const std::optional<HeldNote> note = held.add(reading)) return note->note;
    }
    if (listening.lostInput()) program.screen.printAt(kResultRow + 1, kResultColumn, "No sound input");
  }
}

void clearQuestion(Program& program) {
  removeFretMarker(program);
  restoreStaff(program);
  program.screen.printAt(kAnswerRow, kAnswerColumn, "      ");
  program.screen.printAt(kResultRow, kResultColumn, std::string(16, ' '));
  program.screen.printAt(kResultRow + 1, kResultColumn, std::string(16, ' '));
  program.screen.printAt(kPromptRow, kResultColumn, std::string(24, ' '));
}

void showScore(Program& program, QuizRound round, const QuizScore& score) {
  Screen& screen = program.screen;
  drawMenuFrame(program);
  screen.printAt(12, 26,
                 round == QuizRound::play
                     ? std::string("Quiz: notes played")
                     : "Quiz: notes on the " + std::string(round == QuizRound::neck ? "neck" : "staff"));
  screen.printAt(14, 26, "Right:");
  screen.locate(14, 47);
  screen.printNumber(score.right);
  screen.printAt(15, 26, "Wrong:");
  screen.locate(15, 47);
  screen.printNumber(score.wrong);
  char mean[32];
  std::snprintf(mean, sizeof mean, "%.1f s", score.meanAnswerSeconds());
  screen.printAt(16, 26, "Mean time to answer:");
  screen.printAt(16, 48, mean);
  waitAnyKey(program);
}

MenuStep quizRound(Program& program, QuizRound round) {
  // The quiz asks for notes of the bare neck, as the tuner shows it; the capo is back afterwards.
  const int capo = program.settings.capo;
  program.settings.capo = 0;
  runQuiz(program, round);
  program.settings.capo = capo;
  return MenuStep::redraw;
}

void printQuizHeading(Program& program) {
  program.screen.printAt(11, 30, "   Fretboard Quiz");
}

constexpr MenuRow kQuizRows[] = {
    {"n",
     "Notes on the neck",
     {13, 30},
     [](Program& program) { return quizRound(program, QuizRound::neck); }},
    {"s",
     "Notes on the staff",
     {14, 30},
     [](Program& program) { return quizRound(program, QuizRound::staff); }},
    {"p", "Play the note", {15, 30}, [](Program& program) { return quizRound(program, QuizRound::play); }},
    {"e", "Exit", {17, 30}, leaveMenu},
};

}  // namespace

QuizQuestion drawQuestion(QuizRound round, const Instrument& instrument, double first, double second) {
  QuizQuestion question;
  if (round != QuizRound::staff) {
    const int strings = instrument.stringCount;
    question.string = 1 + std::min(strings - 1, static_cast<int>(first * strings));
    question.fret = std::min(kHighestFret, static_cast<int>(second * (kHighestFret + 1)));
    question.note = instrument.openNote(question.string) + question.fret;
  } else {
    const int lowest = instrument.lowestNote();
    const int notes = instrument.highestNote() - lowest + 1;
    question.note = lowest + std::min(notes - 1, static_cast<int>(first * notes));
    const NeckPosition home = homePosition(instrument, question.note);
    question.string = home.string;
    question.fret = home.fret;
  }
  return question;
}

std::string playPrompt(const Instrument& instrument, const QuizQuestion& question) {
  return "Play " + std::string(noteEntry(question.note).name) + " on string " +
         std::to_string(question.string) + " (" +
         std::string(noteEntry(instrument.openNote(question.string)).name) + ")";
}

bool isRightAnswer(std::string_view typed, std::string_view noteName) {
  const std::string answer = trimmed(typed);
  if (answer.size() != noteName.size() || answer.empty()) return false;
  if (std::toupper(static_cast<unsigned char>(answer[0])) != noteName[0]) return false;
  return answer.substr(1) == noteName.substr(1);
}

void runQuiz(Program& program, QuizRound round) {
  drawQuizScreen(program, round);
  const Instrument instrument = instrumentOf(program.settings);
  QuizScore score;
  QuizQuestion previous{0, -1, 0};
  for (int number = 1; number <= kQuizQuestions; ++number) {
    QuizQuestion question;
    // The same question twice in a row would tell the learner nothing new.
    do {
      const double first = program.random.next();
      question = drawQuestion(round, instrument, first, program.random.next());
    } while (question.note == previous.note && question.string == previous.string);
    previous = question;

    printTally(program, number, score);
    showQuestion(program, round, question, instrument);
    const double shownAt = program.host.monotonicSeconds();
    const std::string_view name = noteEntry(question.note).name;
    bool right = false;
    std::string played;
    if (round == QuizRound::play) {
      const std::optional<int> heard = hearNote(program);
      if (!heard) return;
      right = *heard == question.note;
      played = isNoteNumber(*heard) ? std::string(noteEntry(*heard).name) : std::string("?");
      program.screen.printAt(kAnswerRow, kAnswerColumn, (played + "      ").substr(0, 6));
      // Where the note asked for is fretted, now that it has been played.
      drawFretMarker(program);
    } else {
      program.screen.locate(kAnswerRow, kAnswerColumn);
      program.editText.clear();
      program.editBoxX = -1;
      editLine(program);
      if (program.editText == keys::escape) return;
      // The answer as taken, the editor's block wiped.
      program.screen.printAt(kAnswerRow, kAnswerColumn, (program.editText + "      ").substr(0, 6));
      right = isRightAnswer(program.editText, name);
    }
    score.answerSeconds += program.host.monotonicSeconds() - shownAt;

    ++(right ? score.right : score.wrong);
    printTally(program, number, score);
    program.screen.printAt(kResultRow, kResultColumn,
                           std::string(right ? "Right:" : "Wrong:") + " it is " + std::string(name));
    program.screen.printAt(kResultRow + 1, kResultColumn, "<sp> ->Next");
    waitKey(program);
    if (program.lastKey == keys::escape) return;
    clearQuestion(program);
  }
  showScore(program, round, score);
}

void fretboardQuiz(Program& program) {
  runMenu(program, kQuizRows, printQuizHeading);
}

std::span<const MenuRow> fretboardQuizRows() {
  return kQuizRows;
}

}  // namespace fw
