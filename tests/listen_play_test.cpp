#include "music/listen_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "music/scale_construction.h"
#include "platform/palette.h"
#include "pluck_signal.h"
#include "screen/note_markers.h"
#include "shell/instruments.h"
#include "shell/screen_layout.h"

namespace fw {
namespace {

// Plucks, each `seconds` long, one after another; `late` delays one pluck (index, seconds) by
// starting the one before it that much longer.
std::vector<float> plucks(const std::vector<int>& notes, double seconds, int lateIndex = -1,
                          double late = 0) {
  std::vector<float> out;
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const double length = seconds + (static_cast<int>(k) + 1 == lateIndex ? late : 0);
    const std::vector<float> pluck =
        karplusStrongPluck(noteFrequencyHz(notes[k]), length, static_cast<std::uint32_t>(k + 7));
    out.insert(out.end(), pluck.begin(), pluck.end());
  }
  return out;
}

// The report screen's lines, from row 12 on.
std::vector<std::string> report(const HeadlessRun& run, int lines) {
  std::vector<std::string> out;
  for (int r = 12; r < 12 + lines; ++r) {
    std::string text = run.text(r, 26, 32);
    text.erase(text.find_last_not_of(' ') + 1);
    out.push_back(text);
  }
  return out;
}

std::vector<int> defaultScale() {
  Settings settings;
  Random random;
  const ScaleSteps steps = *findScaleSteps("Ionian");
  return nextPass(steps, scaleRange(settings, steps), settings, random);
}

// A whole scale listened through the headless driver's "hear": the guitar plays C major with one
// wrong note after the third; the program waits it out, and the report counts it.
TEST(ListenPlay, WaitsThroughAWrongNoteAndReportsAWholeScale) {
  const std::vector<int> scale = defaultScale();
  ASSERT_EQ(scale, (std::vector<int>{9, 11, 13, 14, 16, 18, 20, 21}));
  std::vector<int> played(scale);
  played.insert(played.begin() + 3, 15);  // F# where F is asked for
  const std::vector<float> signal = plucks(played, 0.5);
  const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "listened_scale.raw";
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(signal.data()),
              static_cast<std::streamsize>(signal.size() * sizeof(float)));
  }
  HeadlessRun run;
  run.startAtMainMenu();
  run.script("key s\nkey l\nhear " + file.string() + "\nwait 1.8\n");
  run.host.then([&] {
    // During the wrong note: F asked for and marked, F# shown beside it in red.
    EXPECT_EQ(run.text(9, 40, 18), "Note:      F   F# ");
    EXPECT_EQ(run.program.screen.point(442, 310), colour::lightRed) << "the wrong head on the staff";
    EXPECT_EQ(run.program.screen.point(460, 310), colour::cyan) << "the note asked for";
  });
  run.script("wait 3\n");
  run.host.then([&] {
    EXPECT_EQ(report(run, 4), (std::vector<std::string>{"Notes:          8", "Wrong notes:    1",
                                                        "Time:           4.1 s", "Notes a minute: 117"}));
  });
  run.script("key x\nwait 0.1\n");
  run.run();
  EXPECT_EQ(run.text(18, 30, 13), " l --> Listen") << "back in the scales menu";
  EXPECT_TRUE(run.heard().empty()) << "listening sounds nothing";
  std::filesystem::remove(file);
}

// The note column of the staff, pixel by pixel.
std::vector<int> noteColumn(const Screen& screen) {
  std::vector<int> pixels;
  for (int y = kNoteColumnTop; y <= kNoteColumnBottom; ++y)
    for (int x = kNoteColumnLeft; x <= kNoteColumnRight; ++x) pixels.push_back(screen.point(x, y));
  return pixels;
}

// A note played right turns the head asked for green where the note markers drew it: for every note
// of the guitar, each pixel of the head's rim takes the rim colour of a hit, and every pixel that
// changes in the note column is one of the head's rim or fill taking its colour of a hit.
TEST(ListenPlay, TurnsTheHeadAskedForGreenWhereItStandsForEveryNote) {
  const Instrument guitar = standardGuitar();
  std::vector<ListenNote> notes;
  std::vector<int> played;
  for (int note = guitar.lowestNote(); note <= guitar.highestNote(); ++note) {
    notes.push_back({note, 0});
    played.push_back(note);
  }
  // One more, never played, so that the last hit stays on the screen to be seen.
  notes.push_back({guitar.lowestNote(), 0});
  const double pluckSeconds = 0.5;
  HeadlessRun run;
  // Without a capo, so that the open strings' notes are asked for too.
  run.program.settings.capo = 0;
  run.host.advance(1);
  run.host.then([&] { run.host.feedInput(plucks(played, pluckSeconds)); });
  std::vector<int> asked;
  std::size_t hits = 0;
  bool green = false;
  for (double t = 0; t < pluckSeconds * static_cast<double>(played.size()) + 1; t += 0.01) {
    run.host.advance(0.01);
    run.host.then([&] {
      const std::vector<int> now = noteColumn(run.program.screen);
      const bool hit = std::find(now.begin(), now.end(), colour::green) != now.end();
      if (!hit) {
        if (std::find(now.begin(), now.end(), colour::lightBlue) != now.end()) asked = now;
        green = false;
        return;
      }
      if (green) return;
      green = true;
      const int note = played[hits++];
      ASSERT_FALSE(asked.empty()) << "note " << note << " was hit before it was asked for";
      int rimLeft = 0, strayChanges = 0;
      for (std::size_t i = 0; i < now.size(); ++i) {
        if (asked[i] == kAskedHead.rim) rimLeft += now[i] != kHitHead.rim;
        const bool hitColour = (asked[i] == kAskedHead.rim && now[i] == kHitHead.rim) ||
                               (asked[i] == kAskedHead.fill && now[i] == kHitHead.fill);
        strayChanges += now[i] != asked[i] && !hitColour;
      }
      EXPECT_EQ(rimLeft, 0) << "note " << note << ": pixels of the rim asked for not turned green";
      EXPECT_EQ(strayChanges, 0) << "note " << note << ": pixels of the green head off the head asked for";
      asked.clear();
    });
  }
  try {
    listenPlay(run.program, notes);
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(hits, played.size()) << "notes heard and marked green";
}

// Timed: the plucks a quarter apart at speed 150, the fifth 60 ms late: each is graded, and the
// report has the average and the furthest off.
TEST(ListenPlay, TimedGradesEachNoteEarlyOrLate) {
  const std::vector<int> scale = defaultScale();
  HeadlessRun run;
  run.startAtMainMenu();
  run.script("key s\nkey l\nkey t\nwait 0.1\n");
  run.host.then([&] { run.host.feedInput(plucks(scale, 0.4, 4, 0.06)); });
  std::vector<std::string> grades;
  for (int step = 0; step < 40; ++step) {
    run.host.advance(0.1);
    run.host.then([&] { grades.push_back(run.text(8, 63, 16)); });
  }
  run.run();
  const std::vector<std::string> lines = report(run, 6);
  EXPECT_EQ(lines[0], "Notes:          8");
  EXPECT_EQ(lines[1], "Wrong notes:    0");
  int late = -1;
  ASSERT_EQ(std::sscanf(lines[5].c_str(), "Furthest off:   late %d ms", &late), 1) << lines[5];
  EXPECT_NEAR(late, 60, 12);
  bool sawLate = false;
  for (const std::string& grade : grades) sawLate = sawLate || grade.rfind("late ", 0) == 0;
  EXPECT_TRUE(sawLate);
}

// Timed over strings that still ring, legato and at speed: every note is taken, none is counted
// wrong, and each grade is within 10 ms of where the pluck was (the shifted note graded early or
// late by its shift), not of when the old string stopped.
TEST(ListenPlay, TimedGradesAtThePluckWhileTheLastStringRings) {
  const std::vector<int> scale = defaultScale();
  struct Case {
    const char* name;
    int speed;
    double ringSeconds;
    int shifted = -1;
    double shiftMs = 0;
  } cases[] = {
      {"ringing 0.1 s into the next", 120, 0.1},
      {"ringing 0.2 s into the next", 120, 0.2},
      {"legato at 120 a minute, ringing 0.4 s", 120, 0.4},
      {"the fifth note 25 ms early", 120, 0.2, 4, -25},
      {"0.55 s a note, ringing 0.4 s", 109, 0.4},
      {"0.6 s a note, ringing 0.4 s", 100, 0.4},
      // Strings let ring for a second, as a sampled steel string's release does: three or four
      // notes sound at each pluck.
      {"200 a minute, each string ringing on 1 s", 200, 1.0},
      {"120 a minute, each ringing on 1.2 s", 120, 1.2},
      {"200 a minute, ringing on 1 s, the fifth 25 ms early", 200, 1.0, 4, -25},
  };
  for (const Case& c : cases) {
    const double noteSeconds = 60.0 / c.speed;
    const std::vector<float> signal = ringingPlucks(
        scale, evenStarts(scale.size(), noteSeconds, 0.2, c.shifted, c.shiftMs / 1000), c.ringSeconds);
    HeadlessRun run;
    run.startAtMainMenu();
    run.host.then([&] { run.program.settings.speed = c.speed; });
    run.script("key s\nkey l\nkey t\nwait 0.1\n");
    run.host.then([&] { run.host.feedInput(signal); });
    run.host.advance(static_cast<double>(signal.size()) / kInputRateHz + 0.5);
    run.run();
    const std::vector<std::string> lines = report(run, 6);
    EXPECT_EQ(lines[0], "Notes:          8") << c.name;
    EXPECT_EQ(lines[1], "Wrong notes:    0") << c.name;
    char word[8] = "";
    int ms = -1;
    const bool graded = std::sscanf(lines[5].c_str(), "Furthest off:   %7s %d ms", word, &ms) == 2;
    const double furthest = !graded ? 0 : std::string(word) == "late" ? ms : -ms;
    if (!graded) {
      EXPECT_EQ(lines[5], "Furthest off:   on the beat") << c.name;
    }
    EXPECT_NEAR(furthest, c.shiftMs, 10) << c.name << ": " << lines[5];
  }
}

// The fifth note played an octave off while the string before still rings, then played right: the
// octave-wrong note counts as one wrong note, however long the ringing string keeps it unclear, and
// the run goes on to the end.
TEST(ListenPlay, CountsAnOctaveWrongNoteWrongWhileTheLastStringRings) {
  const std::vector<int> scale = defaultScale();
  struct Case {
    const char* name;
    int wrongNote;
    double ringSeconds;
  } cases[] = {
      {"an octave up, no ringing", scale[4] + 12, 0},
      {"an octave up, ringing 0.2 s", scale[4] + 12, 0.2},
      {"an octave up, ringing 0.4 s", scale[4] + 12, 0.4},
      {"an octave down, no ringing", scale[4] - 12, 0},
      {"an octave down, ringing 0.1 s", scale[4] - 12, 0.1},
  };
  for (const Case& c : cases) {
    std::vector<int> played(scale);
    played.insert(played.begin() + 4, c.wrongNote);
    const std::vector<float> signal =
        ringingPlucks(played, evenStarts(played.size(), 0.5, 0.2), c.ringSeconds);
    HeadlessRun run;
    run.startAtMainMenu();
    run.host.then([&] { run.program.settings.speed = 120; });
    run.script("key s\nkey l\nkey t\nwait 0.1\n");
    run.host.then([&] { run.host.feedInput(signal); });
    run.host.advance(static_cast<double>(signal.size()) / kInputRateHz + 0.5);
    run.run();
    const std::vector<std::string> lines = report(run, 2);
    EXPECT_EQ(lines[0], "Notes:          8") << c.name;
    EXPECT_EQ(lines[1], "Wrong notes:    1") << c.name;
  }
}

// A seven-string's lowest notes, B1 and the C and C# above it, are heard and taken like any other:
// listening hears down to under the instrument's lowest string.
TEST(ListenPlay, TakesASevenStringsLowestNotes) {
  const std::vector<int> low{-4, -3, -2, -4};
  std::vector<ListenNote> notes;
  for (const int note : low) notes.push_back({note, 0});
  // One more, never played, so that the run is still going when the last is taken.
  notes.push_back({20, 0});
  HeadlessRun run;
  run.program.settings.tuning = "Seven-string";
  run.program.settings.capo = 0;
  run.host.advance(1);
  run.host.then([&] { run.host.feedInput(plucks(low, 0.6)); });
  run.host.advance(0.6 * static_cast<double>(low.size()) + 0.5);
  run.host.pressKeys({"e"});
  run.host.advance(0.2);
  try {
    listenPlay(run.program, notes);
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(report(run, 2), (std::vector<std::string>{"Notes:          4", "Wrong notes:    0"}));
}

TEST(ListenPlay, EscapeEndsItWithTheReportSoFar) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.script("key p\nkey l\nwait 1\nkey esc\nwait 0.1\n");
  run.host.then([&] {
    EXPECT_EQ(report(run, 2), (std::vector<std::string>{"Notes:          0", "Wrong notes:    0"}));
  });
  run.script("key x\nwait 0.1\n");
  run.run();
  EXPECT_EQ(run.text(21, 30, 13), " l --> Listen") << "back in the song menu";
}

// The song's notes with the times they are due, repeat and all: C D E F, a rest, C D E F again.
TEST(ListenPlay, TakesASongsNotesWithTheirBeats) {
  HeadlessRun run;
  run.startAtMainMenu();
  run.host.then([&] {
    const std::vector<ListenNote> notes = songListenNotes(run.program);
    const int expected[] = {9, 11, 13, 14, 9, 11, 13, 14};
    const double due[] = {0, 0.4, 0.8, 1.2, 2.4, 2.8, 3.2, 3.6};
    ASSERT_EQ(notes.size(), std::size(expected));
    for (std::size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(notes[i].note, expected[i]) << i;
      EXPECT_NEAR(notes[i].dueSeconds, due[i], 1e-9) << i;
    }
  });
  run.run();
}

// A note counts once held 60 ms within 40 cents, once a pluck; further off it is no note.
TEST(ListenPlay, CountsANoteHeldLongEnoughOncePerPluck) {
  struct Case {
    const char* name;
    double cents;
    bool replucked;
    int counted;
    int note = 20;
  } cases[] = {{"in tune", 0, false, 1},
               {"35 cents sharp", 35, false, 1},
               {"45 cents flat", -45, false, 0},
               {"plucked again", 0, true, 2},
               {"D#2, note 0, the low string tuned a half step down", 0, false, 1, 0},
               {"D2 of drop D", 0, false, 1, -1}};
  for (const Case& c : cases) {
    HeldNotes held;
    int counted = 0;
    double firstStart = -1;
    for (int i = 0; i < 60; ++i) {
      PitchReading reading;
      reading.seconds = 0.1 + i * 0.0058;
      reading.frequencyHz = noteFrequencyHz(c.note) * std::pow(2.0, c.cents / 1200);
      reading.onset = i == 0 || (c.replucked && i == 30);
      if (const auto note = held.add(reading)) {
        ++counted;
        EXPECT_EQ(note->note, c.note) << c.name;
        if (firstStart < 0) firstStart = note->startSeconds;
      }
    }
    EXPECT_EQ(counted, c.counted) << c.name;
    if (c.counted > 0) {
      EXPECT_DOUBLE_EQ(firstStart, 0.1) << c.name << ": timed from its onset";
    }
  }
}

}  // namespace
}  // namespace fw
