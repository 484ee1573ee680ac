/*
 * Plays questions by ear, a round at a time, and scores the answers. kEarRows is the menu: its
 * rows start rounds or change program.settings.ear, from which runEarRound draws the questions.
 * Each question is drawn, sounded and then answered either by keys, collected in `answers`, or by
 * notes played back, which hearPlayedBack gathers; both ways give a judgement that feeds the tally
 * and the list of mistakes. The score is shown only once the last question is passed, and leaving
 * earlier drops it. The screens share fixed rows, so changing texts are padded to wipe what stood
 * there.
 */
#include "practice/ear_training.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "music/input_meter.h"
#include "music/listen_play.h"
#include "music/listening.h"
#include "platform/keys.h"
#include "platform/palette.h"
#include "platform/pitch.h"
#include "shell/keyboard_input.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/waits.h"

namespace fw {

namespace {

// The ear training's screens stand in a frame of the menus' kind, wider and deeper, so the words of
// every answer and of every mistake fit: its text area is rows 5 to 26, columns 10 to 71.
constexpr int kLeft = 17;
constexpr int kSecondColumn = 45;
constexpr int kTitleRow = 8;
constexpr int kStatusRow = 10;
constexpr int kKeysRow = 12;
constexpr int kQuestionKeysRow = 19;
constexpr int kVerdictRow = 21;
constexpr int kLastRow = 23;
constexpr int kWidth = 47;  // from kLeft, within the frame
constexpr int kTallyColumn = 56;

// The score: its mistakes, the most that are listed one a line.
constexpr int kMistakesRow = 14;
// Eight lines fill rows 14 to 21 and leave row 22 for the "and ... more" line, above the closing
// message on row 24.
constexpr int kMostMistakeLines = 8;

void drawEarFrame(Program& program) {
  Screen& screen = program.screen;
  screen.clear();
  screen.box(48, 40, 592, 440, colour::red);
  screen.box(68, 60, 572, 420, colour::lightBlue);
}

// Cut or filled to `width`, so a new text covers a longer one printed at the same place; an empty
// text wipes the row.
void printPadded(Program& program, int row, int column, std::string_view text, int width = kWidth) {
  std::string line(text.substr(0, static_cast<std::size_t>(width)));
  line.resize(static_cast<std::size_t>(width), ' ');
  program.screen.printAt(row, column, line);
}

std::string keyLine(char key, std::string_view label) {
  return menuLine(std::string(1, key), label);
}

// The answer keys of a round, each with its label, in the order they are listed.
std::vector<std::string> answerLines(const EarQuestion& question) {
  std::vector<std::string> lines;
  // These are the labels only; what a key stands for is settled by answerOfKey, so the two must
  // agree. A melody lists the seven notes of the scale in the question's key under '1' to '7'.
  switch (question.round) {
    case EarRound::intervals:
      for (std::size_t i = 0; i < kIntervalWords.size(); ++i)
        lines.push_back(keyLine(kIntervalKeys[i], kIntervalWords[i]));
      break;
    case EarRound::chords:
      for (std::size_t i = 0; i < kEarChordWords.size(); ++i)
        lines.push_back(keyLine(static_cast<char>('1' + i), kEarChordWords[i]));
      break;
    case EarRound::melodies:
      for (int degree = 0; degree < 7; ++degree)
        lines.push_back(
            keyLine(static_cast<char>('1' + degree), pitch::name(scaleNote(question.key, degree))));
      break;
  }
  return lines;
}

void drawAnswerKeys(Program& program, const EarQuestion& question) {
  const std::vector<std::string> lines = answerLines(question);
  // Rounded up, so an odd list has its extra line on the left: seven lines give 4 there and 3 on
  // the right, and the line with index 4 starts the second column at the top.
  const std::size_t firstColumn = (lines.size() + 1) / 2;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool second = i >= firstColumn;
    program.screen.printAt(kKeysRow + static_cast<int>(second ? i - firstColumn : i),
                           second ? kSecondColumn : kLeft, lines[i]);
  }
}

void printTally(Program& program, int number, int count) {
  Screen& screen = program.screen;
  screen.locate(kTitleRow, kTallyColumn);
  screen.printNumber(number);
  screen.print("of");
  screen.printNumber(count);
}

void drawQuestionScreen(Program& program, const EarQuestion& question, int number, int count) {
  Screen& screen = program.screen;
  drawEarFrame(program);
  screen.printAt(kTitleRow, kLeft + 1, earQuestionTitle(question));
  printTally(program, number, count);
  drawAnswerKeys(program, question);
  screen.printAt(kQuestionKeysRow, kLeft, menuLine("a", "Again"));
  screen.printAt(kQuestionKeysRow, kSecondColumn, menuLine("l", "Listen"));
  screen.printAt(kLastRow, kSecondColumn + 1, "<esc> --> Exit");
}

void soundQuestion(Program& program, const EarQuestion& question) {
  if (program.settings.mute == kMuteOn) return;
  sound(program, earMacro(question, program.music.tempo(), program.music.octave()));
}

// The first note alone, as the answer played back starts from it.
void soundGiven(Program& program, const EarQuestion& question) {
  if (program.settings.mute == kMuteOn) return;
  // The copy is asked as a melody of one note, whatever the round, and the question itself keeps
  // its notes.
  EarQuestion given = question;
  given.round = EarRound::melodies;
  given.notes.resize(1);
  sound(program, earMacro(given, program.music.tempo(), program.music.octave()));
}

std::string namesOf(std::span<const int> notes) {
  std::string text;
  for (const int note : notes) text += " " + pitch::nameWithOctave(note);
  return text;
}

// The answer so far: the melody's notes given by key, the first one as it was played.
void printKeyedSoFar(Program& program, const EarQuestion& question, std::span<const int> answers) {
  if (question.round != EarRound::melodies) return;
  std::string text = "Notes: " + std::string(pitch::name(question.notes.front()));
  // One place for each note still to give, filled from the left: with three wanted after C and E
  // keyed, the row reads "Notes: C E _ _". An answer is an index into kNames, so it has no octave.
  for (int i = 0; i < answersWanted(question); ++i) {
    text += ' ';
    text += i < static_cast<int>(answers.size())
                ? std::string(pitch::kNames[static_cast<std::size_t>(answers[static_cast<std::size_t>(i)])])
                : std::string("_");
  }
  printPadded(program, kStatusRow, kLeft + 1, text);
}

// The notes played back after the first, by the check of listening play (a note counts once held,
// a pluck at a time); nothing when "e" stops the listening first, or Escape, which leaves the round
// (`leave`) as it does from the keys.
std::optional<std::vector<int>> hearPlayedBack(Program& program, const EarQuestion& question, bool& leave) {
  const std::string given = pitch::nameWithOctave(question.notes.front());
  const int rest = notesPlayedBack(question);
  printPadded(
      program, kStatusRow, kLeft + 1,
      "Play " + std::to_string(rest) + (rest == 1 ? " more note" : " more notes") + " after " + given);
  printPadded(program, kVerdictRow, kLeft, menuLine("e", "Stop listening"));
  soundGiven(program, question);
  Listening listening(program);
  // Where the next question's key is offered once this one is answered, free while listening.
  NoticeField notice({kLastRow, kLeft + 1}, static_cast<std::size_t>(kSecondColumn - kLeft - 2), 0);
  notice.show(program, inputNotice(listening));
  HeldNotes held;
  held.tuneTo(referenceA4Hz(program));
  std::vector<int> heard;
  const auto wanted = static_cast<std::size_t>(notesPlayedBack(question));
  while (heard.size() < wanted) {
    const std::string key = pollKeyboard(program);
    if (key == "e" || key == keys::escape) {
      // The two ways out differ only here: both return nothing, and `leave` tells the caller
      // whether the round ends or the question goes on by keys.
      leave = key == keys::escape;
      notice.show(program, InputNotice::none);
      printPadded(program, kStatusRow, kLeft + 1, "");
      printPadded(program, kVerdictRow, kLeft, "");
      return std::nullopt;
    }
    for (const PitchReading& reading : listening.next()) {
      const std::optional<HeldNote> note = held.add(reading);
      // A reading need not complete a held note, and countsAsPlayed may refuse one in view of
      // those already taken; either way it is passed over, not marked wrong.
      if (!note || !countsAsPlayed(question, heard, note->note)) continue;
      heard.push_back(note->note);
      printPadded(program, kStatusRow, kLeft + 1, "Heard: " + given + namesOf(heard));
      // One batch of readings may hold more notes than are wanted; stopping here keeps the rest
      // out, so judgePlayed gets exactly the number asked for.
      if (heard.size() == wanted) break;
    }
    notice.show(program, inputNotice(listening));
  }
  notice.show(program, InputNotice::none);
  return heard;
}

// What the question was, told after the answer: "a major third", "C E G", the melody's names.
std::string answerText(const EarQuestion& question) {
  switch (question.round) {
    case EarRound::intervals:
      // Intervals are numbered from 1, hence the - 1, and only the one numbered kEarIntervals
      // takes "an".
      return "it is " + std::string(question.asked == kEarIntervals ? "an " : "a ") +
             std::string(kIntervalWords[static_cast<std::size_t>(question.asked - 1)]);
    case EarRound::chords: {
      // Chords are numbered from 0, unlike the intervals, and the article is chosen by the first
      // letter, so the words must not be empty.
      const std::string_view words = kEarChordWords[static_cast<std::size_t>(question.asked)];
      return "it is " + std::string(words[0] == 'a' ? "an " : "a ") + std::string(words);
    }
    case EarRound::melodies: {
      std::string text = "it is";
      for (const int note : question.notes) text += " " + std::string(pitch::name(note));
      return text;
    }
  }
  return "";
}

std::string_view roundWords(EarRound round) {
  switch (round) {
    case EarRound::intervals:
      return "intervals";
    case EarRound::chords:
      return "chords";
    case EarRound::melodies:
      return "melodies";
  }
  return "";
}

// Right and wrong add up to the questions asked, since this is called only after the last one. It
// returns once a key is hit.
void showScore(Program& program, EarRound round, int right, int wrong, const EarMistakes& mistakes) {
  Screen& screen = program.screen;
  drawEarFrame(program);
  screen.printAt(kTitleRow, kLeft + 1, "Ear training: " + std::string(roundWords(round)));
  screen.printAt(kStatusRow, kLeft + 1, "Right:");
  screen.locate(kStatusRow, kLeft + 8);
  screen.printNumber(right);
  screen.printAt(kStatusRow + 1, kLeft + 1, "Wrong:");
  screen.locate(kStatusRow + 1, kLeft + 8);
  screen.printNumber(wrong);
  const std::vector<std::string> lines = mistakes.lines();
  screen.printAt(kMistakesRow - 1, kLeft + 1, lines.empty() ? "No mistakes" : "Mistakes:");
  for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(kMostMistakeLines); ++i)
    screen.printAt(kMistakesRow + static_cast<int>(i), kLeft + 3, lines[i]);
  if (lines.size() > static_cast<std::size_t>(kMostMistakeLines))
    screen.printAt(kMistakesRow + kMostMistakeLines, kLeft + 3,
                   "and " + std::to_string(lines.size() - kMostMistakeLines) + " more");
  // As every message of the program ends, below the list.
  screen.printAt(kLastRow + 1, kLeft + 1, "hit any key to continue...");
  waitKey(program);
}

// ---- The menu and its settings ----

std::string countText(int bits, int count) {
  int on = 0;
  // Counts the set bits among the lowest `count`: bits 1011 of 4 give "3 of 4", 1111 give "all",
  // and higher bits are not looked at.
  for (int i = 0; i < count; ++i) on += (bits >> i) & 1;
  return on == count ? std::string("all") : std::to_string(on) + " of " + std::to_string(count);
}

// A dialog of choices turned on and off by their keys, one at least kept on.
template <std::size_t n>
void choicesDialog(Program& program, std::string_view title, int& bits,
                   const std::array<std::string_view, n>& labels, std::string_view keys) {
  // `bits` refers to the setting itself, so a change holds at once and there is no way to cancel
  // it. `keys` needs a character for each of the n labels; 'e' closes the dialog before `keys` is
  // searched, so it cannot serve as a choice.
  for (;;) {
    Screen& screen = program.screen;
    drawEarFrame(program);
    screen.printAt(kTitleRow, kLeft + 1, title);
    const std::size_t firstColumn = (n + 1) / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const bool second = i >= firstColumn;
      const std::string mark = (bits & (1 << i)) != 0 ? "*" : " ";
      std::string line = keyLine(keys[i], labels[i]);
      // A common length of 24 puts the marks of a column under one another, at column 41 on the
      // left and 69 on the right.
      line.resize(kSecondColumn - kLeft - 4, ' ');
      screen.printAt(kKeysRow + static_cast<int>(second ? i - firstColumn : i),
                     second ? kSecondColumn : kLeft, line + mark);
    }
    screen.printAt(kVerdictRow, kLeft + 1, "* asked; a key turns it on or off");
    screen.printAt(kLastRow, kLeft, menuLine("e", "Exit"));
    waitKey(program);
    const std::string& key = program.lastKey;
    if (key == "e" || key == keys::escape) return;
    const std::size_t at = key.size() == 1 ? keys.find(key[0]) : std::string_view::npos;
    if (at == std::string_view::npos || at >= n) continue;
    // Flips one bit: from 101, the key at index 2 gives 001; flipping bit 0 after that would give
    // 000, which is dropped, and 001 stays.
    const int toggled = bits ^ (1 << at);
    if (toggled != 0) bits = toggled;  // a round needs something to ask
  }
}

MenuStep startRound(Program& program, EarRound round) {
  runEarRound(program, round);
  return MenuStep::redraw;
}

constexpr int kMenuColumn = 26;
constexpr int kMenuValueColumn = 50;
constexpr int kMenuValueWidth = 8;

void printHeading(Program& program) {
  program.screen.printAt(10, 35, "Ear Training");
}

// A row has its key, label, place and action; those for settings add a function that prints the
// value and the column it stands in. The actions written here return MenuStep::redraw when they
// drew over the menu and MenuStep::values when only a value changed.
constexpr MenuRow kEarRows[] = {
    {"i",
     "Intervals",
     {12, kMenuColumn},
     [](Program& program, const MenuRow&) { return startRound(program, EarRound::intervals); }},
    {"c",
     "Chords",
     {13, kMenuColumn},
     [](Program& program, const MenuRow&) { return startRound(program, EarRound::chords); }},
    {"d",
     "Melodies",
     {14, kMenuColumn},
     [](Program& program, const MenuRow&) { return startRound(program, EarRound::melodies); }},
    {"n",
     "Intervals asked",
     {16, kMenuColumn},
     [](Program& program, const MenuRow&) {
       choicesDialog(program, "Intervals asked", program.settings.ear.intervals, kIntervalWords,
                     kIntervalKeys);
       return MenuStep::redraw;
     },
     [](Program& program, TextPlace at) {
       printPadded(program, at.row, at.column, countText(program.settings.ear.intervals, kEarIntervals),
                   kMenuValueWidth);
     },
     kMenuValueColumn},
    {"h",
     "Chords asked",
     {17, kMenuColumn},
     [](Program& program, const MenuRow&) {
       choicesDialog(program, "Chords asked", program.settings.ear.chords, kEarChordWords, "1234567");
       return MenuStep::redraw;
     },
     [](Program& program, TextPlace at) {
       printPadded(program, at.row, at.column, countText(program.settings.ear.chords, kEarChords),
                   kMenuValueWidth);
     },
     kMenuValueColumn},
    {"r",
     "Direction",
     {18, kMenuColumn},
     [](Program& program, const MenuRow&) {
       EarDirection& direction = program.settings.ear.direction;
       // Steps through the directions and back to the first, which needs them numbered from 0
       // without gaps, as they also index kEarDirectionNames.
       direction = static_cast<EarDirection>((static_cast<int>(direction) + 1) % kEarDirections);
       return MenuStep::values;
     },
     [](Program& program, TextPlace at) {
       printPadded(program, at.row, at.column,
                   kEarDirectionNames[static_cast<std::size_t>(program.settings.ear.direction)],
                   kMenuValueWidth);
     },
     kMenuValueColumn},
    {"k",
     "Key",
     {19, kMenuColumn},
     [](Program& program, const MenuRow&) {
       program.settings.ear.key = (program.settings.ear.key + 1) % 12;
       return MenuStep::values;
     },
     [](Program& program, TextPlace at) {
       printPadded(program, at.row, at.column,
                   pitch::kNames[static_cast<std::size_t>(program.settings.ear.key)], kMenuValueWidth);
     },
     kMenuValueColumn},
    {"e", "Exit", {21, kMenuColumn}, leaveMenu},
};

}  // namespace

void runEarRound(Program& program, EarRound round) {
  // The whole round is drawn before its first question, by the settings as they stand now.
  runEarRound(program, round, drawEarRound(round, program.settings.ear, program.random));
}

// An empty round goes straight to a score of 0 and 0. Leaving by Escape returns with no score.
void runEarRound(Program& program, EarRound round, std::span<const EarQuestion> questions) {
  const int count = static_cast<int>(questions.size());
  int right = 0;
  int wrong = 0;
  EarMistakes mistakes;
  for (int number = 1; number <= count; ++number) {
    const EarQuestion& question = questions[static_cast<std::size_t>(number - 1)];
    drawQuestionScreen(program, question, number, count);
    printKeyedSoFar(program, question, {});
    soundQuestion(program, question);
    std::vector<int> answers;
    std::optional<EarJudgement> judgement;
    while (!judgement) {
      waitKey(program);
      const std::string key = program.lastKey;
      // Before the answer only Escape leaves the round; "e" goes on to answerOfKey like other
      // keys.
      if (key == keys::escape) return;
      if (key == "a") {
        soundQuestion(program, question);
      } else if (key == "l") {
        // Listening starts the answer over: notes already keyed are dropped, so when it is stopped
        // the melody's row shows blanks again.
        answers.clear();
        bool leave = false;
        // Three ways on: notes heard are judged at once, Escape ends the round without a score,
        // and "e" returns to waiting for keys on the same question.
        if (const std::optional<std::vector<int>> heard = hearPlayedBack(program, question, leave))
          judgement = judgePlayed(question, *heard);
        else if (leave)
          return;
        else
          printKeyedSoFar(program, question, answers);
      } else if (const int answer = answerOfKey(question, key); answer >= 0) {
        // A negative number marks a key that answers nothing, which is ignored. The answer is
        // judged as soon as the last note wanted is in, with no key to confirm it.
        answers.push_back(answer);
        printKeyedSoFar(program, question, answers);
        if (static_cast<int>(answers.size()) == answersWanted(question))
          judgement = judgeKeyed(question, answers);
      }
    }
    ++(judgement->right ? right : wrong);
    mistakes.add(judgement->mistakes);
    // Only a wrong answer given by one key is repeated here: a heard one leaves `answers` empty,
    // and its notes stay on the row. The mistake's text loses its first two characters, so there
    // must be a mistake and its text must be at least that long.
    if (!judgement->right && question.round != EarRound::melodies && answers.size() == 1)
      printPadded(program, kStatusRow, kLeft + 1, "Answer: " + judgement->mistakes.front().second.substr(2));
    printPadded(program, kVerdictRow, kLeft + 1,
                std::string(judgement->right ? "Right: " : "Wrong: ") + answerText(question));
    program.screen.printAt(kLastRow, kLeft + 1, "<sp> --> Next");
    // The question may be heard again before the next; every other key goes on to it.
    for (waitKey(program); program.lastKey == "a"; waitKey(program)) soundQuestion(program, question);
    // Leaving here drops the score, even after the last question, though its answer has been
    // counted.
    if (program.lastKey == keys::escape || program.lastKey == "e") return;
  }
  showScore(program, round, right, wrong, mistakes);
}

void earTraining(Program& program) {
  runMenu(program, kEarRows, printHeading);
}

std::span<const MenuRow> earTrainingRows() {
  return kEarRows;
}

}  // namespace fw
