#include "fuzz_seeds.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>

#include "fixture_files.h"
#include "fuzz_targets.h"
#include "import/midi_files.h"
#include "import/mxl_files.h"
#include "options/setup_file.h"
#include "pluck_signal.h"
#include "shell/program.h"
#include "strum_signal.h"
#include "wav_bytes.h"

namespace fw::fuzz {

namespace {

// Takes a path relative to the source tree, such as "data/fretw.sup", so the result does not
// depend on the folder the process runs in.
std::string sourceFile(const std::string& path) {
  // Binary mode keeps carriage returns and line feeds as they are in the file.
  std::ifstream in(std::string(FRETWISE_SOURCE_DIR) + "/" + path, std::ios::binary);
  // Without this stop a missing file would read as an empty string and pass for a valid, empty
  // seed.
  if (!in) {
    std::fprintf(stderr, "fuzz seeds: %s is missing\n", path.c_str());
    std::abort();
  }
  // istreambuf_iterator takes every byte, blanks and line ends included; the empty braces are the
  // end-of-stream iterator.
  return {std::istreambuf_iterator<char>(in), {}};
}

// A file that cannot be opened gives an empty string here, so the caller has to make sure it
// exists first, as tuneMid does by testing the write.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The import tests' MIDI file, made by the MIDI library.
std::string tuneMid() {
  // The folder has to outlive the read: the returned string is built before this local is
  // destroyed.
  const FixtureFolder folder(kNoFixtures);
  if (!import::writeTuneMid(folder / "tune.mid")) std::abort();
  return fileText(folder / "tune.mid");
}

// A score with what the lesson does not have: a transposing part, an accidental, a grace and a cue
// note, a second voice after a backup, volta brackets, a segno with its dal segno and a fine.
constexpr std::string_view kSignsScore = R"(<?xml version="1.0"?>
<score-partwise version="4.0">
  <movement-title>Signs</movement-title>
  <part-list><score-part id="P1"><part-name>Clarinet</part-name></score-part></part-list>
  <part id="P1">
    <measure number="1">
      <attributes><divisions>2</divisions><time><beats>2</beats><beat-type>4</beat-type></time>
        <transpose><diatonic>-1</diatonic><chromatic>-2</chromatic><octave-change>0</octave-change></transpose>
      </attributes>
      <direction><sound segno="s1"/></direction>
      <note><grace/><pitch><step>B</step><octave>4</octave></pitch></note>
      <note><pitch><step>C</step><alter>1</alter><octave>5</octave></pitch><duration>2</duration></note>
      <note><cue/><pitch><step>D</step><octave>5</octave></pitch><duration>2</duration></note>
      <backup><duration>4</duration></backup>
      <note><pitch><step>A</step><octave>3</octave></pitch><duration>4</duration></note>
    </measure>
    <measure number="2">
      <barline location="left"><repeat direction="forward"/></barline>
      <note><pitch><step>E</step><octave>5</octave></pitch><duration>4</duration></note>
    </measure>
    <measure number="3">
      <barline location="left"><ending number="1" type="start"/></barline>
      <note><pitch><step>F</step><octave>5</octave></pitch><duration>4</duration></note>
      <barline location="right"><ending number="1" type="stop"/><repeat direction="backward"/></barline>
    </measure>
    <measure number="4">
      <barline location="left"><ending number="2" type="start"/></barline>
      <note><pitch><step>G</step><octave>5</octave></pitch><duration>2</duration></note>
      <forward><duration>2</duration></forward>
      <barline location="right"><ending number="2" type="discontinue"/></barline>
      <sound fine="yes"/>
    </measure>
    <measure number="5">
      <note><rest/><duration>4</duration></note>
      <barline location="right"><repeat direction="backward" times="3"/></barline>
      <sound dalsegno="s1"/>
    </measure>
  </part>
</score-partwise>
)";

// A song with nested repeats, a rest, a separator from a gap, a counter that never matches its
// count, and notes a keyshift lifts past the neck.
constexpr std::string_view kRepeatsSongFile =
    "\"Round\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"Top\"\r\n"
    "0,-8,0\r\n1,1,4\r\n2,-4,2\r\n3,-7,1\r\n4,0,1\r\n6,5,1\r\n7,-7,2\r\n8,0,1\r\n9,-1,0\r\n"
    "0,-8,9\r\n1,36,16\r\n2,30,20\r\n3,-7,1\r\n4,5,2\r\n5,-1,0\r\n";

// The lesson score in an archive, as the import tests make it: beside its container, deflated; in a
// folder, every entry stored as it is, so that changes to the bytes reach the score; and a container
// naming a file the archive lacks.
std::string lessonMxl(const std::string& scorePath, bool stored) {
  const FixtureFolder folder(kNoFixtures);
  const import::ZipEntries entries = {
      {"mimetype", "application/vnd.recordare.musicxml"},
      {"META-INF/container.xml", import::mxlContainer(scorePath)},
      {"scores/lesson.musicxml", sourceFile("tests/data/import/lesson.musicxml")}};
  if (!import::writeZip(folder / "lesson.mxl", entries, stored)) std::abort();
  return fileText(folder / "lesson.mxl");
}

}  // namespace

std::vector<Seed> seeds() {
  const std::string past(kPastStartUpScript);
  std::vector<Seed> all = {
      {"music_macro", "t150\nmlo1 c4\nmlo1 d+8e-16\n"},
      {"music_macro", "t 40 mlo0 e2\nmso3 e16p4\nmn t255 o6 b64\n"},
      {"music_macro", "mlpp1p2p4p8p16\nt32 ml o2 a1 a1 a1\n"},
      {"leading_number", " 150"},
      {"leading_number", "-2.5e3xyz"},
      {"leading_number", "+.5E-2"},
      {"leading_number", "12e"},
      {"edit_line", std::string("\b\b\bsng\r")},
      {"edit_line", std::string("ab\x1b")},
      {"edit_line", std::string("\0H\0;x\t\x7f\r", 8)},
      {"headless_script", past + "key s\nkey p\nwait 10\nkey e\nwait 1\ntext\n"},
      {"headless_script", past + "key s\nkey s\nwait 2\nkey space\nkey space\nkey r\nkey o\nkey e\nkey e\n"},
      {"headless_script", past + "key s\nkey m\nkey r\nkey p\nwait 3\nkey e\nkey m\nkey esc\nkey e\n"},
      {"headless_script", past + "key a\nkey x\nkey q\nkey n\nkey q\nkey y\n"},
      {"headless_script", past + "wait 2.5\nkey x\npixel 160 120\nstate\n"},
      {"headless_script",
       past + "key o\nkey + + - v t r o 2 d b k\ntype 7\nkey enter\nkey c\ntype 3\nkey enter\n"
              "key w\nkey bs bs bs\ntype abc\nkey enter\nkey r enter\nkey e\nstate\n"},
      {"headless_script", past + "key p\nkey m 0\nkey p\nwait 5\nkey e\nkey s space space space e\nkey r\n"
                                 "key bs bs bs\ntype sup\nkey enter\nkey x\nkey m\nkey x\nkey e\n"},
      {"headless_script", past + "key t\nkey 1\nwait 2\nkey 6\nwait 1\nkey s\nkey e\nkey m\nkey n\ntype 6\n"
                                 "key enter\nkey p\nwait 3\nkey o\nkey v e\nwait 2\nkey e\nkey e\n"},
      {"headless_script", "wait 7\nkey x\nkey p\nkey r\nkey bs bs bs bs bs bs bs bs bs\nkey enter\nkey m\n"},
      {"field_reader", fieldReaderInput("nnntnntnt", kQuietSetupFile.contents)},
      {"field_reader", fieldReaderInput("ttttttttttnnnnnn", kOneSongFile.contents)},
      {"field_reader",
       fieldReaderInput("ntententnnttetne", " 1, 2 ,\"a,b\" x\r\n\"q\ncut\",3e5.5\r\n  \r\nend")},
      {"setup_file", std::string(kQuietSetupFile.contents)},
      {"setup_file", sourceFile("data/fretw.sup")},
      {"setup_file", "240,3,2,\"Both\",11,8,\"Y\",9,\"Random\""},
      {"setup_file", "150 \r\n1\r\n0\r\nHigh->Low\r\n0\r\n"},
      {"setup_file", std::string(kOneSongFile.contents)},
      {"song_file", std::string(kOneSongFile.contents)},
      {"song_file", sourceFile("data/fretw.sng")},
      {"song_file", std::string(kRepeatsSongFile)},
      {"song_file", std::string(kQuietSetupFile.contents)},
      {"import_midi", tuneMid()},
      {"import_musicxml", sourceFile("tests/data/import/lesson.musicxml")},
      {"import_musicxml", std::string(kSignsScore)},
      {"import_mxl", lessonMxl("scores/lesson.musicxml", false)},
      {"import_mxl", lessonMxl("scores/lesson.musicxml", true)},
      {"import_mxl", lessonMxl("lesson.musicxml", true)},
  };
  // The cut MIDI file the import tests refuse, and the files a run starts with as further text for
  // the readers that take text.
  const std::string tune = tuneMid();
  all.push_back({"import_midi", tune.substr(0, tune.size() - 20)});
  for (const FixtureFile& file : kStandardFixtures) {
    all.push_back({"leading_number", std::string(file.contents)});
    all.push_back({"edit_line", std::string(file.contents)});
  }
  // The tracker: a tone as 16-bit samples fed in blocks of 161, a pluck as floats in blocks of 1,
  // the same pluck with samples no sound makes in it, and one period of a tone, which goes round.
  const auto trackerInput = [](std::uint8_t first, const std::vector<float>& samples, bool pcm16) {
    std::string bytes(1, static_cast<char>(first));
    for (const float sample : samples) {
      if (pcm16) {
        const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(sample * 32767)));
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
      } else {
        bytes.append(reinterpret_cast<const char*>(&sample), sizeof sample);
      }
    }
    return bytes;
  };
  const std::vector<float> pluck = karplusStrongPluck(noteFrequencyHz(13), 0.07, 3);
  std::vector<float> spoilt = pluck;
  spoilt[2400] = 1e18f;
  spoilt[2401] = std::numeric_limits<float>::quiet_NaN();
  spoilt[2600] = -std::numeric_limits<float>::infinity();
  all.push_back({"pitch_tracker", trackerInput(21, harmonicTone(noteFrequencyHz(25), 0.07), true)});
  all.push_back({"pitch_tracker", trackerInput(0, pluck, false)});
  all.push_back({"pitch_tracker", trackerInput(2, spoilt, false)});
  const std::vector<float> tone = harmonicTone(441, 0.01);
  all.push_back(
      {"pitch_tracker", trackerInput(1, std::vector<float>(tone.begin(), tone.begin() + 100), true)});
  // The onset detector: two plucks over each other as floats in blocks of 33, the spoilt pluck, and a
  // tone as 16-bit samples in blocks of 161.
  all.push_back({"onset_detector", trackerInput(4, ringingPlucks({9, 13}, {0.01, 0.05}, 0.05, 0.05), false)});
  all.push_back({"onset_detector", trackerInput(2, spoilt, false)});
  all.push_back({"onset_detector", trackerInput(21, harmonicTone(noteFrequencyHz(25), 0.07), true)});
  // The chord check: a strum of the C chord it listens for as floats in blocks of 33, and a strum of
  // G as 16-bit samples in blocks of 161.
  Strum strumOfC{{std::nullopt, 48, 52, 55, 60, 64}};
  strumOfC.startSeconds = 0.1;
  all.push_back({"chord_check", trackerInput(4, strums({strumOfC}, 0.5), false)});
  Strum strumOfG{{43, 47, 50, 55, 59, 67}};
  strumOfG.startSeconds = 0.05;
  strumOfG.up = true;
  all.push_back({"chord_check", trackerInput(21, strums({strumOfG}, 0.45), true)});
  all.push_back({"chord_check", trackerInput(2, spoilt, false)});
  // The WAV reader: each kind of sample and a few rates, short.
  const std::vector<double> sine = sineFrames(440, 8000, 0.01);
  all.push_back({"input_sound", wavBytes({.format = 1, .bits = 16}, sine)});
  all.push_back({"input_sound", wavBytes({.format = 1, .bits = 8, .rateHz = 8000}, sine)});
  all.push_back({"input_sound", wavBytes({.format = 1, .bits = 24, .rateHz = 48000, .channels = 2}, sine)});
  all.push_back(
      {"input_sound", wavBytes({.format = 1, .bits = 32, .rateHz = 22050, .extensible = true}, sine)});
  all.push_back({"input_sound", wavBytes({.format = 3, .bits = 32, .rateHz = 96000}, sine)});
  all.push_back({"input_sound", wavBytes({.format = 3, .bits = 64, .rateHz = 11025}, sine)});
  return all;
}

}  // namespace fw::fuzz
