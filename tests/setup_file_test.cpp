/*
 * Checks the setup file from its exact bytes up to its use in the running program: reading with
 * the messages on the screen, writing and reading through the options menu, start-up, failing
 * disks, pipes, a second writer, and lines the program does not know. Tests that call
 * readSetupFile directly lay up the keys and time it needs beforehand. The others queue keys,
 * script lines and then-blocks, and run.run() plays them in that order, so a check in a then-block
 * sees the program at that point and a check after run.run() sees how it ended. Files lie in the
 * run's own folder, whose list of names also shows whether anything was left behind.
 */
#include "options/setup_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "platform/keys.h"
#include "platform/write_lock.h"
#include "unwritten_pipe.h"

namespace fw {

// For the failure messages; found beside the type.
std::ostream& operator<<(std::ostream& out, const Settings& s) {
  // Prints only the nine settings: two records that differ in an extra one, such as the tuning,
  // look alike in a failure message.
  return out << s.speed << " " << s.octaves << " " << s.direction << " \"" << s.directionLabel << "\" "
             << s.keyshift << " " << s.capo << " \"" << s.mute << "\" " << s.songNumber << " \"" << s.style
             << "\"";
}

namespace {

// The contents of the fretw.sup a run starts with by default; finding these bytes again shows that
// a test left the file alone.
const std::string kDefaults = std::string(kQuietSetupFile.contents);

// Settings unlike the defaults in every field, to see which ones a read changes.
Settings before() {
  // The values go by position, in the order of the nine lines of the file. The extra settings are
  // not listed and keep their defaults, so this record writes nine lines and no more.
  return {100, 2, 1, "High->Low", 5, 3, "Y", 4, "Dorian"};
}

// A settings record made from `before()` with some fields changed.
Settings with(const std::function<void(Settings&)>& change) {
  // The change may also replace the whole record: `s = Settings{}, s.speed = 100` describes a file
  // of defaults whose speed was refused, so that the 100 from before() stays.
  Settings settings = before();
  change(settings);
  return settings;
}

// The values take 3 + 1 + 1 + 9 + 1 + 1 + 3 + 1 + 8 = 28 bytes with their quotes, and nine line
// ends of two bytes add 18.
TEST(SetupFile, TheDefaultsAreExactlyTheseFortySixBytes) {
  EXPECT_EQ(setupFileText(Settings{}),
            "150\r\n1\r\n0\r\n\"forward\"\r\n0\r\n1\r\n\"N\"\r\n0\r\n\"Ionian\"\r\n");
  EXPECT_EQ(setupFileText(Settings{}).size(), 46u);
}

// Every case is read over before(), so each field tells where it came from: a value taken is the
// file's, a value refused or absent is the old one. A corrupt file is not thrown away as a whole;
// its good fields still count.
TEST(SetupFile, ReadingTakesTheValidFieldsAndReportsTheRest) {
  const Settings defaults;
  const std::string corrupt = "Setup file is corrupt:";
  struct Case {
    const char* name;
    std::string contents;
    Settings after;
    std::string message;  // at row 12 from column 26, "" for none
  } cases[] = {
      {"the defaults", kDefaults, defaults, ""},
      {"five lines", "120\r\n3\r\n2\r\n\"Both\"\r\n7\r\n", with([](Settings& s) {
         // The file ends after five values, so capo, mute, songNumber and style stay as before()
         // has them.
         s.speed = 120, s.octaves = 3, s.direction = 2, s.directionLabel = "Both", s.keyshift = 7;
       }),
       corrupt},
      {"an empty file", "", before(), corrupt},
      {"nine values on one line", "150,1,0,\"forward\",0,1,\"N\",0,\"Ionian\"\r\n", defaults, ""},
      {"numbers followed by blanks",
       "150  \r\n1 \r\n0\t\r\n\"forward\"\r\n0 \r\n1  \r\n\"N\"\r\n0 \r\n\"Ionian\"\r\n", defaults, ""},
      {"a quoted last field without a line end", kDefaults.substr(0, kDefaults.size() - 2), defaults, ""},
      {"an unquoted last field without a line end",
       "150\r\n1\r\n0\r\n\"forward\"\r\n0\r\n1\r\n\"N\"\r\n0\r\nIonian",
       with([](Settings& s) { s = Settings{}, s.style = "Dorian"; }), corrupt},
      {"a tenth line", kDefaults + "99\r\n\"more\"\r\n", defaults, ""},
      {"a word where a number may be 0",
       "150\r\n1\r\nsideways\r\n\"forward\"\r\n0\r\n1\r\n\"N\"\r\n0\r\n\"Ionian\"\r\n", defaults, ""},
      {"a word where 0 is no value",
       "fast\r\n1\r\n0\r\n\"forward\"\r\n0\r\n1\r\n\"N\"\r\n0\r\n\"Ionian\"\r\n",
       with([](Settings& s) { s = Settings{}, s.speed = 100; }), corrupt},
      {"a number longer than any number is no value",
       std::string(300, '0') + "120\r\n1\r\n0\r\n\"forward\"\r\n0\r\n1\r\n\"N\"\r\n0\r\n\"Ionian\"\r\n",
       with([](Settings& s) { s = Settings{}, s.speed = 100; }), corrupt},
      {"a file as long as a setup file may be",
       kDefaults + std::string(kLongestSetupFile - kDefaults.size(), ' '), defaults, ""},
      {"a label of any text",
       "150\r\n1\r\n0\r\n\"Upwards and onwards\"\r\n0\r\n1\r\n\"N\"\r\n0\r\n\"Ionian\"\r\n",
       with([](Settings& s) { s = Settings{}, s.directionLabel = "Upwards and onwards"; }), ""},
  };
  // Each value a setting may not take: the setting keeps its value, the others are read.
  struct Invalid {
    // Counted from 1, as the lines of the file are; the text beside it replaces that line whole,
    // quotes included.
    int line;
    const char* text;
  } invalids[] = {{1, "241"},       {1, "39"},         {1, "150.5"},    {2, "0"},   {2, "4"},
                  {3, "3"},         {3, "-1"},         {5, "12"},       {5, "2.5"}, {6, "9"},
                  {6, "-1"},        {7, "\"y\""},      {7, "\"No\""},   {8, "10"},  {8, "1e1"},
                  {9, "\"Swing\""}, {9, "\"ionian\""}, {4, "up\"wards"}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const Invalid& invalid : invalids) {
    std::vector<std::string> lines{"150", "1", "0", "\"forward\"", "0", "1", "\"N\"", "0", "\"Ionian\""};
    lines[invalid.line - 1] = invalid.text;
    std::string contents;
    for (const std::string& line : lines) contents += line + "\r\n";
    // The other eight lines hold the defaults, so the expected record starts as the defaults and
    // the switch puts back the old value of the one refused field. For {1, "241"} that is speed
    // 100 with all else at its default.
    Settings after = Settings{};
    const Settings old = before();
    switch (invalid.line) {
      case 1:
        after.speed = old.speed;
        break;
      case 2:
        after.octaves = old.octaves;
        break;
      case 3:
        after.direction = old.direction;
        break;
      case 4:
        after.directionLabel = old.directionLabel;
        break;
      case 5:
        after.keyshift = old.keyshift;
        break;
      case 6:
        after.capo = old.capo;
        break;
      case 7:
        after.mute = old.mute;
        break;
      case 8:
        after.songNumber = old.songNumber;
        break;
      case 9:
        after.style = old.style;
        break;
    }
    all.push_back({invalid.text, contents, after, corrupt});
  }

  for (const Case& c : all) {
    HeadlessRun run;
    run.folder.write("test.sup", c.contents);
    run.program.settings = before();
    run.host.pressKeys({"x"});  // acknowledges a message
    // The key and the time are queued before the call because a message waits for its key inside
    // readSetupFile, which returns only after that.
    run.host.advance(3600);
    readSetupFile(run.program, "test.sup");
    EXPECT_EQ(run.program.settings, c.after) << c.name;
    EXPECT_EQ(run.text(12, 26, static_cast<int>(c.message.size())), c.message) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(run.text(14, 35, 8), "test.sup") << c.name;
      EXPECT_EQ(run.text(16, 35, 26), "Update setup file from the") << c.name;
      EXPECT_EQ(run.text(17, 35, 18), "     options menu.") << c.name;
      EXPECT_EQ(run.text(20, 24, 30), "    hit any key to continue...") << c.name;
    }
    // A read that fails must clear the flag itself before it returns; brokenInvariant demands 0
    // between any two steps of the program.
    EXPECT_EQ(run.program.ioErrorFlag, 0) << c.name;
  }
}

// With no file to read the settings stay as they were; they do not fall back to the defaults.
TEST(SetupFile, AFileThatCannotBeOpenedChangesNothing) {
  HeadlessRun run;
  run.program.settings = before();
  run.host.pressKeys({"x"});
  run.host.advance(3600);
  readSetupFile(run.program, "none.sup");
  EXPECT_EQ(run.program.settings, before());
  EXPECT_EQ(run.text(12, 26, 21), "Setup file not found:");
  EXPECT_EQ(run.text(14, 35, 8), "none.sup");
  EXPECT_EQ(run.program.ioErrorFlag, 0);
}

// Through the options menu's "w" and "r", as a user writes and reads a setup file.
struct OptionsFileRun : HeadlessRun {
  // Each script then begins at the main menu, where "o" opens the options menu.
  OptionsFileRun() { startAtMainMenu(); }
};

TEST(SetupFile, WritingThenReadingBackChangesNothing) {
  OptionsFileRun run;
  // Set from within the run, once the main menu is reached: start-up reads fretw.sup into the
  // settings and would replace values set earlier.
  run.host.then([&] { run.program.settings = before(); });
  // Write under another name, change the settings, read it back.
  run.script("key o w\nkey bs bs bs\ntype new\nkey enter\n");
  // Three backspaces take "sup" off the offered "fretw.sup", so typing "new" makes "fretw.new".
  // The settings are then reset, so that before() can come back only through the file.
  run.host.then([&] {
    EXPECT_EQ(run.folder.read("fretw.new"), setupFileText(before()));
    run.program.settings = Settings{};
  });
  run.script("key r\n");
  run.host.then(
      [&] { EXPECT_EQ(run.text(18, 35, 9), "fretw.sup") << "the dialog always starts from fretw.sup"; });
  run.script("key bs bs bs\ntype new\nkey enter\n");
  run.host.then([&] { EXPECT_EQ(run.program.settings, before()); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  // The program keeps the name last used, although each dialog offers fretw.sup anew.
  EXPECT_EQ(run.program.setupFileName, "fretw.new");
}

// The "x" changes the offered name before Escape drops it, so a dialog that went ahead regardless
// would leave a new file or a message. The settings differ from the file on disk, which makes an
// unwanted read or write of fretw.sup show as well.
TEST(SetupFile, EscapeInEitherDialogTouchesNoFile) {
  for (const char* dialogKey : {"w", "r"}) {
    OptionsFileRun run;
    run.host.then([&] { run.program.settings = before(); });
    run.script(std::string("key o ") + dialogKey + "\nkey x esc\n");
    run.host.then([&] {
      EXPECT_EQ(run.text(11, 29, 14), "+/- --> Speed:") << "back in the options menu";
      EXPECT_EQ(run.program.settings, before());
    });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
    EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"fretw.sng", "fretw.sup"})) << dialogKey;
    EXPECT_EQ(run.folder.read("fretw.sup"), kDefaults) << dialogKey;
  }
}

// Opening fails here because of the missing folder, before a byte is written. The message must
// give the system's reason and the name as typed, and a key must lead back to the options menu.
TEST(SetupFile, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
  OptionsFileRun run;
  run.script("key o w\n");
  run.host.then([&] { run.program.editText.clear(); });
  // A name in a folder that does not exist.
  run.script("key bs bs bs bs bs bs bs bs bs\ntype no/such/\ntype folder/x.sup\nkey enter\n");
  run.host.then([&] {
    EXPECT_EQ(run.text(12, 26, 29), "Error opening file for write:");
    // The reason has 25 characters and is compared over 32, so the blanks behind it are checked as
    // well.
    EXPECT_EQ(run.text(13, 26, 32), "No such file or directory       ");
    EXPECT_EQ(run.text(14, 35, 22), "no/such/folder/x.sup  ");
    EXPECT_EQ(run.text(20, 24, 30), "    hit any key to continue...");
  });
  run.script("key x\n");
  run.host.then([&] { EXPECT_EQ(run.text(11, 29, 14), "+/- --> Speed:"); });
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  EXPECT_EQ(run.program.ioErrorFlag, 0);
}

TEST(SetupFile, AWriteThatFailsIsReportedAndTheOldFileStays) {
  // The file-size limit lets the write start but not finish, as a full disk would.
  rlimit old{};
  // The limit and the signal handler belong to the whole process, so both are remembered and put
  // back for the tests that follow.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with EFBIG instead and the program can report it.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Less than the 46 bytes of the default settings, so the write cannot finish. Only the soft
  // limit is lowered; the hard one stays, which allows the old value to be restored.
  small.rlim_cur = 20;
  OptionsFileRun run;
  run.script("key o w enter\n");
  run.host.then([&] { EXPECT_EQ(run.text(12, 26, 19), "Error writing file:"); });
  // Lowered for the length of run.run() only, as it would cut short any file this process writes.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  run.run();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  // The script presses no key after "enter", so the message still stands when the run has ended.
  EXPECT_EQ(run.text(12, 26, 19), "Error writing file:");
  // The limit fails the write as "File too large", where a full disk says "No space left on device".
  EXPECT_EQ(run.text(13, 26, static_cast<int>(std::strlen(std::strerror(EFBIG)))), std::strerror(EFBIG));
  EXPECT_EQ(run.text(14, 35, 9), "fretw.sup");
  // A failed write must leave the old contents whole, not a file cut off at 20 bytes.
  EXPECT_EQ(run.folder.read("fretw.sup"), kDefaults);
  EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"fretw.sng", "fretw.sup"})) << "no temporary left";
  EXPECT_EQ(run.program.ioErrorFlag, 0);
}

TEST(SetupFile, StartUpReadsFretwSupWithItsMessages) {
  const FixtureFile corruptFile{"fretw.sup", "120\r\n2\r\n"};
  // Two of the nine lines: enough for start-up to take speed 120 and still report the file as
  // corrupt.
  const FixtureFile missing[] = {kOneSongFile};
  const FixtureFile corrupt[] = {corruptFile, kOneSongFile};
  struct Case {
    const char* name;
    // These files take the place of the usual ones, so a list with only the song file makes a run
    // without fretw.sup.
    std::span<const FixtureFile> files;
    std::string message;
    int speed;
  } cases[] = {
      {"missing", missing, "Setup file not found:", 150},
      {"corrupt", corrupt, "Setup file is corrupt:", 120},
  };
  for (const Case& c : cases) {
    HeadlessRun run("12:00:00", c.files);
    run.host.then([&] {
      EXPECT_EQ(run.text(12, 26, static_cast<int>(c.message.size())), c.message) << c.name;
      EXPECT_EQ(run.text(14, 35, 9), "fretw.sup") << c.name;
    });
    // The message holds start-up until this key, so the block before it sees the message and the
    // block after it sees the settings.
    run.host.pressKeys({"x"});
    run.host.then([&] { EXPECT_EQ(run.program.settings.speed, c.speed) << c.name; });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
  }
}

// All four names exist, but none is a file that can be a setup file. Each must be reported as not
// found without an endless read or a wait, and the settings must stay as they were.
TEST(SetupFile, ANameOfNoFileOrOfAFileFarTooLongIsNotFoundAtOnce) {
  struct Case {
    const char* name;
    std::string typed;
  } cases[] = {
      {"an endless device", "/dev/zero"},
      {"a pipe no one writes", "pipe.sup"},
      {"a file longer than any setup file", "long.sup"},
      {"a folder", "."},
  };
  for (const Case& c : cases) {
    OptionsFileRun run;
    // Opening a pipe for reading normally blocks until someone opens it for writing, and here
    // nobody does: a plain open would hang the test.
    const UnwrittenPipe pipe(run.folder / "pipe.sup");
    ASSERT_TRUE(pipe.made());
    run.folder.write("long.sup", kDefaults);
    // One byte over the longest length allowed. The file still begins with nine good lines, so its
    // length alone is the reason to refuse it; the reading test above covers a file of exactly
    // kLongestSetupFile bytes.
    std::filesystem::resize_file(run.folder / "long.sup", kLongestSetupFile + 1);
    run.host.then([&] { run.program.settings = before(); });
    // Nine backspaces empty the field, as "fretw.sup" has nine characters.
    run.script("key o r bs bs bs bs bs bs bs bs bs\n");
    run.script("type " + c.typed + "\nkey enter\n");
    run.host.then([&] {
      EXPECT_EQ(run.text(12, 26, 21), "Setup file not found:") << c.name;
      EXPECT_EQ(run.text(14, 35, static_cast<int>(c.typed.size())), c.typed) << c.name;
      EXPECT_EQ(run.program.settings, before()) << c.name;
    });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
  }
}

// The same danger without a dialog: start-up opens fretw.sup by itself. The fixture supplies only
// the song file, which leaves the name free for the pipe, and the settings must come out as the
// defaults.
TEST(SetupFile, APipeNamedFretwSupDoesNotHoldUpStartUp) {
  const FixtureFile songOnly[] = {kOneSongFile};
  HeadlessRun run("12:00:00", songOnly);
  const UnwrittenPipe pipe(run.folder / "fretw.sup");
  ASSERT_TRUE(pipe.made());
  run.host.then([&] {
    EXPECT_EQ(run.text(12, 26, 21), "Setup file not found:");
    EXPECT_EQ(run.program.settings, Settings{});
  });
  run.host.pressKeys({"x"});
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
}

TEST(SetupFile, AWriteWaitsForAnotherWriterOfTheFolderAndRefusesWhenItNeverEnds) {
  for (const bool released : {true, false}) {
    OptionsFileRun run;
    // Declared outside the blocks because the lock has to last from the one that takes it to the
    // one that may let it go; in the second round it is held until the end of the loop body.
    WriteLock other;
    run.host.then([&] {
      run.program.settings = before();
      other = WriteLock::take(run.folder.path());
      ASSERT_TRUE(other.held());
    });
    run.script("key o w enter\n");
    // The write waits through the program's own waits, which keep a window answering and let the
    // script go on meanwhile: half a second into them, the other writer is done, or is not.
    run.script("wait 0.5\n");
    run.host.then([&] {
      // Assigning an empty lock gives up the one held, and the waiting write can go on.
      if (released) other = WriteLock();
    });
    // Longer than the program keeps trying, so by the next block the write has either been done or
    // been refused with its message.
    run.script("wait 10\n");
    run.host.then([&] {
      if (released) {
        EXPECT_EQ(run.text(11, 29, 14), "+/- --> Speed:") << "written without a message";
      } else {
        EXPECT_EQ(run.text(12, 26, 29), "Error opening file for write:");
        EXPECT_EQ(run.text(13, 26, 32), "being written by another program");
        EXPECT_EQ(run.text(14, 35, 9), "fretw.sup");
      }
    });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << released;
    // A refused write leaves the old bytes in place, and the list of names shows that neither
    // outcome leaves a second file.
    EXPECT_EQ(run.folder.read("fretw.sup"), released ? setupFileText(before()) : kDefaults) << released;
    EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"fretw.sng", "fretw.sup"})) << released;
    EXPECT_EQ(run.program.ioErrorFlag, 0) << released;
  }
}

// Lines a later program added, or a user's own, are settings this one does not know: a write keeps
// them as they were, after the nine lines and the settings it knows, where a program that knows
// only the nine passes over them.
TEST(SetupFile, AWriteKeepsTheLinesItDoesNotKnowWordForWordInTheirOrder) {
  // before() has its extra settings at their defaults, so `written` is nine lines and the lines
  // kept follow at once. That is why the "Tuning" line of an old file vanishes: the name is known,
  // and its current value needs no line. The refused "Count-in",9 goes the same way. Lines kept
  // get "\r\n" at their end whatever they had, but the blanks within them stay.
  const std::string nine = setupFileText(Settings{});
  const std::string written = setupFileText(before());
  struct Case {
    const char* name;
    std::string old;    // fretw.sup before "w"
    std::string typed;  // the name typed over "fretw.sup", "" for that one
    std::string after;  // what "w" leaves in the file written
  } cases[] = {
      {"a later program's setting", nine + "\"Metronome accent\",\"Y\"\r\n", "",
       written + "\"Metronome accent\",\"Y\"\r\n"},
      {"among settings it knows, in their order, each line as it was",
       nine + "\"Metronome accent\",\"Y\"\r\n\"Tuning\",\"Drop D\"\r\n  my own note, kept  \n\"Later\",1,2\n"
              "\r\n\"Count-in\",9\r\n\"Last\",\"no line end\"",
       "",
       written + "\"Metronome accent\",\"Y\"\r\n  my own note, kept  \r\n\"Later\",1,2\r\n"
                 "\"Last\",\"no line end\"\r\n"},
      {"after the nine on one line", "150,1,0,\"forward\",0,1,\"N\",0,\"Ionian\",\"Later\",1\r\n", "",
       written + "\"Later\",1\r\n"},
      {"not from a file that ends before the nine", "150\r\n1\r\n\"Later\",1\r\n", "", written},
      {"not from a file whose nine do not read", "900\r\n" + nine.substr(5) + "\"Later\",1\r\n", "", written},
      {"not from another file", nine + "\"Later\",1\r\n", "other.sup", written},
  };
  for (const Case& c : cases) {
    OptionsFileRun run;
    // The old file is put in place after start-up, so it is not read into the settings and a bad
    // one brings no message of its own. Only the write looks at it.
    run.host.then([&] {
      run.folder.write("fretw.sup", c.old);
      run.program.settings = before();
    });
    run.script("key o w\n");
    if (!c.typed.empty()) run.script("key bs bs bs bs bs bs bs bs bs\ntype " + c.typed + "\n");
    run.script("key enter\n");
    run.host.then([&] { EXPECT_EQ(run.text(11, 29, 14), "+/- --> Speed:") << c.name << ": no message"; });
    EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded) << c.name;
    // With another name typed, fretw.sup's unknown lines must not travel along: lines are kept
    // only from the file being written over.
    const std::string file = run.folder.read(c.typed.empty() ? "fretw.sup" : c.typed);
    EXPECT_EQ(file, c.after) << c.name;
    // Read again, the lines kept change nothing and are no fault.
    Settings back;
    const SetupFileRead read = readSetupFields(file, back);
    EXPECT_TRUE(read.complete && read.valid) << c.name;
    EXPECT_EQ(back, before()) << c.name;
    EXPECT_EQ(unknownSetupLines(file), unknownSetupLines(c.after)) << c.name;
  }
}

TEST(SetupFile, TheLinesKeptAreTheOnesNoSettingReads) {
  const std::string nine = setupFileText(Settings{});
  EXPECT_EQ(unknownSetupLines(nine), std::vector<std::string>{});
  EXPECT_EQ(unknownSetupLines(nine + "\"Tuning\",\"Drop D\"\r\n\r\n  \t\r\n\"Count-in\",7\r\n"),
            std::vector<std::string>{})
      << "known names, good values or not, and empty lines are not kept";
  // A lone "\r" ends a line just as "\n" and "\r\n" do, so "a\rb\n" counts as two lines, and a
  // last line with no line end is kept too.
  EXPECT_EQ(unknownSetupLines(nine + "a\rb\n\"c\",1\r\n\"d\""),
            (std::vector<std::string>{"a", "b", "\"c\",1", "\"d\""}));
  // Written after the nine, as the settings' own lines are.
  Settings settings;
  settings.leftHanded = "Y";
  const std::vector<std::string> kept{"\"Later\",1", "words"};
  // The order is fixed: the nine, then the known extra settings, then the kept lines in the order
  // given, each closed with "\r\n".
  EXPECT_EQ(setupFileText(settings, kept), nine + "\"Left-handed\",\"Y\"\r\n\"Later\",1\r\nwords\r\n");
}

}  // namespace
}  // namespace fw
