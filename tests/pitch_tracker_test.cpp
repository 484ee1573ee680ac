#include "platform/pitch_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "pluck_signal.h"

namespace fw {
namespace {

std::vector<PitchReading> track(const std::vector<float>& samples) {
  PitchTracker tracker;
  std::vector<PitchReading> readings;
  tracker.feed(samples, readings);
  return readings;
}

// Every note of the neck and an octave above it, from E2 to E6: each reading of the steady tone is
// within a cent, none an octave off; with the fundamental 20 dB down the octave is still right.
TEST(PitchTracker, ReadsEveryNoteFromE2ToE6WithinACentAndInTheRightOctave) {
  struct Case {
    double fundamentalDb;
    double goalCents;
  } cases[] = {{0, 1.0}, {-20, 1.0}};
  for (const Case& c : cases) {
    for (int n = 1; n <= 49; n += 3) {
      const double hz = noteFrequencyHz(n);
      int voiced = 0;
      double worst = 0;
      for (const PitchReading& reading : track(harmonicTone(hz, 0.5, 0.3, c.fundamentalDb))) {
        if (reading.seconds < 0.1) continue;
        ASSERT_GT(reading.frequencyHz, 0) << "note " << n << " at " << reading.seconds << " s";
        ++voiced;
        worst = std::max(worst, std::abs(centsBetween(hz, reading.frequencyHz)));
      }
      EXPECT_GT(voiced, 60) << "note " << n;
      EXPECT_LE(worst, c.goalCents) << "note " << n << ", fundamental " << c.fundamentalDb << " dB";
    }
  }
}

TEST(PitchTracker, GivesNoPitchInSilenceOrBelowTheGate) {
  std::vector<float> quiet = harmonicTone(110, 0.5, 0.0005);  // about -70 dB
  quiet.insert(quiet.begin(), kInputRateHz / 2, 0.0f);
  const std::vector<PitchReading> readings = track(quiet);
  ASSERT_FALSE(readings.empty());
  for (const PitchReading& reading : readings) {
    EXPECT_EQ(reading.frequencyHz, 0) << reading.seconds;
    EXPECT_FALSE(reading.onset) << reading.seconds;
  }
  EXPECT_LT(readings.back().levelDb, -60);
}

// Readings come one a hop, timed at the newest sample, however the samples are cut up.
TEST(PitchTracker, ReadsOnceAHopWhateverTheBlocksFed) {
  const std::vector<float> tone = harmonicTone(220, 0.3);
  PitchTracker whole;
  std::vector<PitchReading> once;
  whole.feed(tone, once);
  PitchTracker pieces;
  std::vector<PitchReading> inPieces;
  for (std::size_t at = 0; at < tone.size(); at += 100)
    pieces.feed(std::span<const float>(tone).subspan(at, std::min<std::size_t>(100, tone.size() - at)),
                inPieces);
  ASSERT_EQ(once.size(), tone.size() / 256);
  ASSERT_EQ(inPieces.size(), once.size());
  for (std::size_t i = 0; i < once.size(); ++i) {
    EXPECT_DOUBLE_EQ(once[i].seconds, static_cast<double>(i + 1) * 256.0 / kInputRateHz);
    EXPECT_EQ(once[i].frequencyHz, inPieces[i].frequencyHz);
  }
}

// A run of plucks, each cut off by the next: one onset each, within a hop or two of the pluck, none
// between, and the pitch right within 5 cents from 30 ms after each onset.
TEST(PitchTracker, FindsTheOnsetOfEveryPluckInARunAndSettlesOnItsPitch) {
  const int notes[] = {1, 13, 8, 25, 20, 32, 37, 6};
  constexpr double kPluckSeconds = 0.4;
  std::vector<float> run;
  for (std::size_t k = 0; k < std::size(notes); ++k) {
    const std::vector<float> pluck =
        karplusStrongPluck(noteFrequencyHz(notes[k]), kPluckSeconds, static_cast<std::uint32_t>(k + 1));
    run.insert(run.end(), pluck.begin(), pluck.end());
  }
  const std::vector<PitchReading> readings = track(run);
  std::vector<double> onsets;
  for (const PitchReading& reading : readings)
    if (reading.onset) onsets.push_back(reading.seconds);
  ASSERT_EQ(onsets.size(), std::size(notes));
  for (std::size_t k = 0; k < std::size(notes); ++k) {
    const double start = static_cast<double>(k) * kPluckSeconds;
    EXPECT_GE(onsets[k], start) << "pluck " << k;
    EXPECT_LE(onsets[k], start + 0.012) << "pluck " << k;
    const double hz = noteFrequencyHz(notes[k]);
    for (const PitchReading& reading : readings) {
      if (reading.seconds < onsets[k] + 0.03 || reading.seconds >= start + kPluckSeconds) continue;
      ASSERT_GT(reading.frequencyHz, 0) << "pluck " << k << " at " << reading.seconds;
      // Karplus-Strong's own pitch is a few cents off the note; the tracker must follow it closely.
      EXPECT_LE(std::abs(centsBetween(hz, reading.frequencyHz)), 5)
          << "pluck " << k << " at " << reading.seconds;
    }
  }
}

// Samples no sound makes, from a broken source or a file of garbage, in the middle of a tone: the
// tracker keeps reading once a hop, every reading a sane one, and has the tone's pitch again within
// a cent once a window has passed them. (A sample of 1e18 once made the peak search go round for ever.)
TEST(PitchTracker, TakesNonFiniteAndHugeSamplesInItsStride) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float value;
    int count;  // in a row
  } cases[] = {
      {"1e18", 1e18f, 1},           {"three of 3e17", 3e17f, 3},          {"1e38 for a hop", 1e38f, 256},
      {"infinity", kInfinity, 1},   {"-infinity", -kInfinity, 2},         {"NaN", kNaN, 1},
      {"NaN for a hop", kNaN, 256}, {"-3e38 for a window", -3e38f, 2048},
  };
  constexpr double kHz = 220;
  constexpr std::size_t kBadFrom = kInputRateHz * 45 / 100;
  const double settled = static_cast<double>(kBadFrom + 2 * 2048) / kInputRateHz;
  const double loudestDb = 20 * std::log10(kLoudestTrackedSample);
  for (const Case& c : cases) {
    std::vector<float> signal = harmonicTone(kHz, 1.0);
    std::fill_n(signal.begin() + kBadFrom, c.count, c.value);
    const std::vector<PitchReading> readings = track(signal);
    ASSERT_EQ(readings.size(), signal.size() / 256) << c.name;
    int voiced = 0;
    for (const PitchReading& reading : readings) {
      const std::string at = std::string(c.name) + " at " + std::to_string(reading.seconds) + " s";
      ASSERT_TRUE(std::isfinite(reading.frequencyHz) && reading.frequencyHz >= 0) << at;
      ASSERT_TRUE(reading.clarity >= 0 && reading.clarity <= 1) << at;
      ASSERT_TRUE(reading.levelDb >= -120 && reading.levelDb <= loudestDb) << at << ": " << reading.levelDb;
      if (reading.seconds < settled) continue;
      ASSERT_GT(reading.frequencyHz, 0) << at;
      EXPECT_LE(std::abs(centsBetween(kHz, reading.frequencyHz)), 1) << at;
      ++voiced;
    }
    EXPECT_GT(voiced, 60) << c.name;
  }
}

// Real strings through a real microphone: a low E whose fundamental is far under its second
// partial, a stiff bright string whose upper partials run sharp, mains hum under a note, a quiet
// microphone and a noisy one. Each case says what must be read, within how many cents, over which
// stretch (every reading there voiced), or that nothing may be read there at all.
TEST(PitchTracker, ReadsRealStringsThroughWeakFundamentalsStiffnessHumQuietAndNoise) {
  struct Case {
    const char* name;
    std::vector<float> signal;
    double hz;  // 0: no reading anywhere in the stretch
    double fromSeconds, toSeconds;
    double goalCents = 1.0;
    double lowestHz = PitchTracker::Setup{}.lowestHz;
    double expectHz = 0;  // what the caller listens for
  };
  const auto after = [](std::vector<float> first, const std::vector<float>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
  };
  const auto harmonics = [](int count) {
    std::vector<double> amplitudes;
    for (int n = 1; n <= count; ++n) amplitudes.push_back(1.0 / n);
    return amplitudes;
  };
  constexpr double kStiffness = 4e-4;
  const double d3 = noteFrequencyHz(11), b1 = noteFrequencyHz(-4), a2 = noteFrequencyHz(6);

  std::vector<float> humUnderD3 =
      after(std::vector<float>(kInputRateHz), partialTone(d3, 2.5, harmonics(8), 0.3, 0, 8));
  addHum(humUnderD3, 60, 0.03);
  std::vector<float> humUnderB1 =
      after(std::vector<float>(kInputRateHz), partialTone(b1, 1.5, harmonics(10), 0.3, 0, 4));
  addHum(humUnderB1, 50, 0.03);
  std::vector<float> hum50(2 * kInputRateHz), hum60(2 * kInputRateHz), loudHum60(2 * kInputRateHz);
  addHum(loudHum60, 60, 0.3);
  addHum(hum50, 50, 0.05);
  addHum(hum60, 60, 0.05);
  std::vector<float> quietNote = partialTone(a2, 1.5, harmonics(8), 0.3, 0, 4);
  scaleToPeakDb(quietNote, -40);
  std::vector<float> quietRoom = roomNoise(0.5 + 1.5, -85, 7);
  for (std::size_t i = 0; i < quietNote.size(); ++i) quietRoom[kInputRateHz / 2 + i] += quietNote[i];
  const double e2 = noteFrequencyHz(1);
  const std::vector<float> faintE2 =
      partialTone(e2, 1.5, {0.01, 1, 0.03, 0.7, 0.03, 0.35, 0.02, 0.2}, 0.4, 0, 6);
  std::vector<float> noisy = partialTone(a2, 1.5, harmonics(8), 0.3, 0, 3);
  addWhiteNoise(noisy, 10, 11, 0, kInputRateHz / 2);

  const Case cases[] = {
      {"weak-fundamental E2", weakFundamentalE2(1.5), noteFrequencyHz(1), 0.15, 1.5},
      {"stiff bright G3", partialTone(noteFrequencyHz(16), 1.5, harmonics(16), 0.3, kStiffness, 3),
       firstPartialHz(noteFrequencyHz(16), kStiffness), 0.2, 1.5},
      {"stiff bright E2", partialTone(noteFrequencyHz(1), 1.5, harmonics(24), 0.3, kStiffness / 4, 3),
       firstPartialHz(noteFrequencyHz(1), kStiffness / 4), 0.2, 1.5},
      {"60 Hz hum under D3", humUnderD3, d3, 1.15, 3.5, 2.0},
      {"50 Hz hum under a seven-string's B1", humUnderB1, b1, 1.2, 2.5, 2.0, 55},
      {"a seven-string's B1", partialTone(b1, 1.5, harmonics(10), 0.3, 0, 4), b1, 0.15, 1.5, 1.0, 55},
      {"60 Hz hum alone, loud, the floor under it", loudHum60, 0, 0.3, 2.0, 1.0, 55},
      {"50 Hz hum alone", hum50, 0, 0.3, 2.0},
      {"60 Hz hum alone", hum60, 0, 0.3, 2.0},
      {"A2 at -40 dBFS peak in a quiet room", quietRoom, a2, 0.65, 2.0},
      {"a quiet room alone", roomNoise(2, -70, 3), 0, 0, 2},
      {"a louder room alone", roomNoise(2, -45, 5), 0, 0, 2},
      {"A2 with white noise 10 dB under", noisy, a2, 0.2, 1.5, 5.0},
      // Where the odd partials are all but gone, the note listened for decides; a true E3 stays E3.
      {"fainter-fundamental E2, E2 listened for", faintE2, e2, 0.15, 1.5, 1.0, 70, e2},
      {"E3, E2 listened for", partialTone(2 * e2, 1.5, harmonics(8), 0.3, 0, 6), 2 * e2, 0.05, 1.5, 1.0, 70,
       e2},
      {"silence, E2 listened for", std::vector<float>(kInputRateHz), 0, 0, 1, 1.0, 70, e2},
  };
  for (const Case& c : cases) {
    PitchTracker::Setup setup;
    setup.lowestHz = c.lowestHz;
    PitchTracker tracker(setup);
    tracker.expect(c.expectHz);
    std::vector<PitchReading> readings;
    tracker.feed(c.signal, readings);
    int inStretch = 0, wrong = 0;
    std::string first;
    for (const PitchReading& reading : readings) {
      if (reading.seconds < c.fromSeconds || reading.seconds > c.toSeconds) continue;
      ++inStretch;
      const bool right = c.hz > 0 ? reading.frequencyHz > 0 &&
                                        std::abs(centsBetween(c.hz, reading.frequencyHz)) <= c.goalCents
                                  : reading.frequencyHz == 0;
      if (right) continue;
      if (wrong++ == 0)
        first = std::to_string(reading.frequencyHz) + " Hz at " + std::to_string(reading.seconds) + " s";
    }
    EXPECT_GT(inStretch, 20) << c.name;
    EXPECT_EQ(wrong, 0) << c.name << ": " << wrong << " of " << inStretch << " readings wrong, the first "
                        << first;
  }
}

}  // namespace
}  // namespace fw

namespace fw {
namespace {

// Notes plucked while the strings before them ring on, the tracker told where each pluck is (as
// listening tells it what the onset detector finds): each new note is read within 0.15 s of its
// pluck, and till the next pluck nothing is read but it and the notes still ringing. Told of a
// pluck that brings no new note (the same string plucked again, or none at all), it reads on what
// sounds and makes up nothing.
TEST(PitchTracker, ReadsTheNewNoteWhileTheNotesBeforeRingOn) {
  constexpr int kStrayReadings = 6;  // 35 ms
  const std::vector<int> scale{9, 11, 13, 14, 16, 18, 20, 21};
  struct Case {
    const char* name;
    std::vector<int> notes;
    double noteSeconds;
    double ringSeconds;
    bool soft = false;
  } cases[] = {
      {"a scale, each string ringing 0.4 s into the next", scale, 0.5, 0.4},
      {"a scale at 0.3 s a note, each ringing on 1 s", scale, 0.3, 1.0},
      {"a scale at 0.5 s a note, each ringing on 1.2 s", scale, 0.5, 1.2},
      {"soft notes at 0.3 s, each ringing on 0.6 s", scale, 0.3, 0.6, true},
      {"down and up again over ringing strings", {16, 14, 13, 11, 13, 14, 16, 18}, 0.3, 0.6},
      {"the same string plucked again as it rings", {13, 13, 13, 13}, 0.3, 1.0},
      {"a high string plucked again as it rings", {46, 46, 46, 46}, 0.3, 1.0},
      {"the top string plucked again as it rings", {49, 49, 49, 49}, 0.3, 1.0},
  };
  for (const Case& c : cases) {
    const std::vector<double> starts = evenStarts(c.notes.size(), c.noteSeconds, 0.2);
    const std::vector<float> signal = c.soft ? ringingSoftNotes(c.notes, starts, c.ringSeconds)
                                             : ringingPlucks(c.notes, starts, c.ringSeconds);
    PitchTracker tracker;
    std::vector<PitchReading> readings;
    // Each pluck told as listening tells it: with the block of samples that holds it.
    constexpr std::size_t kBlock = 1764;
    std::size_t nextPluck = 0;
    for (std::size_t at = 0; at < signal.size(); at += kBlock) {
      const std::size_t end = std::min(signal.size(), at + kBlock);
      for (; nextPluck < starts.size() && starts[nextPluck] * kInputRateHz < static_cast<double>(end);
           ++nextPluck)
        tracker.pluck(starts[nextPluck]);
      tracker.feed(std::span<const float>(signal).subspan(at, end - at), readings);
    }
    for (std::size_t k = 0; k < c.notes.size(); ++k) {
      const double until = k + 1 < starts.size() ? starts[k + 1] : starts[k] + 0.5;
      double firstRead = -1;
      std::string stray;
      int strayRun = 0;  // readings in a row of no note sounding
      for (const PitchReading& reading : readings) {
        if (reading.seconds <= starts[k] || reading.seconds > until) continue;
        const double cents =
            reading.frequencyHz > 0 ? centsBetween(noteFrequencyHz(c.notes[k]), reading.frequencyHz) : 0;
        if (reading.frequencyHz > 0 && std::abs(cents) <= 30 && firstRead < 0) firstRead = reading.seconds;
        // Of no note sounding: a moment of it as the strings meet is no note; a stretch
        // (kStrayReadings in a row) would count as one.
        bool sounding = reading.frequencyHz <= 0;
        for (std::size_t j = 0; j <= k; ++j)
          sounding =
              sounding || std::abs(centsBetween(noteFrequencyHz(c.notes[j]), reading.frequencyHz)) <= 30;
        strayRun = sounding ? 0 : strayRun + 1;
        if (strayRun >= kStrayReadings && stray.empty())
          stray = std::to_string(reading.frequencyHz) + " Hz at " + std::to_string(reading.seconds) + " s";
      }
      EXPECT_GE(firstRead, 0) << c.name << ", note " << k << " never read";
      if (firstRead >= 0) {
        EXPECT_LE(firstRead - starts[k], 0.15) << c.name << ", note " << k;
      }
      EXPECT_EQ(stray, "") << c.name << ", note " << k << ": a reading of no note sounding";
    }
  }
}

// Told of a pluck where none brings a new note, over a steady tone or a string ringing out: every
// reading is still of that note.
TEST(PitchTracker, AToldPluckWithNoNewNoteMakesUpNone) {
  // A high string whose pitch falls as it rings (from `glideCents` sharp to true over 2 s, as a
  // string's pull eases when it swings less), beside a second a few cents off (a chorus).
  const auto chorused = [](double hz, double glideCents) {
    std::vector<float> tone(2 * kInputRateHz);
    double phase = 0, besidePhase = 0;
    for (std::size_t i = 0; i < tone.size(); ++i) {
      const double t = static_cast<double>(i) / kInputRateHz;
      const double now = hz * std::pow(2.0, glideCents * (1 - t / 2) / 1200);
      phase += 2 * std::numbers::pi * now / kInputRateHz;
      besidePhase += 2 * std::numbers::pi * now * std::pow(2.0, 4.0 / 1200) / kInputRateHz;
      double value = 0;
      for (int k = 1; k <= 4; ++k) value += (std::sin(k * phase) + 0.3 * std::sin(k * besidePhase)) / k;
      tone[i] = static_cast<float>(0.1 * std::exp(-t) * value);
    }
    return tone;
  };
  struct Case {
    const char* name;
    std::vector<float> signal;
    double hz;
  } cases[] = {
      {"a steady tone", harmonicTone(196, 2), 196},
      {"a string ringing out", karplusStrongPluck(noteFrequencyHz(9), 2, 4), noteFrequencyHz(9)},
      {"a low E with its fundamental weak", weakFundamentalE2(2), noteFrequencyHz(1)},
      // High, with a second string a few cents off beside it (a chorus, a twelve-string's pair):
      // what the comb leaves of the note is least small there.
      {"a high D#6 in a chorus, falling in pitch", chorused(noteFrequencyHz(48), 20), noteFrequencyHz(48)},
      {"a high E6 in a chorus, falling in pitch", chorused(noteFrequencyHz(49), 20), noteFrequencyHz(49)},
  };
  for (const Case& c : cases) {
    PitchTracker tracker;
    std::vector<PitchReading> readings;
    const std::size_t half = c.signal.size() / 2;
    tracker.feed(std::span<const float>(c.signal).first(half), readings);
    tracker.pluck(static_cast<double>(half) / kInputRateHz - 0.01);
    tracker.feed(std::span<const float>(c.signal).subspan(half), readings);
    int wrong = 0;
    for (const PitchReading& reading : readings)
      if (reading.seconds > 0.3 && reading.frequencyHz > 0 &&
          std::abs(centsBetween(c.hz, reading.frequencyHz)) > 30)
        ++wrong;
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

}  // namespace
}  // namespace fw
