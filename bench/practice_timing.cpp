// The practice tools measured: the speeds of a trained scale's passes, as the scale player plays
// them on the headless host's exact clock, and the count-in's ticks and first note as the window
// program's host hands them to the sound device (SDL's disk audio driver writes what it was given
// to a file, read back here).
//
// usage: fretwise_practice_timing SPEED
// Prints "result KEY VALUE UNIT [WHERE]" lines for bench/run_table.py.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disk_audio_samples.h"
#include "headless_host.h"
#include "music/count_in.h"
#include "music/note_output.h"
#include "music/player_frame.h"
#include "music/scale_player.h"
#include "platform/program_end.h"
#include "sdl_host.h"
#include "shell/program.h"
#include "shell/waits.h"

namespace {

constexpr int kNotesInPass = 8;  // a one-octave major scale, up
constexpr int kPasses = 6;
const fw::SpeedTrainer kTrainer{true, 80, 20, 160};

// The trained scale: each pass's speed from the spacing of its notes, on the virtual clock.
void trainedScale() {
  fw::HeadlessHost host;
  fw::Program program(host);
  program.settings.trainer = kTrainer;
  program.settings.countInBeats = 4;
  program.modeKey = std::string(fw::playMode::continuous);
  host.advance(120);
  try {
    fw::playScale(program);
  } catch (const fw::ProgramEnd&) {
  }
  std::vector<double> starts;
  for (const auto& sound : host.sounds()) {
    if (sound.macro.starts_with("mlo")) starts.push_back(sound.startSeconds);
  }
  std::string speeds;
  for (int pass = 0; pass < kPasses; ++pass) {
    const auto first = static_cast<std::size_t>(pass * kNotesInPass);
    if (first + kNotesInPass >= starts.size()) break;
    const double speed = 60.0 * kNotesInPass / (starts[first + kNotesInPass] - starts[first]);
    std::printf("result trainer.pass%d %.3f per_minute\n", pass + 1, speed);
    speeds += (speeds.empty() ? "" : " ") + std::to_string(static_cast<int>(std::lround(speed)));
  }
  std::printf("result trainer.passes %d passes %s\n", kPasses, speeds.c_str());
}

// Rounds of a count-in and its first note through the device, each a bar of four ticks and a note
// with the silence of a beat after it; the worst error of the ticks from their beat grid and of the
// first note from one beat after the last tick.
int countIn(int speed, int rounds) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("fretwise-practice-timing-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    fw::SdlHost host;
    if (!host.hasSound()) {
      std::fprintf(stderr, "no sound device: nothing to measure\n");
      return 1;
    }
    fw::Program program(host);
    program.settings.countInBeats = 4;
    host.sleepUntil(host.monotonicSeconds() + 0.1);
    for (int round = 0; round < rounds; ++round) {
      fw::playCountIn(program, speed);
      fw::sound(program, fw::tempoCommand(speed));
      program.noteLength = 4;
      fw::playNote(program, "o2 a");
      // A beat's silence and more, so the next round's ticks start after a gap of their own.
      fw::playNote(program, "p");
      fw::waitForSoundClock(program, fw::soundClockSeconds(program) + 0.3);
    }
    const std::int64_t end = host.framesPlayed() + 2 * fw::SdlHost::kAudioBufferFrames + 4800;
    while (host.framesPlayed() < end) host.sleepUntil(host.monotonicSeconds() + 0.01);
  }
  const std::vector<std::int16_t> samples = fw::disk_audio::readSamples(file);
  std::filesystem::remove(file);
  const std::vector<std::int64_t> found = fw::disk_audio::onsets(samples);

  const double beat = 60.0 * fw::kSampleRateHz / speed;
  double worstTick = 0;
  double worstNote = 0;
  double lead = 0;
  const std::size_t expected = static_cast<std::size_t>(rounds) * 5;
  for (std::size_t r = 0; r + 5 <= found.size() && r < expected; r += 5) {
    for (int k = 1; k < 4; ++k)
      worstTick = std::max(worstTick, std::fabs(static_cast<double>(found[r + k] - found[r]) - k * beat));
    const double afterLast = static_cast<double>(found[r + 4] - found[r + 3]);
    worstNote = std::max(worstNote, std::fabs(static_cast<double>(found[r + 4] - found[r]) - 4 * beat));
    lead = afterLast;
  }
  std::printf("result count_in.onsets %zu of_%zu at speed %d\n", found.size(), expected, speed);
  std::printf("result count_in.beat %.3f samples\n", beat);
  std::printf("result count_in.worst_tick_error %.3f samples\n", worstTick);
  std::printf("result count_in.worst_first_note_error %.3f samples\n", worstNote);
  std::printf("result count_in.last_tick_to_note %.0f samples\n", lead);
  return found.size() == expected ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fretwise_practice_timing SPEED\n");
    return 2;
  }
  const int speed = std::atoi(argv[1]);
  trainedScale();
  try {
    return countIn(speed, 10);
  } catch (const fw::NoDisplay& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  } catch (const fw::ProgramEnd&) {
    return 1;
  }
}
