// Whole imports: a MusicXML score and a MIDI file made here become songs, which the program reads
// with its own reader and plays on the headless host; what a song cannot hold is refused with
// nothing written; the other songs of a song file stay as they were.

#include "import_command.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "midi_files.h"
#include "mxl_files.h"
#include "options/song_file.h"
#include "platform/sequential_file.h"
#include "platform/version.h"

namespace fw::import {
namespace {

// Binary mode keeps the CR LF line ends and the bytes above ASCII as they stand in the file, which
// the exact comparisons below rest on. The empty second iterator is the end of the stream. A file
// that cannot be opened reads as an empty string, so callers check the import's status first.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Its first part is the melody and its second a bass line low on the neck; the tests import one or
// the other with --track.
const std::string kLessonScore = std::string(FRETWISE_TEST_DATA_DIR) + "/import/lesson.musicxml";

// What one import leaves behind. The status starts at -1, which is none of the codes the tests
// expect (0 to 4), so a status that was not filled in cannot pass for a result.
struct ImportRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the import inside the test process, with string streams in place of stdout and stderr, so
// that both can be compared. The arguments start at the first real one: the program's name is not
// among them.
ImportRun runTool(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  std::ostringstream err;
  ImportRun run;
  run.status = runImport(arguments, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// The song file played by the program from start-up: song `number` in continuous play, with what
// was heard as "time string" lines, the tempo strings left out.
std::vector<std::string> heardSong(const std::string& songFile, int number) {
  // The song file goes in under the name fretw.sng whatever the import called its target, so the
  // contents of any file can be played.
  const FixtureFile files[] = {kQuietSetupFile, {"fretw.sng", songFile}};
  HeadlessRun run("12:00:00", files);
  run.startAtMainMenu();
  // The song number is set directly in the program's settings, not through its menus. The step is
  // queued after the start at the main menu and before the key script, so that the keys find the
  // number in place.
  run.host.then([&] { run.program.settings.songNumber = number; });
  run.script("key p p\nwait 20\n");
  // A run that stops for another reason fails the test here, but what was heard until then is
  // still returned, so the caller's comparison also shows how far play got.
  EXPECT_EQ(run.run().reason, ProgramEnd::Reason::scriptEnded);
  std::vector<std::string> heard;
  for (const auto& sound : run.host.sounds()) {
    // Tempo strings are the ones that begin with "t"; notes and rests begin with "ml" in these
    // tests, so nothing that sounds is dropped.
    if (sound.macro.starts_with("t")) continue;
    char time[32];
    // Times become text with three decimals, so two times count as equal when they agree to the
    // millisecond: a start at 0.6 s with the macro "mlo2 d8" gives "0.600 mlo2 d8".
    std::snprintf(time, sizeof time, "%.3f ", sound.startSeconds);
    heard.push_back(time + sound.macro);
  }
  return heard;
}

TEST(Import, AScoreWithADottedNoteATieARestAChordAndARepeatPlaysAsWritten) {
  // The folder starts without a song file, which is why the message expected below says "new
  // file".
  FixtureFolder folder(kNoFixtures);
  const std::string target = (folder / "fretw.sng").string();
  const ImportRun run = runTool({kLessonScore, "--track", "1", "--song", "3", target});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole of stderr is compared, so an extra note or warning fails too. The 14 slots count the
  // repeated bars once: three notes, a separator, a rest and four notes, two slots for the repeat,
  // a separator, the last note and the end mark. There is no separator between bars 2 and 3,
  // because the F is held over that bar line.
  EXPECT_EQ(run.err, "fretwise-import: new file " + target +
                         ", song 3 \"Lesson Tune\": 14 slots from part 1 (Melody)\n"
                         "fretwise-import: first note C4 (note 21), the melody at its own pitch\n");
  // Tempo 150: a sixteenth lasts 0.1 s. Bar 1: C dotted quarter, D eighth, E half; bars 2 and 3
  // twice: a rest, the top of the chord C-E-G, F held over the bar line, E, D; bar 4: C whole.
  EXPECT_EQ(heardSong(fileText(target), 3),
            (std::vector<std::string>{"0.000 mlo2 c4o2 c8", "0.600 mlo2 d8", "0.800 mlo2 e2", "1.600 mlp4",
                                      "2.000 mlo2 g4", "2.400 mlo2 f2o2 f4", "3.600 mlo2 e4", "4.000 mlo2 d2",
                                      "4.800 mlp4", "5.200 mlo2 g4", "5.600 mlo2 f2o2 f4", "6.800 mlo2 e4",
                                      "7.200 mlo2 d2", "8.000 mlo2 c1"}));
}

// The listing and the import are checked on the same file: the listing shows the keys as the file
// has them, the import the keys after the move onto the neck.
TEST(Import, AMidiTrackPlaysOneNoteAtATimeMovedOntoTheNeck) {
  FixtureFolder folder(kNoFixtures);
  ASSERT_TRUE(writeTuneMid(folder / "tune.mid"));
  const std::string target = (folder / "fretw.sng").string();

  // Listing needs neither a song number nor a song file. The lowest and highest keys it gives for
  // track 2, E5 and D6, explain the octave move further down.
  const ImportRun list = runTool({(folder / "tune.mid").string(), "--list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, (folder / "tune.mid").string() +
                          ": MIDI file, 5 tracks, \"Played Tune\"\n"
                          "track  notes  lowest  highest  chords  name\n"
                          "    1      0       -        -       -  Played Tune\n"
                          "    2      6      E5       D6     yes  Melody\n"
                          "    3      2  drums, not importable    Drums\n"
                          "    4      2      C2       C6      no  Bass\n"
                          "    5   1000      C4       E4      no  Long\n");

  // Track 2 is listed with six notes, but five sound: the lower note of its chord is dropped.
  const ImportRun run =
      runTool({(folder / "tune.mid").string(), "--track", "2", "--song", "0", "--title", "Played", target});
  ASSERT_EQ(run.status, 0) << run.err;
  // Slot codes are the key number less 39, and the neck holds codes 1 (E2) to 37 (E5). The track
  // runs from key 76 to key 86, that is codes 37 to 47; one octave down makes it 25 to 35, which
  // fits, and the first note E5 becomes E4, code 25.
  EXPECT_NE(run.err.find("first note E4 (note 25), the melody moved down 1 octave"), std::string::npos)
      << run.err;
  // 3/4: E quarter, the chord's top C quarter, a quarter rest | D half, B quarter | E dotted half.
  EXPECT_EQ(heardSong(fileText(target), 0),
            (std::vector<std::string>{"0.000 mlo2 e4", "0.400 mlo3 c4", "0.800 mlp4", "1.200 mlo3 d2",
                                      "2.000 mlo2 b4", "2.400 mlo2 e2o2 e4"}));
}

TEST(Import, WhatASongCannotHoldIsRefusedAndNothingIsWritten) {
  FixtureFolder folder(kStandardFixtures);
  ASSERT_TRUE(writeTuneMid(folder / "tune.mid"));
  const std::string tune = fileText((folder / "tune.mid").string());
  // Cutting 20 bytes off the end leaves the last track shorter than the length its header
  // declares, so the damage is reported for track 5 even though the import asks for track 2.
  folder.write("cut.mid", tune.substr(0, tune.size() - 20));
  // The four bytes of a zip entry's signature make it look like an archive, but there is no zip
  // directory behind them.
  folder.write("score.mxl", "PK\x03\x04 zipped");
  folder.write("broken.musicxml", "<?xml version=\"1.0\"?>\n<score-partwise>\n  <part-list>\n  </part>\n");
  // A sound one-song file with one stray line after it. The import must refuse to write into it,
  // since rewriting would lose whatever could not be read.
  folder.write("corrupt.sng", std::string(kOneSongFile.contents) + "3,9,4\r\n");
  // Keys 50 and 81 are codes 11 and 42. The upper one is past 37, and an octave down puts the
  // lower one at -1. Two semitones up and then an octave down gives codes 1 and 32, hence the
  // "--transpose 2" in the refusal.
  ASSERT_TRUE(writeMidiFile(folder / "wide.mid", 4, {{"Wide", {{0, 50, 0, 96}, {0, 81, 96, 192}}}}));
  // Files of 32 MB and of 4 MB and a byte, which are not read: they hold nothing.
  folder.write("huge.mid", "");
  // Growing an empty file sets its size without writing contents. This one is 33,554,433 bytes, a
  // single byte past the limit for any file.
  std::filesystem::resize_file(folder / "huge.mid", (std::uintmax_t{32} << 20) + 1);
  folder.write("large.mid", "");
  // At 4,194,305 bytes this file is far below the 32 MB limit, so the refusal has to come from the
  // smaller limit for MIDI files.
  std::filesystem::resize_file(folder / "large.mid", (std::uintmax_t{4} << 20) + 1);
  // Taken after the last input file is made and before the first import, so any name that appears
  // later was left by an import, a temporary file included.
  const std::vector<std::string> before = folder.names();
  const std::string songFile = (folder / "fretw.sng").string();
  const std::string songs = fileText(songFile);
  const auto in = [&](const char* name) { return (folder / name).string(); };

  // The statuses tell kinds of failure apart: 1 for an input that cannot be read, 2 for arguments
  // that do not fit the command or the file, 3 for a melody that makes no song, 4 for a corrupt
  // song file. A new case should keep to that division.
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string message;  // a part of what is said on stderr
  } cases[] = {
      {"notes wider than the neck",
       {in("tune.mid"), "--track", "4", "--song", "1", songFile},
       3,
       "track 4 (Bass): no song: its notes run from C2 to C6, 48 semitones: wider than the neck's three "
       "octaves"},
      {"notes that no octave move puts on the neck",
       {in("wide.mid"), "--song", "1", songFile},
       3,
       "track 2 (Wide): no song: its notes run from D3 to A5 (31 semitones, within the neck's 36), but no "
       "move "
       "by whole octaves puts them all on the neck (E2 to E5): --transpose 2 fits"},
      {"more slots than a song holds",
       {in("tune.mid"), "--track", "5", "--song", "1", songFile},
       3,
       "it needs 1084 slots and a song holds 995 (--no-bars saves some)"},
      {"a track without notes",
       {in("tune.mid"), "--track", "1", "--song", "1", songFile},
       3,
       "track 1 (Played Tune): no song: it holds no notes"},
      {"drums",
       {in("tune.mid"), "--track", "3", "--song", "1", songFile},
       3,
       "track 3 (Drums): no song: its notes are all on the percussion channel (MIDI channel 10): drums, not "
       "importable"},
      {"a file larger than any melody needs",
       {in("huge.mid"), "--song", "1", songFile},
       1,
       "huge.mid: larger than 32 MB, more than any melody needs: not read"},
      {"a MIDI file larger than any melody needs",
       {in("large.mid"), "--song", "1", songFile},
       1,
       "large.mid: a MIDI file larger than 4 MB, more than any melody needs: not read"},
      {"an octave that moves notes off the neck",
       {in("tune.mid"), "--track", "2", "--octave", "0", "--song", "1", songFile},
       3,
       "--octave -3 or -2 or -1 fits"},
      {"a compressed score",
       {in("score.mxl"), "--song", "1", songFile},
       1,
       "score.mxl: a damaged compressed score (.mxl): Not a zip archive"},
      {"a damaged MIDI file",
       {in("cut.mid"), "--track", "2", "--song", "1", songFile},
       1,
       "cut.mid: a damaged MIDI file: track 5 runs past the end of the file (is it cut short?)"},
      {"a damaged score names its line",
       {in("broken.musicxml"), "--song", "1", songFile},
       1,
       "broken.musicxml: line 4: Start-end tags mismatch"},
      {"a missing file", {in("none.mid"), "--song", "1", songFile}, 1, "none.mid: cannot be read"},
      {"a corrupt song file is not rewritten",
       {kLessonScore, "--track", "1", "--song", "1", in("corrupt.sng")},
       4,
       "corrupt.sng is corrupt"},
      {"no such track",
       {in("tune.mid"), "--track", "9", "--song", "1", songFile},
       2,
       "there is no track 9; the file has 5"},
      {"several tracks with notes and none chosen",
       {in("tune.mid"), "--song", "1", songFile},
       2,
       "several tracks hold notes (2, 4, 5): choose one with --track"},
      {"a song number past 9",
       {in("tune.mid"), "--track", "2", "--song", "10", songFile},
       2,
       "--song wants a whole number from 0 to 9"},
  };
  // The cases share one folder, and the folder and song file are checked after each, so a case
  // that writes something is named. Once it has, the later cases fail as well: look at the first
  // failure.
  for (const Case& c : cases) {
    const ImportRun run = runTool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
    EXPECT_EQ(folder.names(), before) << c.name << ": no file made, no temporary left";
    EXPECT_EQ(fileText(songFile), songs) << c.name;
  }
  // The loop compares the contents of fretw.sng alone, and the list of names would not show a
  // change inside corrupt.sng, so that file's contents are compared here.
  EXPECT_EQ(fileText(in("corrupt.sng")), std::string(kOneSongFile.contents) + "3,9,4\r\n");
}

TEST(Import, AMelodyNoOctaveMoveFitsImportsTransposed) {
  FixtureFolder folder(kNoFixtures);
  ASSERT_TRUE(writeMidiFile(folder / "wide.mid", 4, {{"Wide", {{0, 50, 0, 96}, {0, 81, 96, 192}}}}));
  const std::string target = (folder / "fretw.sng").string();
  // No --track is given: the file has one track with notes, so there is nothing to choose between.
  const ImportRun run = runTool({(folder / "wide.mid").string(), "--transpose", "3", "--song", "0", target});
  ASSERT_EQ(run.status, 0) << run.err;
  // Keys 50 and 81 go up 3 to 53 and 84, then down 12 to 41 and 72: codes 2 and 33, F2 and C5. The
  // message names both moves in the order they are made.
  EXPECT_NE(
      run.err.find("first note F2 (note 2), the melody transposed up 3 semitones, then moved down 1 octave"),
      std::string::npos)
      << run.err;
  // The octave number in a macro is two lower than in the note's name, so F2 is heard as "o0 f"
  // and C5 as "o3 c"; the 4 after each letter is the length, a quarter.
  EXPECT_EQ(heardSong(fileText(target), 0), (std::vector<std::string>{"0.000 mlo0 f4", "0.400 mlo3 c4"}));
}

// Reads the file the way the program does, so a file the importer alone could understand fails
// here. The error flag is declared before the file, so it outlives it, and is looked at after
// reading. Failures are reported without stopping, with the path to tell which read it was.
SongTable readWithTheProgramsReader(const std::string& path) {
  SongTable table;
  int ioErrorFlag = 0;
  SequentialFile file(ioErrorFlag);
  file.openForReading(path);
  EXPECT_FALSE(readSongFields(file, table).corrupt) << path;
  EXPECT_EQ(ioErrorFlag, 0) << path;
  return table;
}

// The slots play reaches, up to the end mark.
std::vector<SongSlot> playedSlots(const Song& song) {
  // Slots are counted from 1; slot 0 is not part of what is played. What lies behind the end mark
  // is left out, as it may differ without being heard.
  std::vector<SongSlot> slots;
  for (int slot = 1; slot <= Song::kLastPlayedSlot; ++slot) {
    slots.push_back(song.slots[static_cast<std::size_t>(slot)]);
    // The mark is added before the test for it, so it is part of the result, and the size agrees
    // with the slot count the import reports. Without a mark the walk stops at the last slot play
    // reaches.
    if (slots.back().code == songCode::end) break;
  }
  return slots;
}

TEST(Import, AnImportIntoTheBundledSongFileKeepsItsOtherSongs) {
  FixtureFolder folder(kNoFixtures);
  const std::string target = (folder / "fretw.sng").string();
  // A copy of the bundled file is changed; the one in the source tree is read and stays as it was.
  folder.write("fretw.sng", fileText(std::string(FRETWISE_SOURCE_DIR) + "/data/fretw.sng"));
  // Has to be read before the import, which rewrites this same file.
  const SongTable before = readWithTheProgramsReader(target);

  const ImportRun run =
      runTool({kLessonScore, "--track", "1", "--song", "3", "--title", "Lesson Tune, Repeated Bars", target});
  ASSERT_EQ(run.status, 0) << run.err;
  // "Lesson Tune, Repeated Bars" has 26 characters; the first 21 end after "Repeated". The comma
  // in it also tests that the title is read back as one quoted field.
  EXPECT_NE(run.err.find("note: the title is cut to its first 21 characters"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("song 3 \"Lesson Tune, Repeated\" (replaced)"), std::string::npos) << run.err;

  const SongTable after = readWithTheProgramsReader(target);
  for (std::size_t number = 0; number < SongTable::kSongs; ++number) {
    // Song 3 is the one replaced; its new title and slots are checked after the loop.
    if (number == 3) continue;
    SCOPED_TRACE(before.songs[number].name);
    EXPECT_EQ(after.songs[number].name, before.songs[number].name);
    EXPECT_EQ(after.songs[number].present, before.songs[number].present);
    EXPECT_EQ(playedSlots(after.songs[number]), playedSlots(before.songs[number]));
  }
  EXPECT_EQ(after.songs[3].name, "Lesson Tune, Repeated");
  // The same 14 slots as in the import into a new file: the slots do not depend on what the song
  // file held before.
  EXPECT_EQ(playedSlots(after.songs[3]).size(), 14u);
  // The program's line format: every line ends in CR LF.
  const std::string text = fileText(target);
  std::size_t lines = 0;
  // Looks at the byte before every LF. The count goes up after each line that passes, so lines + 1
  // is the number of the line at fault.
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at, ++lines)
    ASSERT_EQ(text[at - 1], '\r') << "line " << lines + 1;
  // Thirteen characters: the ten of the title, its two quotes and the CR.
  EXPECT_EQ(text.substr(0, 13), "\"Ode to Joy\"\r");
}

// The listing of a score, its first line (the file and its kind) left out.
std::string partsListed(const std::string& listing) {
  // A listing without a line end is returned whole: find then gives npos, and adding 1 wraps it to
  // 0.
  return listing.substr(listing.find('\n') + 1);
}

// A compressed score is read as the score its container names, wherever in the archive that lies;
// an archive that names none, or names a file it lacks, is refused saying so.
TEST(Import, ACompressedScoreIsReadAsTheScoreItsContainerNames) {
  FixtureFolder folder(kNoFixtures);
  const std::string lesson = fileText(kLessonScore);
  // Expected text is taken from the uncompressed score's own listing, so the cases test that the
  // two kinds of file agree, not the wording of the list.
  const std::string parts = partsListed(runTool({kLessonScore, "--list"}).out);
  // Cut inside the part list, which leaves its tags open, so reading this text instead of the
  // whole score ends in an error.
  const std::string damaged = lesson.substr(0, lesson.find("</part-list>"));
  struct Case {
    const char* name;
    ZipEntries entries;
    std::string result;  // what --list writes after its first line, or the refusal
  } cases[] = {
      {"the score beside its container",
       {{"mimetype", "application/vnd.recordare.musicxml"},
        {"META-INF/container.xml", mxlContainer("lesson.musicxml")},
        {"lesson.musicxml", lesson}},
       parts},
      {"the score in a folder, a broken one outside it",
       {{"META-INF/container.xml", mxlContainer("scores/lesson.musicxml")},
        {"lesson.musicxml", damaged},
        {"scores/lesson.musicxml", lesson}},
       parts},
      {"no container",
       {{"mimetype", "application/vnd.recordare.musicxml"}, {"lesson.musicxml", lesson}},
       "no compressed MusicXML score: the archive has no META-INF/container.xml to name its score"},
      {"a container that names a file the archive lacks",
       {{"META-INF/container.xml", mxlContainer("score.xml")}, {"lesson.musicxml", lesson}},
       "META-INF/container.xml names the score score.xml, which the archive does not hold"},
      {"a container without a rootfile",
       {{"META-INF/container.xml", "<container><rootfiles/></container>"}, {"lesson.musicxml", lesson}},
       "META-INF/container.xml in the archive names no score"},
      {"a damaged score inside",
       {{"META-INF/container.xml", mxlContainer("lesson.musicxml")}, {"lesson.musicxml", damaged}},
       "lesson.musicxml in the archive, line "},
  };
  for (const Case& c : cases) {
    const std::string path = (folder / "score.mxl").string();
    ASSERT_TRUE(writeZip(path, c.entries)) << c.name;
    const ImportRun run = runTool({path, "--list"});
    // The expected text also picks the branch: the list of parts means the score is read, anything
    // else is a refusal. The read score is compared whole, a refusal by its beginning, because the
    // line number in the last case depends on where the score was cut.
    if (c.result == parts) {
      EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
      EXPECT_EQ(run.out, path + ": compressed MusicXML score, 2 parts, \"Lesson Tune\"\n" + parts) << c.name;
    } else {
      EXPECT_EQ(run.status, 1) << c.name;
      EXPECT_NE(run.err.find("fretwise-import: " + path + ": " + c.result), std::string::npos)
          << c.name << ": " << run.err;
    }
  }

  // Imported, it is the song the uncompressed score makes.
  ASSERT_TRUE(writeMxl(folder / "lesson.mxl", "lesson.musicxml", lesson));
  const std::string fromScore = (folder / "score.sng").string();
  // Two separate new files, so that neither import finds songs left by the other and the results
  // can be compared byte for byte.
  const std::string fromArchive = (folder / "archive.sng").string();
  ASSERT_EQ(runTool({kLessonScore, "--track", "1", "--song", "3", fromScore}).status, 0);
  const ImportRun run =
      runTool({(folder / "lesson.mxl").string(), "--track", "1", "--song", "3", fromArchive});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(fileText(fromArchive), fileText(fromScore));
}

// The declared uncompressed size of the named entry, in its local header and in the directory, set
// to `size`: an archive that lies about what it unpacks to.
std::string withDeclaredSize(std::string archive, const std::string& name, std::uint32_t size) {
  // Both kinds of zip header start with a signature and hold the same fields at different
  // distances from it, so the offsets are parameters. The archive is a copy, changed in place; the
  // size fields keep their width, so nothing after them moves.
  const auto patch = [&](const char* signature, std::size_t nameLengthAt, std::size_t nameAt,
                         std::size_t sizeAt) {
    for (std::size_t at = 0; (at = archive.find(signature, at, 4)) != std::string::npos; ++at) {
      // The name's length is two bytes, low byte first. The casts to unsigned char keep a byte
      // above 127 from turning negative before it is shifted.
      const std::size_t length =
          static_cast<unsigned char>(archive[at + nameLengthAt]) |
          static_cast<std::size_t>(static_cast<unsigned char>(archive[at + nameLengthAt + 1])) << 8;
      // Skips the headers of other entries, and signature bytes that turn up by chance inside
      // packed data.
      if (archive.compare(at + nameAt, length, name) != 0 || length != name.size()) continue;
      // Low byte first as well: 1000 is 0x3E8 and is written as E8 03 00 00.
      for (std::size_t i = 0; i < 4; ++i)
        archive[at + sizeAt + i] = static_cast<char>(size >> (8 * i) & 0xFF);
    }
  };
  // The local header in front of the entry's data: uncompressed size at byte 22, name length at
  // 26, name from 30.
  patch("PK\x03\x04", 26, 30, 22);
  // The entry's record in the central directory: uncompressed size at byte 24, name length at 28,
  // name from 46. Both places are changed so that they agree with each other.
  patch("PK\x01\x02", 28, 46, 24);
  return archive;
}

// What is larger than any score, unpacked, or holds more entries than one, is refused before it is
// unpacked, or as soon as unpacking passes the limit, whatever the archive declares; nothing is
// written.
TEST(Import, ACompressedScoreBeyondTheLimitsIsRefusedUnpackingNoMoreThanThem) {
  FixtureFolder folder(kNoFixtures);
  const std::string lesson = fileText(kLessonScore);
  // 40 MB of blanks deflate to about 40 KB.
  const std::string bomb =
      "<?xml version=\"1.0\"?>\n<score-partwise>" + std::string(std::size_t{40} << 20, ' ');
  ASSERT_TRUE(writeMxl(folder / "bomb.mxl", "bomb.musicxml", bomb));
  // The archive itself has to be small, or it could be refused for its own size and the limit on
  // unpacked data would go untested.
  ASSERT_LT(std::filesystem::file_size(folder / "bomb.mxl"), std::uintmax_t{1} << 20);
  // The declared 1000 bytes are well within the limit, so a check of the declared size alone would
  // let this archive through; it has to be stopped while it unpacks.
  folder.write("lying.mxl",
               withDeclaredSize(fileText((folder / "bomb.mxl").string()), "bomb.musicxml", 1000));
  ZipEntries many = {{"META-INF/container.xml", mxlContainer("lesson.musicxml")},
                     {"lesson.musicxml", lesson}};
  // The container, the score and 999 empty pictures make 1001 entries, one too many.
  for (int i = 0; i < 999; ++i) many.push_back({"pictures/" + std::to_string(i) + ".png", ""});
  ASSERT_TRUE(writeZip(folder / "many.mxl", many));
  // One entry fewer gives exactly 1000, which must still be read: the two archives test both sides
  // of the limit.
  many.pop_back();
  ASSERT_TRUE(writeZip(folder / "enough.mxl", many));

  struct Case {
    const char* file;
    std::string refusal;  // "" when it is read
  } cases[] = {
      {"bomb.mxl", "bomb.musicxml unpacks to more than 32 MB, more than any melody needs: not read"},
      {"lying.mxl", "bomb.musicxml"},
      {"many.mxl", "a zip archive of 1001 entries, more than a score's 1000: not read"},
      {"enough.mxl", ""},
  };
  const std::string songFile = (folder / "fretw.sng").string();
  for (const Case& c : cases) {
    const ImportRun run = runTool({(folder / c.file).string(), "--track", "1", "--song", "0", songFile});
    if (c.refusal.empty()) {
      EXPECT_EQ(run.status, 0) << c.file << ": " << run.err;
      // Clears away the song file this accepted case made, so that the check for a missing file
      // holds for a refused case placed after it.
      std::filesystem::remove(songFile);
      continue;
    }
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_NE(run.err.find((folder / c.file).string() + ": " + c.refusal), std::string::npos)
        << c.file << ": " << run.err;
    EXPECT_FALSE(std::filesystem::exists(songFile)) << c.file;
  }
}

// What the program reads, the song file check accepts: a new file of one song and nine titles
// without songs, a bass on the neck's lowest strings, a title in the screen's letters beyond ASCII,
// a repeat. The check is the one the README gives users for their song files.
TEST(Import, WhatItWritesPassesTheSongFileCheck) {
  FixtureFolder folder(kNoFixtures);
  const std::string target = (folder / "fretw.sng").string();
  ASSERT_EQ(
      runTool({kLessonScore, "--track", "2", "--song", "1", "--title", "F\u00fcr Elise", target}).status, 0);
  // A second import into the same file, so the check below also sees a song kept from the import
  // before it.
  ASSERT_EQ(runTool({kLessonScore, "--track", "1", "--song", "5", target}).status, 0);
  // The title is given in UTF-8 and stored as one byte a letter, 0x81 for the u-umlaut.
  ASSERT_NE(fileText(target).find("\"F\x81r Elise\""), std::string::npos)
      << "the title in the PC character set";
  const std::string report = (folder / "check.txt").string();
  // The encoding is set because the check's output goes to a file, where Python might otherwise
  // choose one without the umlaut. Errors are sent into the same report, so a failed run shows its
  // reason.
  const std::string command = std::string("PYTHONIOENCODING=utf-8 ") + FRETWISE_PYTHON + " " +
                              FRETWISE_SOURCE_DIR + "/tools/songs/check_song_file.py " + target + " >" +
                              report + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << fileText(report);
  const std::string checked = fileText(report);
  // The bass uses codes 4 to 9, which are G2 to C3. The title is back in UTF-8 here, so it was
  // decoded from the screen's letters.
  EXPECT_NE(checked.find("Song 1: F\u00fcr Elise\n  slots 1 to 10, notes 4 to 9, 6 notes"), std::string::npos)
      << checked;
  EXPECT_NE(checked.find("Song 5: Lesson Tune\n"), std::string::npos) << checked;
  EXPECT_TRUE(checked.ends_with("all checks hold\n")) << checked;
}

// The version goes to stdout and nothing to stderr, unlike an import, whose messages go to stderr.
// The number comes from the program's own constant, so the test holds when the version changes.
TEST(Import, TellsItsVersionAndWritesNothing) {
  const ImportRun run = runTool({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string("fretwise-import (Fretwise) ") + kVersion + "\n");
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace fw::import
