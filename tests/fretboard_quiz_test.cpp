#include "practice/fretboard_quiz.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/note_table.h"
#include "platform/keys.h"
#include "platform/palette.h"
#include "pluck_signal.h"
#include "shell/instruments.h"

namespace fw {
namespace {

TEST(FretboardQuiz, AnAnswerIsTheLetterInEitherCaseAndASharp) {
  struct Case {
    const char* typed;
    const char* note;
    bool right;
  } cases[] = {
      {"c", "C", true},   {"C", "C", true},     {" f# ", "F#", true}, {"F#", "F#", true},
      {"f", "F#", false}, {"f#", "F", false},   {"g", "F#", false},   {"", "C", false},
      {"  ", "C", false}, {"cc", "C", false},   {"c+", "C#", false},  {"db", "C#", false},
      {"#", "C#", false}, {"a #", "A#", false}, {"b", "B", true},     {"e", "E", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isRightAnswer(c.typed, c.note), c.right) << "\"" << c.typed << "\" for " << c.note;
}

TEST(FretboardQuiz, QuestionsCoverTheInstrumentsStringsFretsAndRange) {
  const Instrument guitar = standardGuitar();
  struct Case {
    QuizRound round;
    double first, second;
    QuizQuestion question;
  } cases[] = {
      {QuizRound::neck, 0.0, 0.0, {1, 0, 1}},   {QuizRound::neck, 0.999, 0.999, {6, 12, 37}},
      {QuizRound::neck, 0.5, 0.4, {4, 5, 21}},  {QuizRound::neck, 0.7, 0.0, {5, 0, 20}},
      {QuizRound::staff, 0.0, 0.7, {1, 0, 1}},  {QuizRound::staff, 0.999, 0.1, {6, 12, 37}},
      {QuizRound::staff, 0.5, 0.3, {4, 3, 19}},
  };
  for (const Case& c : cases) {
    const QuizQuestion q = drawQuestion(c.round, guitar, c.first, c.second);
    EXPECT_EQ(q.string, c.question.string) << c.first;
    EXPECT_EQ(q.fret, c.question.fret) << c.first;
    EXPECT_EQ(q.note, c.question.note) << c.first;
  }
  // The seven-string's low B is asked too.
  Settings seven;
  seven.tuning = "Seven-string";
  const QuizQuestion low = drawQuestion(QuizRound::neck, instrumentOf(seven), 0.0, 0.0);
  EXPECT_EQ(low.note, -4);
  EXPECT_EQ(noteEntry(low.note).name, "B");
}

// A whole neck round typed in: every other answer right, the answers after one and after two
// seconds by turns; each answer told with the note, then the score.
TEST(FretboardQuiz, ANeckRoundTellsEachAnswerAndScoresRightWrongAndTheMeanTime) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"f", "n"});
  std::vector<std::string> told;
  std::vector<std::string> expectedTold;
  // Each step is added once the one before has run, so the script follows the questions drawn.
  std::function<void()> score = [&] {
    run.host.then([&] {
      EXPECT_EQ(run.text(12, 26, 23), "Quiz: notes on the neck");
      EXPECT_EQ(run.text(14, 26, 24), "Right:                5 ");
      EXPECT_EQ(run.text(15, 26, 24), "Wrong:                5 ");
      EXPECT_EQ(run.text(16, 26, 27), "Mean time to answer:  1.5 s");
      run.host.pressKeys({"x"});
      run.host.then([&] {
        EXPECT_EQ(run.text(11, 30, 17), "   Fretboard Quiz");
        EXPECT_EQ(run.program.settings.capo, 1) << "the capo is back";
        run.host.pressKeys({keys::escape});
        run.host.then([&] { EXPECT_EQ(run.text(21, 30, 21), " f --> Fretboard Quiz"); });
      });
    });
  };
  std::function<void(int)> answer = [&](int number) {
    run.host.advance(1 + number % 2);
    run.host.then([&, number] {
      const std::string question = "Question:  " + std::to_string(number + 1) + " of 10";
      EXPECT_EQ(run.text(4, 40, static_cast<int>(question.size())), question);
      const Instrument instrument = instrumentOf(run.program.settings);
      const std::string name(
          noteEntry(instrument.openNote(run.program.noteString) + run.program.noteFret).name);
      const bool right = number % 2 == 0;
      // A wrong answer: another letter.
      const std::string typed = right ? name : std::string(1, name[0] == 'A' ? 'b' : 'a');
      for (const char key : typed) run.host.pressKeys({std::string(1, key)});
      run.host.pressKeys({keys::enter});
      run.host.then([&, name, right, number] {
        told.push_back(run.text(24, 38, 16));
        expectedTold.push_back((right ? "Right: it is " : "Wrong: it is ") + (name + "   ").substr(0, 3));
        run.host.pressKeys({keys::space});
        if (number + 1 < kQuizQuestions) {
          answer(number + 1);
        } else {
          score();
        }
      });
    });
  };
  answer(0);
  run.run();
  EXPECT_EQ(told, expectedTold);
  EXPECT_EQ(told.size(), 10u);
}

// The staff round: the note told as the answer is the one written on the staff; Escape at a
// question leaves the round without a score.
TEST(FretboardQuiz, AStaffRoundWritesTheNoteItAsksAndEscapeLeaves) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"f", "s"});
  for (int number = 0; number < 3; ++number) {
    run.host.pressKeys({"h", keys::enter});
    run.host.then([&] {
      const std::string told = run.text(24, 38, 16);
      ASSERT_EQ(told.substr(0, 13), "Wrong: it is ");
      std::string name = told.substr(13);
      name.erase(name.find_last_not_of(' ') + 1);
      // Some note of that name has its head on the staff where the staff shows it.
      bool written = false;
      for (int n = kLowestNote; n <= kHighestNote; ++n) {
        const NoteEntry& note = noteEntry(n);
        if (note.name == name && run.program.screen.point(460, note.staffY) == colour::cyan) written = true;
      }
      EXPECT_TRUE(written) << name;
    });
    run.host.pressKeys({keys::space});
  }
  run.host.pressKeys({keys::escape});
  run.host.then([&] { EXPECT_EQ(run.text(14, 30, 25), " s --> Notes on the staff"); });
  run.run();
}

// The play round heard through the headless host's input: the note asked for plucked, or a whole
// step above it by turns; each answer told, the marker then on the place asked for, and the score
// with the time from each question to the pluck heard.
TEST(FretboardQuiz, APlayRoundHearsEachNoteAndScoresIt) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.pressKeys({"f", "p"});
  std::vector<std::string> told;
  std::vector<std::string> expectedTold;
  std::vector<std::string> prompts;
  std::function<void()> score = [&] {
    run.host.then([&] {
      EXPECT_EQ(run.text(12, 26, 18), "Quiz: notes played");
      EXPECT_EQ(run.text(14, 26, 24), "Right:                5 ");
      EXPECT_EQ(run.text(15, 26, 24), "Wrong:                5 ");
      // Each pluck comes half a second after its question, and is held long enough to count
      // a few hundredths later.
      const std::string mean = run.text(16, 26, 27);
      EXPECT_EQ(mean.substr(0, 22), "Mean time to answer:  ");
      EXPECT_EQ(mean.substr(22), "0.6 s");
      run.host.pressKeys({keys::escape});
    });
  };
  std::function<void(int)> ask = [&](int number) {
    run.host.advance(0.5);
    run.host.then([&, number] {
      const Instrument instrument = instrumentOf(run.program.settings);
      const int asked = instrument.openNote(run.program.noteString) + run.program.noteFret;
      prompts.push_back(run.text(23, 38, 24));
      EXPECT_EQ(prompts.back().substr(0, 5), "Play ") << number;
      const bool right = number % 2 == 0;
      const int played = right ? asked : asked + 2;
      static std::vector<std::vector<float>> signals;
      signals.push_back(
          karplusStrongPluck(noteFrequencyHz(played), 0.6, static_cast<std::uint32_t>(number + 3)));
      run.host.feedInput(signals.back());
      run.host.advance(0.7);
      run.host.then([&, asked, right, number] {
        told.push_back(run.text(24, 38, 16));
        const std::string name(noteEntry(asked).name);
        expectedTold.push_back((right ? "Right: it is " : "Wrong: it is ") + (name + "   ").substr(0, 3));
        EXPECT_NE(run.program.markerX, -1) << "the place asked for is marked";
        run.host.pressKeys({keys::space});
        if (number + 1 < kQuizQuestions) {
          ask(number + 1);
        } else {
          score();
        }
      });
    });
  };
  ask(0);
  run.run();
  EXPECT_EQ(told, expectedTold);
  EXPECT_EQ(told.size(), 10u);
  EXPECT_TRUE(run.heard().empty()) << "the round sounds nothing";
}

}  // namespace
}  // namespace fw
