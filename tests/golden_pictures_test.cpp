// Whole screens against reviewed pictures. After an intended change, run with
// FRETWISE_UPDATE_GOLDEN=1 to store the new pictures, and look at each one before committing it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "pluck_signal.h"
#include "png_writer.h"
#include "screen/practice_screen.h"
#include "shell/instruments.h"
#include "strum_signal.h"

namespace fw {
namespace {

struct GoldenPicture {
  const char* name;  // the picture is tests/data/NAME.png
  // Brings the run to the screen to compare: draws it directly, or scripts and runs the program.
  std::function<void(HeadlessRun&)> script;
};

// The chord drill of the line "G C D" at speed 150, a bar 1.6 s: G, then Am for C 40 ms late,
// then D, strummed from half a second after "d"; the picture taken `seconds` after it.
void drillGAmD(HeadlessRun& run, double seconds) {
  run.startAtMainMenu();
  run.host.then([&run] { run.program.settings.capo = 0; });
  run.script("key c\nkey l\ntype G C D\nkey enter\nwait 1.5\nkey d\n");
  run.host.then([&run] {
    const std::vector<StrumNotes> chords{{43, 47, 50, 55, 59, 67},
                                         {std::nullopt, 45, 52, 57, 60, 64},
                                         {std::nullopt, std::nullopt, 50, 57, 62, 66}};
    std::vector<Strum> all;
    for (std::size_t k = 0; k < chords.size(); ++k) {
      Strum strum;
      strum.notes = chords[k];
      strum.seed = static_cast<std::uint32_t>(k + 1);
      strum.startSeconds = 0.5 + 1.6 * static_cast<double>(k) + (k == 1 ? 0.04 : 0);
      all.push_back(strum);
    }
    std::vector<float> signal = strums(all, 5.5);
    const std::vector<float> room = roomNoise(5.5, -60, 7);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] += room[i];
    run.host.feedInput(signal);
  });
  run.host.advance(seconds);
  run.host.then([] {});
  run.run();
}

const GoldenPicture kGoldenPictures[] = {
    {"practice_screen_default",
     [](HeadlessRun& run) {
       run.program.modeKey = std::string(playMode::continuous);
       drawPracticeScreen(run.program);
     }},
    // A major at capo 1: the third note, C#, with its sharp beside the head, the marker on string 2.
    {"practice_screen_scale_in_a",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.keyshift = 9; });
       run.script("key s\nkey p\nwait 0.9\n");
       run.run();
     }},
    // The title when the bob has reached the right end and uncovered the whole title line.
    {"title_line_uncovered",
     [](HeadlessRun& run) {
       run.script("wait 8.445\n");
       run.run();
     }},
    // The low E sounding: marked at the nut without a capo bar, written with three ledger lines.
    {"tuner_low_e_sounding",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script("key t\nkey 1\nwait 0.25\n");
       run.run();
     }},
    // Listening: the A string 10 cents flat, then in tune: the cents, the needle, the in-tune mark.
    {"tuner_listening_10_cents_flat",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script("key t\nkey l\n");
       run.host.then(
           [&run] { run.host.feedInput(harmonicTone(noteFrequencyHz(6) * std::pow(2.0, -10.0 / 1200), 2)); });
       run.script("wait 1\n");
       run.run();
     }},
    {"tuner_listening_in_tune",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script("key t\nkey l\n");
       run.host.then([&run] { run.host.feedInput(harmonicTone(noteFrequencyHz(6), 2)); });
       run.script("wait 1\n");
       run.run();
     }},
    // A second into the metronome at speed 150: the panel with the time, the bob on its way back.
    {"metronome_run",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script("key m\nkey p\nwait 1\n");
       run.run();
     }},
    // The trainer and count-in menu, both turned on, the trainer from 80 by 10 to 120.
    {"practice_tools_menu",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script(
           "key o\nkey p\nkey t\nkey c\nkey s\ntype 80\nkey enter\nkey p\ntype 10\nkey enter\n"
           "key g\ntype 120\nkey enter\n");
       run.run();
     }},
    // The second pass of a trained scale: the speed has risen from 80 to 90.
    {"practice_screen_trained_pass",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.trainer = {true, 80, 10, 120}; });
       run.script("key s\nkey p\nwait 7\n");
       run.run();
     }},
    // The song menu with bars 2 to 2 of the song looped.
    {"song_menu_loop",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script("key p\nkey b\ntype 2\nkey enter\ntype 2\nkey enter\n");
       run.run();
     }},
    // The first question of a neck round answered wrongly: the marker, the answer and the note.
    {"quiz_neck_answered",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script("key f\nkey n\ntype g\nkey enter\n");
       run.run();
     }},
    // The first question of the play round, the note asked for plucked: told right, its place marked.
    {"quiz_play_answered",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script("key f\nkey p\nwait 0.5\n");
       run.host.then([&run] {
         const Instrument instrument = instrumentOf(run.program.settings);
         static const std::vector<float> pluck = karplusStrongPluck(
             noteFrequencyHz(instrument.openNote(run.program.noteString) + run.program.noteFret), 0.6, 5);
         run.host.feedInput(pluck);
       });
       run.script("wait 0.7\n");
       run.run();
     }},
    // The score of a staff round of ten answers, each after a second.
    {"quiz_score",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       std::string keys = "key f\nkey s\n";
       for (int i = 0; i < 10; ++i)
         keys += std::string("wait 1\ntype ") + (i < 3 ? "e" : "c") + "\nkey enter\nkey space\n";
       run.script(keys);
       run.run();
     }},
    // Drop D, D major without a capo: the third note, F#2, four frets up the lowered low string.
    {"practice_screen_drop_d",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] {
         run.program.settings.tuning = "Drop D", run.program.settings.capo = 0,
         run.program.settings.keyshift = 2;
       });
       run.script("key s\nkey p\nwait 0.9\n");
       run.run();
     }},
    // The low D sounding: the open low string, written a step below the low E with four ledger lines.
    {"tuner_drop_d_low_d_sounding",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.tuning = "Drop D"; });
       run.script("key t\nkey 1\nwait 0.25\n");
       run.run();
     }},
    // DADGAD, D major over two octaves: the thirteenth note, B3, on the A string's second fret.
    {"practice_screen_dadgad",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] {
         Settings& s = run.program.settings;
         s.tuning = "DADGAD", s.capo = 0, s.keyshift = 2, s.octaves = 2;
       });
       run.script("key s\nkey p\nwait 4.9\n");
       run.run();
     }},
    // The tuner of DADGAD: its six strings listed, the fifth (A3) sounding, open.
    {"tuner_dadgad_a_sounding",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.tuning = "DADGAD"; });
       run.script("key t\nkey 5\nwait 0.25\n");
       run.run();
     }},
    // Seven strings, C major at capo 1: the third note, E2, moved off the open E string to the low
    // B string's fifth fret.
    {"practice_screen_seven_string",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.tuning = "Seven-string"; });
       run.script("key s\nkey p\nwait 0.9\n");
       run.run();
     }},
    // The low B of seven strings: five ledger lines, the head inside the panel, whose frame runs
    // further down for it.
    {"tuner_seven_string_low_b_sounding",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.tuning = "Seven-string"; });
       run.script("key t\nkey 1\nwait 0.25\n");
       run.run();
     }},
    // The A major picture above, left-handed: the neck, its dots, the capo bar and the marker mirrored.
    {"practice_screen_left_handed",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.keyshift = 9, run.program.settings.leftHanded = "Y"; });
       run.script("key s\nkey p\nwait 0.9\n");
       run.run();
     }},
    // C major without a capo: the open shape's fingers 3, 2, 1, the low string crossed out and the
    // open G and high E ringed at the nut; its five notes stacked on the staff.
    {"chord_c_major",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.capo = 0; });
       run.script("key c\nkey c\nwait 2\n");
       run.run();
     }},
    // F under a capo at 3, its second shape: the A-shape barre at the eighth fret, the bar under the
    // index's dots, the low string crossed out on the capo bar.
    {"chord_f_barre_capo_3",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.capo = 3; });
       run.script("key c\nkey r\nkey r\nkey r\nkey r\nkey r\nkey c\nkey v\nwait 2\n");
       run.run();
     }},
    // D in DADGAD, found by the search: four open strings, two fingers; the low D on the deep staff.
    {"chord_d_dadgad",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.tuning = "DADGAD", run.program.settings.capo = 0; });
       run.script("key c\nkey r\nkey r\nkey c\nwait 2\n");
       run.run();
     }},
    // G left-handed: the dots and rings mirrored with the neck, the fingers' digits read as ever.
    {"chord_g_left_handed",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.leftHanded = "Y", run.program.settings.capo = 0; });
       run.script("key c\nkey r\nkey r\nkey r\nkey r\nkey r\nkey r\nkey r\nkey c\nwait 2\n");
       run.run();
     }},
    // The chord practice after a right strum of C, the first of the line "C G": "Right" under the
    // clef for half a second before G, the input's level bar still up.
    {"chord_practice_right",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.capo = 0; });
       run.script("key c\nkey l\ntype C G\nkey enter\n");
       run.host.then([&run] { run.host.feedInput(strumInRoom({std::nullopt, 48, 52, 55, 60, 64}, 2.0)); });
       run.script("key l\nwait 2.3\n");
       run.run();
     }},
    // The same, Am strummed for C: the chord heard and the string that sounded the A outside C.
    {"chord_practice_wrong",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.capo = 0; });
       run.script("key c\nkey l\ntype C G\nkey enter\n");
       run.host.then([&run] { run.host.feedInput(strumInRoom({std::nullopt, 45, 52, 57, 60, 64}, 2.0)); });
       run.script("key l\nwait 3\n");
       run.run();
     }},
    // The drill of the line "G C D" without a count-in, the first change setting the beat: G right,
    // then Am strummed for C 40 ms late, shown under D, the chord due.
    {"chord_drill_changing", [](HeadlessRun& run) { drillGAmD(run, 3); }},
    // Its report once D is strummed on the beat: three changes, one wrong, C's 40 ms the worst.
    {"chord_drill_report", [](HeadlessRun& run) { drillGAmD(run, 6); }},
    // The low E, left-handed: marked at the nut on the string furthest right.
    {"tuner_left_handed_low_e_sounding",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.host.then([&run] { run.program.settings.leftHanded = "Y"; });
       run.script("key t\nkey 1\nwait 0.25\n");
       run.run();
     }},
    // Ear training: the first interval of a round answered wrong by key, what was answered and what
    // it was told.
    {"ear_interval_answered",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script("key h\nkey i\nwait 3\nkey 3\nwait 0.5\n");
       run.run();
     }},
    // The score of a round of chords all answered "major": the qualities heard as major, counted.
    {"ear_chords_score",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       std::string keys = "key h\nkey c\n";
       for (int i = 0; i < 10; ++i) keys += "wait 2\nkey 1\nkey space\n";
       run.script(keys + "wait 1\n");
       run.run();
     }},
    // The metronome in 6/8 with triplets and the gap trainer, set in its menu, a second into the run:
    // the meter and subdivision above the panel's line, the gap trainer above the time.
    {"metronome_meter_subdivision",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script(
           "key m\nkey m\nkey m\nkey m\nkey m\nkey m\nkey s\nkey s\nkey g\ntype 2+1\nkey enter\n"
           "key p\nwait 1\n");
       run.run();
     }},
    // Tap tempo while it swings: four taps at 100 a minute, the speed found, the taps counted.
    {"metronome_tap_tempo",
     [](HeadlessRun& run) {
       run.startAtMainMenu();
       run.script(
           "key m\nkey p\nwait 1\nkey t\nwait 0.6\nkey t\nwait 0.6\nkey t\nwait 0.6\nkey t\nwait 0.3\n");
       run.run();
     }},
};

bool updating() {
  const char* update = std::getenv("FRETWISE_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

TEST(GoldenPictures, ScreensMatchTheReviewedPictures) {
  for (const GoldenPicture& picture : kGoldenPictures) {
    SCOPED_TRACE(picture.name);
    const std::string golden = std::string(FRETWISE_TEST_DATA_DIR) + "/" + picture.name + ".png";
    HeadlessRun run;
    picture.script(run);
    const Screen& screen = run.program.screen;
    if (updating()) {
      EXPECT_TRUE(writeScreenPng(screen, golden)) << golden;
      continue;
    }
    auto expected = std::make_unique<Screen::Pixels>();
    ASSERT_TRUE(readScreenPng(golden, *expected))
        << "cannot read " << golden << "; store it with FRETWISE_UPDATE_GOLDEN=1";
    int differing = 0;
    int firstX = -1, firstY = -1;
    for (int i = 0; i < kScreenWidth * kScreenHeight; ++i) {
      if (screen.pixels()[i] == (*expected)[i]) continue;
      if (differing++ == 0) firstX = i % kScreenWidth, firstY = i / kScreenWidth;
    }
    if (differing != 0) {
      const std::string actualFile = ::testing::TempDir() + picture.name + ".actual.png";
      writeScreenPng(screen, actualFile);
      ADD_FAILURE() << differing << " pixels differ, the first at " << firstX << "," << firstY
                    << "; the picture drawn is in " << actualFile;
    }
  }
  if (updating()) GTEST_SKIP() << "stored the pictures; look at each before committing";
}

}  // namespace
}  // namespace fw
