/*
 * Runs the fretboard quiz from its menu to the score. A menu row picks a round, quizRound lays the
 * capo aside, and runQuiz draws the screen and goes through the questions: one is shown, a name is
 * typed or a note heard, the answer is judged, tallied and told, and a key leads to the next. The
 * round is drawn beforehand from the program's random numbers, unless the caller gives the
 * questions. Score and log entry are local to runQuiz and are shown and kept after the last
 * question, so leaving early drops both.
 */
#include "practice/fretboard_quiz.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "music/input_meter.h"
#include "music/listen_play.h"
#include "music/listening.h"
#include "music/note_table.h"
#include "platform/keys.h"
#include "practice/quiz_log.h"
#include "screen/neck.h"
#include "screen/note_markers.h"
#include "screen/practice_screen.h"
#include "shell/instruments.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/screen_layout.h"
#include "shell/waits.h"

namespace fw {

namespace {

// The answer is typed where the practice screen names its note, after the same "Note:".
constexpr int kAnswerRow = noteNameRow;
constexpr int kAnswerColumn = noteNameColumn;
// The quiz's own lines of the status panel, and its key help.
constexpr int kQuizRow = 3;
constexpr int kQuestionRow = 4;
constexpr int kRightRow = 5;
constexpr int kWrongRow = 6;
constexpr int kHelpRow = kKeyHelpPlace.row;
constexpr int kHelpColumn = kKeyHelpPlace.column;
// Below the clef and left of the staff's note column, which low notes' ledger lines cross.
constexpr int kResultRow = 24;
constexpr int kResultColumn = 38;
// As wide as the longest of the play round's texts, the prompt naming a string and the answer told;
// the other rounds' texts keep left of the staff's note column, where low notes are written.
constexpr int kTextWidth = 36;

// The switch names each round without a default, so a compiler that warns of unhandled enumerators
// points here when a round is added; a value outside the enumeration falls through to the empty
// name.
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

// Strips blanks only, not tabs. Text of nothing but blanks comes back empty, which isRightAnswer
// counts as wrong.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Starts one column left of the panel's value column, the same step showScore takes with its
// counts at 47 and its mean time at 48.
void printCount(Program& program, int row, int count) {
  program.screen.locate(row, kPanelValueColumn - 1);
  program.screen.printNumber(count);
}

void drawQuizScreen(Program& program, QuizRound round) {
  Screen& screen = program.screen;
  screen.clear();
  drawNeck(program);
  drawPracticeFrames(program);
  drawStaff(program);
  screen.printAt(kQuizRow, kPanelLabelColumn, "Quiz:     " + std::string(roundName(round)));
  screen.printAt(kQuestionRow, kPanelLabelColumn, "Question:");
  screen.printAt(kRightRow, kPanelLabelColumn, "Right:");
  screen.printAt(kWrongRow, kPanelLabelColumn, "Wrong:");
  drawNoteLabel(program);
  // The play round types nothing, so it gets its own two help lines and returns before those of
  // the typing rounds.
  if (round == QuizRound::play) {
    screen.printAt(kHelpRow, kHelpColumn, " play ->Answer");
    screen.printAt(kHelpRow + 1, kHelpColumn, "  e:  ->Exit");
    return;
  }
  screen.printAt(kHelpRow, kHelpColumn, " a..g ->Note");
  screen.printAt(kHelpRow + 1, kHelpColumn, "  #   ->Sharp");
  screen.printAt(kHelpRow + 2, kHelpColumn, "<ent> ->Answer");
  screen.printAt(kHelpRow + 3, kHelpColumn, "<esc> ->Exit");
}

// Runs twice for a question, before it is shown and after it is judged, so the counts on screen
// already include the answer while it is being told.
void printTally(Program& program, int question, int questions, const QuizScore& score) {
  printCount(program, kQuestionRow, question);
  program.screen.print("of");
  program.screen.printNumber(questions);
  printCount(program, kRightRow, score.right);
  printCount(program, kWrongRow, score.wrong);
}

// Leaves the question's place in program.noteString and program.noteFret for the neck and play
// rounds, since drawFretMarker takes no place of its own. The play round stores it without
// drawing; runQuiz draws the marker once a note has been heard. The staff round leaves both fields
// alone.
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
  InputMeter meter(program);
  // The notice goes with the round's listening, before the answer is shown in its place.
  NoticeField notice({kResultRow + 1, kResultColumn}, static_cast<std::size_t>(kTextWidth), 0);
  // Both ways out go through here, so the input notice is gone before runQuiz writes its "Next"
  // hint on the same row.
  const auto leave = [&](std::optional<int> note) {
    notice.show(program, InputNotice::none);
    return note;
  };
  notice.show(program, inputNotice(listening));
  // Made afresh for each question, so a note half held at the end of the last one does not count
  // towards this one.
  HeldNotes held;
  held.tuneTo(referenceA4Hz(program));
  for (;;) {
    const std::string key = pollKeyboard(program);
    // Keys are looked at before the readings, so leaving wins over a note that comes in the same
    // pass.
    if (key == "e" || key == keys::escape) return leave(std::nullopt);
    for (const PitchReading& reading : listening.next()) {
      // The first held note ends the question; readings left over in this batch are dropped with
      // the listening.
      if (const std::optional<HeldNote> note = held.add(reading)) return leave(note->note);
    }
    meter.show(listening);
    notice.show(program, inputNotice(listening));
  }
}

// Wipes what any of the rounds may have drawn, whichever is running. The six blanks match the six
// cells runQuiz cuts an answer to, and kTextWidth covers the prompt, the answer told and the hint
// below it.
void clearQuestion(Program& program) {
  removeFretMarker(program);
  restoreStaff(program);
  program.screen.printAt(kAnswerRow, kAnswerColumn, "      ");
  const std::string blank(kTextWidth, ' ');
  program.screen.printAt(kResultRow, kResultColumn, blank);
  program.screen.printAt(kResultRow + 1, kResultColumn, blank);
  program.screen.printAt(kPromptRow, kResultColumn, blank);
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
  // One decimal is shown: ten answers in 34.6 seconds print "3.5 s". A round given no questions
  // prints "0.0 s", as the mean guards against dividing by zero.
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
  // Leaving a round early is a plain return from runQuiz, so the capo is put back then too.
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
     [](Program& program, const MenuRow&) { return quizRound(program, QuizRound::neck); }},
    {"s",
     "Notes on the staff",
     {14, 30},
     [](Program& program, const MenuRow&) { return quizRound(program, QuizRound::staff); }},
    {"p",
     "Play the note",
     {15, 30},
     [](Program& program, const MenuRow&) { return quizRound(program, QuizRound::play); }},
    {"e", "Exit", {17, 30}, leaveMenu},
};

}  // namespace

// Scales each number to a count and cuts off the fraction: with 6 strings, first 0.5 gives string
// 1 + 3 = 4, and second 0.99 over 13 frets gives 12.87, so fret 12. The min calls keep a product
// that rounds up to the full count inside the range. The staff round uses first alone, and its
// string and fret come from the note's home position.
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

// Strings are numbered from the lowest but named from the highest, so the index is turned round:
// of 6 strings, string 1 takes kOrdinals[5], "6th", and string 6 takes kOrdinals[0], "1st". The
// string must lie in 1..stringCount. The assertion ties the table to kMostStrings, so a larger
// instrument cannot be allowed without a name for its added strings.
std::string stringName(const Instrument& instrument, int string) {
  static constexpr std::string_view kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th"};
  static_assert(std::size(kOrdinals) == kMostStrings);
  const int count = instrument.stringCount;
  const std::string_view place = string == 1 ? "low " : string == count ? "high " : "";
  return "the " + std::string(place) + std::string(noteEntry(instrument.openNote(string)).name) +
         " string (" + std::string(kOrdinals[static_cast<std::size_t>(count - string)]) + ")";
}

std::string playPrompt(const Instrument& instrument, const QuizQuestion& question) {
  return "Play " + std::string(noteEntry(question.note).name) + " on " +
         stringName(instrument, question.string);
}

PlayVerdict judgePlayed(const Instrument& instrument, const QuizQuestion& question, int heard) {
  // The range check comes first because a heard number may lie outside the note table, and
  // noteEntry must not be asked for it.
  if (!isNoteNumber(heard) || noteEntry(heard).name != noteEntry(question.note).name)
    return PlayVerdict::otherNote;
  // Counts from the open string: if fret 2 was asked, the same name an octave up falls on fret 14,
  // past the neck shown, and an octave down on fret -10; both mean another string. An open note is
  // right at fret 0 and at fret 12.
  const int fret = heard - instrument.openNote(question.string);
  return fret >= 0 && fret <= kHighestFret ? PlayVerdict::right : PlayVerdict::otherString;
}

// Expects noteName with its letter in upper case, since only the typed letter is raised: " f# "
// becomes "f#" and matches "F#". The rest must match exactly, so "Gb" is wrong for F#. The size
// and empty tests come first and make answer[0] valid to read.
bool isRightAnswer(std::string_view typed, std::string_view noteName) {
  const std::string answer = trimmed(typed);
  if (answer.size() != noteName.size() || answer.empty()) return false;
  if (std::toupper(static_cast<unsigned char>(answer[0])) != noteName[0]) return false;
  return answer.substr(1) == noteName.substr(1);
}

// Looks at every fret sounding the name, not just question.fret, because judgePlayed accepts them
// all: an open note too low to hear still passes if fret 12, an octave higher, can be heard.
bool canBeHeard(const Instrument& instrument, const QuizQuestion& question) {
  const double lowestHz = lowestHeardHz(instrument);
  const int open = instrument.openNote(question.string);
  for (int fret = 0; fret <= kHighestFret; ++fret) {
    const int note = open + fret;
    if (noteEntry(note).name == noteEntry(question.note).name && noteFrequency(note) >= lowestHz) return true;
  }
  return false;
}

std::vector<QuizQuestion> drawRound(Program& program, QuizRound round) {
  const Instrument instrument = instrumentOf(program);
  std::vector<QuizQuestion> questions;
  // String 0 does not exist, so the first question drawn cannot match this one.
  QuizQuestion previous{0, -1, 0};
  while (questions.size() < static_cast<std::size_t>(kQuizQuestions)) {
    QuizQuestion question;
    // The same question twice in a row would tell the learner nothing new.
    do {
      // Drawn in a statement of its own: C++ does not fix the order in which arguments are
      // evaluated, so two calls of next() inside one call could swap the numbers. Each try,
      // rejected ones included, uses up two numbers in all rounds.
      const double first = program.random.next();
      question = drawQuestion(round, instrument, first, program.random.next());
    } while ((question.note == previous.note && question.string == previous.string) ||
             (round == QuizRound::play && !canBeHeard(instrument, question)));
    previous = question;
    questions.push_back(question);
  }
  return questions;
}

// The drawn vector is a temporary that lives until the inner call returns, so the span over it
// stays valid for the whole round.
void runQuiz(Program& program, QuizRound round) {
  runQuiz(program, round, drawRound(program, round));
}

void runQuiz(Program& program, QuizRound round, std::span<const QuizQuestion> questions) {
  drawQuizScreen(program, round);
  const Instrument instrument = instrumentOf(program);
  const int count = static_cast<int>(questions.size());
  QuizScore score;
  QuizLogEntry log(round);
  for (int number = 1; number <= count; ++number) {
    const QuizQuestion& question = questions[static_cast<std::size_t>(number - 1)];
    printTally(program, number, count, score);
    showQuestion(program, round, question, instrument);
    // Taken once the question is on screen; the time is added up before the wait for the next key,
    // so reading the result does not count.
    const double shownAt = program.host.monotonicSeconds();
    const std::string_view name = noteEntry(question.note).name;
    bool right = false;
    std::string played;
    std::string told;
    if (round == QuizRound::play) {
      const std::optional<int> heard = hearNote(program);
      // Nothing has been added to the score or the log for this question, and neither is shown or
      // kept.
      if (!heard) return;
      const PlayVerdict verdict = judgePlayed(instrument, question, *heard);
      right = verdict == PlayVerdict::right;
      if (verdict == PlayVerdict::otherString)
        told = "Wrong: that " + std::string(name) + " is on another string";
      played = isNoteNumber(*heard) ? std::string(noteEntry(*heard).name) : std::string("?");
      program.screen.printAt(kAnswerRow, kAnswerColumn, (played + "      ").substr(0, 6));
      // Where it was played on the string asked for, or else where the note asked for is fretted.
      if (right) program.noteFret = *heard - instrument.openNote(question.string);
      // The marker appears only now, as showing it sooner would give the place away. After a wrong
      // answer noteFret still holds the fret that showQuestion stored.
      drawFretMarker(program);
    } else {
      program.screen.locate(kAnswerRow, kAnswerColumn);
      program.editText.clear();
      program.editBoxX = -1;
      editLine(program);
      // The editor reports Escape as the text itself, so this test must come before the text is
      // judged as an answer.
      if (program.editText == keys::escape) return;
      // The answer as taken, the editor's block wiped.
      program.screen.printAt(kAnswerRow, kAnswerColumn, (program.editText + "      ").substr(0, 6));
      right = isRightAnswer(program.editText, name);
      played = program.editText;
    }
    score.answerSeconds += program.host.monotonicSeconds() - shownAt;

    ++(right ? score.right : score.wrong);
    // Takes the answer as typed, blanks and case included; the log entry does its own spelling.
    log.answered(question, right, played);
    printTally(program, number, count, score);
    // Already filled only for the right name on another string, which needs its own wording;
    // otherwise the line gives the name asked for, whether the answer was right or wrong.
    if (told.empty()) told = std::string(right ? "Right:" : "Wrong:") + " it is " + std::string(name);
    program.screen.printAt(kResultRow, kResultColumn, told);
    program.screen.printAt(kResultRow + 1, kResultColumn, "<sp> ->Next");
    waitKey(program);
    // No note is typed now, so "e" may leave as it does from every other screen.
    if (program.lastKey == keys::escape || program.lastKey == "e") return;
    clearQuestion(program);
  }
  // Reached only when all the questions have been answered, so the log holds whole rounds.
  log.keep(program, score);
  showScore(program, round, score);
}

void fretboardQuiz(Program& program) {
  runMenu(program, kQuizRows, printQuizHeading);
}

std::span<const MenuRow> fretboardQuizRows() {
  return kQuizRows;
}

}  // namespace fw
