// The real sound path of the window program: SdlHost::play into SDL's audio callback, written to a
// file by SDL's disk audio driver, read back and checked sample by sample.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disk_audio_samples.h"
#include "music/count_in.h"
#include "music/note_output.h"
#include "music/player_frame.h"
#include "platform/music_macro.h"
#include "platform/screen.h"
#include "sdl_host.h"
#include "shell/program.h"
#include "shell/waits.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// The disk driver writes each buffer as it is rendered and waits one buffer's time before asking
// for the next, so it takes sound at about the pace of a sound card. With a delay of 0 it would
// race ahead of the program, and every note would start on a timeline that ran dry.
constexpr const char kDiskAudioDelayMs[] = "";  // empty: the driver's own pace

// Onsets come after a string of silence (tests/support); single zero samples occur at the wave's
// zero crossings.
using disk_audio::onsets;
using disk_audio::readSamples;

// The disk driver and the dummy video driver: everything SdlHost does, without a sound card or a
// display.
class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    // A file of each process's own: the tests run side by side, each in a process of its own.
    file_ = fs::temp_directory_path() /
            ("fretwise-disk-audio-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    if (const char* delay = std::getenv("FRETWISE_TEST_DISK_AUDIO_DELAY_MS")) {
      setenv("SDL_DISKAUDIODELAY", delay, 1);
    } else if (kDiskAudioDelayMs[0] != '\0') {
      setenv("SDL_DISKAUDIODELAY", kDiskAudioDelayMs, 1);
    } else {
      unsetenv("SDL_DISKAUDIODELAY");
    }
  }
  void TearDown() override { fs::remove(file_); }

  fs::path file_;
};

TEST_F(DiskAudio, TwoHundredNotesAndABeepLandOnTheirGridToTheSample) {
  // Tempo 233 puts a sixteenth at 3090.13 frames, so the grid only holds if the fractions are
  // carried from note to note. Normal articulation leaves a gap before every onset.
  constexpr int kTempo = 233;
  constexpr int kNotes = 200;
  const long double noteFrames = 240.0L / (kTempo * 16) * kSampleRateHz;
  {
    SdlHost host;
    ASSERT_TRUE(host.hasSound());
    Screen screen;
    host.attachScreen(screen);
    // Start with the device under way, so the timeline is anchored in the middle of its stream.
    host.sleepUntil(host.monotonicSeconds() + 0.1);
    MusicMacro music;
    host.play("", music.parse("t233 mn"));
    for (int i = 0; i < kNotes; ++i) {
      const std::string macro = i % 3 == 0 ? "o2 a16" : i % 3 == 1 ? "o3 e16" : "o0 e16";
      host.play(macro, music.parse(macro));
      // Drawing between notes, as the players do; the host shows it from its waits.
      screen.clear();
      screen.locate(1 + i % 30, 1);
      screen.print(macro);
    }
    host.beep();
    // Let the device take the end of the beep before the host closes it.
    const std::int64_t end = host.framesPlayed() + 2 * SdlHost::kAudioBufferFrames + 4800;
    while (host.framesPlayed() < end) host.sleepUntil(host.monotonicSeconds() + 0.01);
  }

  const std::vector<std::int16_t> samples = readSamples(file_);
  const std::vector<std::int64_t> found = onsets(samples);
  ASSERT_EQ(found.size(), static_cast<std::size_t>(kNotes + 1));  // no gap inside a note, none missing
  long long worst = 0;
  for (int k = 0; k <= kNotes; ++k) {
    const std::int64_t ideal = found[0] + std::llround(k * noteFrames);
    EXPECT_EQ(found[static_cast<std::size_t>(k)], ideal) << "onset " << k;
    worst = std::max(worst, static_cast<long long>(std::llabs(found[static_cast<std::size_t>(k)] - ideal)));
  }
  // The beep sounds its full 0.25 s at 800 Hz, then fades to silence.
  const std::size_t beep = static_cast<std::size_t>(found.back());
  int crossings = 0;
  for (std::size_t i = beep + 1; i < beep + 12000; ++i) crossings += samples[i - 1] < 0 && samples[i] >= 0;
  EXPECT_NEAR(crossings, 200, 1);
  std::size_t lastSound = beep;
  for (std::size_t i = beep; i < samples.size(); ++i) {
    if (samples[i] != 0) lastSound = i;
  }
  EXPECT_GE(lastSound, beep + 12000);
  EXPECT_LT(lastSound, beep + 12000 + 480);
  std::printf("onsets: %zu, first at frame %lld, last at %lld, worst distance from the grid %lld frames\n",
              found.size(), static_cast<long long>(found.front()), static_cast<long long>(found.back()),
              worst);
}

// The count-in as the players sound it, through the device: four ticks placed ahead on the sound
// clock, then the notes sounded one after another. Speed 137 puts a beat at 21021.9 frames, so the
// ticks and the first note share one grid only if the note joins on at the ticks' exact end.
TEST_F(DiskAudio, TheCountInsTicksAndTheFirstNoteLandOnOneGridToTheSample) {
  constexpr int kSpeed = 137;
  const long double beatFrames = 60.0L / kSpeed * kSampleRateHz;
  {
    SdlHost host;
    ASSERT_TRUE(host.hasSound());
    Program program(host);
    program.settings.speed = kSpeed;
    program.settings.countInBeats = 4;
    host.sleepUntil(host.monotonicSeconds() + 0.1);
    playCountIn(program, kSpeed);
    sound(program, tempoCommand(kSpeed));
    program.noteLength = 4;
    // Legato notes of other pitches follow without a gap, so only the first note's onset shows.
    for (const char* note : {"o2 a", "o3 e", "o2 a", "o3 e"}) playNote(program, note);
    const std::int64_t end = host.framesPlayed() + 2 * SdlHost::kAudioBufferFrames + 4800;
    while (host.framesPlayed() < end) host.sleepUntil(host.monotonicSeconds() + 0.01);
  }

  const std::vector<std::int64_t> found = onsets(readSamples(file_));
  ASSERT_EQ(found.size(), 5u);  // four ticks and the first note
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(found[static_cast<std::size_t>(k)], found[0] + std::llround(k * beatFrames)) << "onset " << k;
  }
  std::printf(
      "count-in at %d: ticks at frames %lld %lld %lld %lld, first note at %lld, %lld frames after the "
      "last tick (a beat is %.1f)\n",
      kSpeed, static_cast<long long>(found[0]), static_cast<long long>(found[1]),
      static_cast<long long>(found[2]), static_cast<long long>(found[3]), static_cast<long long>(found[4]),
      static_cast<long long>(found[4] - found[3]), static_cast<double>(beatFrames));
}

}  // namespace
}  // namespace fw
