// Plays notes on the window program's host for as long as a practice session, so that their onsets
// and pitches can be measured in what the sound device was given (SDL's disk audio driver writes it
// to a file; see note_timing.sh). Quarter notes at the given tempo, notes 1 to 37 over and over,
// each with a gap of silence before the next (normal articulation), so that every onset can be
// found in the file. The note's name is printed before it sounds, so that every note has a picture
// held for it, as in play.
//
// usage: fretwise_note_timing TEMPO COUNT

#include <cstdio>
#include <cstdlib>
#include <string>

#include "music/note_table.h"
#include "platform/program_end.h"
#include "sdl_host.h"
#include "shell/program.h"
#include "shell/waits.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fretwise_note_timing TEMPO COUNT\n");
    return 2;
  }
  const int tempo = std::atoi(argv[1]);
  const int count = std::atoi(argv[2]);
  try {
    fw::SdlHost host;
    if (!host.hasSound()) {
      std::fprintf(stderr, "no sound device: nothing to measure\n");
      return 1;
    }
    fw::Program program(host);
    // Start with the device under way, so the timeline is anchored in the middle of its stream.
    host.sleepUntil(host.monotonicSeconds() + 0.1);
    const double steadyStart = host.monotonicSeconds();
    const std::int64_t framesStart = host.framesPlayed();
    fw::sound(program, "t" + std::to_string(tempo) + " mn");
    for (int i = 0; i < count; ++i) {
      // The standard guitar's notes, E2 to E5, as the analysis expects them.
      constexpr int kFirst = 1;
      constexpr int kNotes = 37;
      const fw::NoteEntry& note = fw::noteEntry(kFirst + i % kNotes);
      program.screen.locate(1 + i % 30, 1);
      program.screen.print(std::string(note.name) + "  ");
      fw::sound(program, std::string(note.noteText) + "4");
    }
    // Let the device take the last note's rest before the host closes it.
    const std::int64_t end = host.framesPlayed() + 2 * fw::SdlHost::kAudioBufferFrames + 4800;
    while (host.framesPlayed() < end) host.sleepUntil(host.monotonicSeconds() + 0.01);
    const double steady = host.monotonicSeconds() - steadyStart;
    const double sound = static_cast<double>(host.framesPlayed() - framesStart) / fw::kSampleRateHz;
    std::printf(
        "played %d notes at tempo %d: %.3f s on the steady clock, %.3f s taken by the device (%+.0f ppm)\n",
        count, tempo, steady, sound, (sound / steady - 1) * 1e6);
    return 0;
  } catch (const fw::NoDisplay& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  } catch (const fw::ProgramEnd&) {
    return 1;
  }
}
