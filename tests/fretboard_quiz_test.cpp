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
#include "screen/practice_screen.h"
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

// The play round names a string by its open note and the guitar's own count, 1st the highest, so
// that the tuner's "1" (the lowest) cannot be taken for it: the lowest string is the low one, the
// highest the high one, whatever the tuning and the hand.
TEST(FretboardQuiz, ThePlayRoundNamesEachStringOfEveryTuningUnmistakably) {
  struct Case {
    const char* tuning;
    std::vector<const char*> strings;  // low to high
  } cases[] = {
      {"Standard",
       {"the low E string (6th)", "the A string (5th)", "the D string (4th)", "the G string (3rd)",
        "the B string (2nd)", "the high E string (1st)"}},
      {"Half step down",
       {"the low D# string (6th)", "the G# string (5th)", "the C# string (4th)", "the F# string (3rd)",
        "the A# string (2nd)", "the high D# string (1st)"}},
      {"Whole step down",
       {"the low D string (6th)", "the G string (5th)", "the C string (4th)", "the F string (3rd)",
        "the A string (2nd)", "the high D string (1st)"}},
      {"Drop D",
       {"the low D string (6th)", "the A string (5th)", "the D string (4th)", "the G string (3rd)",
        "the B string (2nd)", "the high E string (1st)"}},
      {"Drop C",
       {"the low C string (6th)", "the G string (5th)", "the C string (4th)", "the F string (3rd)",
        "the A string (2nd)", "the high D string (1st)"}},
      {"DADGAD",
       {"the low D string (6th)", "the A string (5th)", "the D string (4th)", "the G string (3rd)",
        "the A string (2nd)", "the high D string (1st)"}},
      {"Open G",
       {"the low D string (6th)", "the G string (5th)", "the D string (4th)", "the G string (3rd)",
        "the B string (2nd)", "the high D string (1st)"}},
      {"Open D",
       {"the low D string (6th)", "the A string (5th)", "the D string (4th)", "the F# string (3rd)",
        "the A string (2nd)", "the high D string (1st)"}},
      {"Open E",
       {"the low E string (6th)", "the B string (5th)", "the E string (4th)", "the G# string (3rd)",
        "the B string (2nd)", "the high E string (1st)"}},
      {"Open C",
       {"the low C string (6th)", "the G string (5th)", "the C string (4th)", "the G string (3rd)",
        "the C string (2nd)", "the high E string (1st)"}},
      {"Seven-string",
       {"the low B string (7th)", "the E string (6th)", "the A string (5th)", "the D string (4th)",
        "the G string (3rd)", "the B string (2nd)", "the high E string (1st)"}},
      {"Own",
       {"the low E string (6th)", "the A string (5th)", "the D string (4th)", "the G string (3rd)",
        "the B string (2nd)", "the high E string (1st)"}},
  };
  ASSERT_EQ(std::size(cases), kTunings.size()) << "every tuning of the table";
  for (const Case& c : cases) {
    for (const char* hand : {"N", "Y"}) {
      Settings settings;
      settings.tuning = c.tuning;
      settings.leftHanded = hand;
      const Instrument instrument = instrumentOf(settings);
      ASSERT_EQ(instrument.stringCount, static_cast<int>(c.strings.size())) << c.tuning;
      for (int string = 1; string <= instrument.stringCount; ++string) {
        const int open = instrument.openNote(string);
        const std::string expected = "Play " + std::string(noteEntry(open + 2).name) + " on " +
                                     c.strings[static_cast<std::size_t>(string - 1)];
        EXPECT_EQ(playPrompt(instrument, {string, 2, open + 2}), expected)
            << c.tuning << ", left hand " << hand;
      }
    }
  }
  // An own tuning names its own notes.
  Settings own;
  own.tuning = "Own";
  own.ownTuning = "C G D G B D";
  EXPECT_EQ(playPrompt(instrumentOf(own), {1, 0, -3}), "Play C on the low C string (6th)");
}

// The play round asks only what the listening can hear somewhere on the string named: down to the
// seven-string's low B, every note is, its C and C# on the low string and drop C's C#2 too.
TEST(FretboardQuiz, ThePlayRoundAsksOnlyNotesItCanHear) {
  struct Case {
    const char* tuning;
    QuizQuestion question;
    bool heard;
  } cases[] = {
      {"Seven-string", {1, 1, -3}, true}, {"Seven-string", {1, 2, -2}, true},
      {"Seven-string", {1, 0, -4}, true}, {"Seven-string", {1, 3, -1}, true},
      {"Drop C", {1, 1, -2}, true},       {"Drop C", {1, 0, -3}, true},
      {"Standard", {1, 0, 1}, true},      {"Standard", {6, 12, 37}, true},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.tuning = c.tuning;
    EXPECT_EQ(canBeHeard(instrumentOf(settings), c.question), c.heard)
        << c.tuning << " note " << c.question.note;
  }
  HeadlessRun run;
  run.program.settings.tuning = "Seven-string";
  const Instrument seven = instrumentOf(run.program.settings);
  for (int round = 0; round < 20; ++round)
    for (const QuizQuestion& question : drawRound(run.program, QuizRound::play))
      EXPECT_TRUE(canBeHeard(seven, question)) << question.string << ", " << question.fret;
}

// Feeds a pluck of `note` into the input half a second into the question and runs `then` once it
// has been heard; the plucks are kept for the whole test, as the host reads them as it goes.
void pluckAfterHalfASecond(HeadlessRun& run, int note, std::function<void()> then) {
  static std::vector<std::vector<float>> plucks;
  run.host.advance(0.5);
  run.host.then([&run, note] {
    plucks.push_back(karplusStrongPluck(noteFrequencyHz(note), 0.6, static_cast<std::uint32_t>(note + 40)));
    run.host.feedInput(plucks.back());
  });
  run.host.advance(0.7);
  run.host.then(std::move(then));
}

// The play round asks for a note name on a string: any fret of that string sounding it is right, the
// same name heard where that string cannot sound it is wrong and told so; "e" after an answer
// leaves the round, as Escape does.
TEST(FretboardQuiz, APlayRoundTakesTheNamedNoteAtAnyFretOfItsStringOnly) {
  HeadlessRun run;
  const QuizQuestion questions[] = {
      {6, 0, 25},   // E on the high E string
      {6, 12, 37},  // the same, asked at its twelfth fret
      {1, 0, 1},    // E on the low E string
      {3, 2, 13},   // E on the D string
      {2, 3, 9},    // never asked: "e" leaves before it
  };
  struct Answer {
    int played;
    const char* prompt;
    const char* told;
    int markedFret;  // where the marker stands after the answer
  } answers[] = {
      {37, "Play E on the high E string (1st)", "Right: it is E", 12},  // the twelfth fret
      {13, "Play E on the high E string (1st)", "Wrong: that E is on another string", 12},
      {13, "Play E on the low E string (6th)", "Right: it is E", 12},  // the twelfth fret, E3
      {16, "Play E on the D string (4th)", "Wrong: it is E", 2},       // a G
  };
  std::vector<std::string> prompts;
  std::vector<std::string> told;
  std::vector<int> marked;
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    run.host.then([&run, &prompts] {
      const std::string row = run.text(23, 38, 40);
      prompts.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    });
    pluckAfterHalfASecond(run, answers[i].played, [&run, &told, &marked] {
      const std::string row = run.text(24, 38, 40);
      told.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
      marked.push_back(run.program.markerX == -1 ? -1 : run.program.noteFret);
    });
    run.host.pressKeys({i + 1 < std::size(answers) ? keys::space : "e"});
  }
  try {
    runQuiz(run.program, QuizRound::play, questions);
  } catch (const ProgramEnd&) {
    ADD_FAILURE() << "the round went on after \"e\"";
  }
  std::vector<std::string> expectedPrompts, expectedTold;
  std::vector<int> expectedMarked;
  for (const Answer& answer : answers) {
    expectedPrompts.push_back(answer.prompt);
    expectedTold.push_back(answer.told);
    expectedMarked.push_back(answer.markedFret);
  }
  EXPECT_EQ(prompts, expectedPrompts);
  EXPECT_EQ(told, expectedTold);
  EXPECT_EQ(marked, expectedMarked);
  EXPECT_EQ(run.text(4, 40, 20), "Question:  4 of 5   ");
}

// "e" after a typed answer leaves too, where before the answer it is a note's letter.
TEST(FretboardQuiz, ETypedIsANoteAndAfterTheAnswerLeaves) {
  for (const QuizRound round : {QuizRound::neck, QuizRound::staff}) {
    HeadlessRun run;
    run.host.advance(1);
    run.host.pressKeys({"e", keys::enter});
    run.host.then([&] { EXPECT_EQ(run.text(24, 38, 14), "Right: it is E"); });
    run.host.pressKeys({"e"});
    const QuizQuestion questions[] = {{1, 0, 1}, {2, 3, 9}};
    try {
      runQuiz(run.program, round, questions);
    } catch (const ProgramEnd&) {
      ADD_FAILURE() << "the round went on after \"e\"";
    }
    EXPECT_EQ(run.text(4, 40, 20), "Question:  1 of 2   ");
  }
}

// The lowest note of every tuning, written on the staff, keeps inside the panel's frame: the three
// frame rows whole under the note column and a black row between them and the head.
TEST(FretboardQuiz, TheStaffRoundWritesEachTuningsLowestNoteInsideThePanel) {
  for (const Tuning& tuning : kTunings) {
    HeadlessRun run;
    run.program.settings.tuning = std::string(tuning.name);
    const Instrument instrument = instrumentOf(run.program.settings);
    const int lowest = instrument.lowestNote();
    const int bottom = staffPanelBottom(instrument);
    run.host.then([&] {
      ASSERT_EQ(run.program.screen.point(460, noteEntry(lowest).staffY), colour::cyan) << tuning.name;
      for (int y = bottom - 2; y <= bottom; ++y)
        for (int x = 430; x <= 490; ++x)
          ASSERT_EQ(run.program.screen.point(x, y), colour::cyan) << tuning.name << " at " << x << ", " << y;
      for (int x = 430; x <= 490; ++x)
        EXPECT_EQ(run.program.screen.point(x, bottom - 3), colour::black) << tuning.name << " at " << x;
    });
    run.host.pressKeys({keys::escape});
    const QuizQuestion questions[] = {{1, 0, lowest}};
    runQuiz(run.program, QuizRound::staff, questions);
  }
}

}  // namespace
}  // namespace fw
