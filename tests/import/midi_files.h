#pragma once

// MIDI files written by the MIDI library itself, for the import tests and the fuzz seeds.

#include <glib.h>  // before the MIDI library's header, which includes it inside extern "C"
#include <smf.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fw::import {

struct MidiNote {
  int channel;
  int key;
  int start;  // ticks, 96 a quarter
  int end;
};

// A MIDI file: a first track with only the piece's name and its time signature, then the given
// tracks of notes. False when the library cannot make or save it.
inline bool writeMidiFile(const std::filesystem::path& path, int beatsInABar,
                          const std::vector<std::pair<std::string, std::vector<MidiNote>>>& tracks) {
  smf_t* smf = smf_new();
  if (smf == nullptr) return false;
  if (smf_set_ppqn(smf, 96) != 0) {
    smf_delete(smf);
    return false;
  }
  smf_track_t* conductor = smf_track_new();
  smf_add_track(smf, conductor);
  smf_track_add_event_pulses(conductor, smf_event_new_textual(0x03, "Played Tune"), 0);
  unsigned char signature[] = {0xFF, 0x58, 4, static_cast<unsigned char>(beatsInABar), 2, 24, 8};
  smf_track_add_event_pulses(conductor, smf_event_new_from_pointer(signature, sizeof signature), 0);
  for (const auto& [name, notes] : tracks) {
    smf_track_t* track = smf_track_new();
    smf_add_track(smf, track);
    smf_track_add_event_pulses(track, smf_event_new_textual(0x03, name.c_str()), 0);
    for (const MidiNote& note : notes) {
      smf_track_add_event_pulses(track, smf_event_new_from_bytes(0x90 | note.channel, note.key, 90),
                                 note.start);
      // Half the notes end with a note-on of velocity 0, as many files do.
      const int off = note.key % 2 == 0 ? 0x80 : 0x90;
      smf_track_add_event_pulses(track, smf_event_new_from_bytes(off | note.channel, note.key, 0), note.end);
    }
  }
  const bool saved = smf_save(smf, path.c_str()) == 0;
  smf_delete(smf);
  return saved;
}

// A melody in 3/4 an octave above the neck, a drum track, a bass too wide for the neck and a
// track longer than a song.
inline bool writeTuneMid(const std::filesystem::path& path) {
  std::vector<MidiNote> melody = {
      {0, 76, 0, 96},     // E5 quarter
      {0, 79, 97, 190},   // a chord played a little late: G5 under
      {0, 84, 95, 192},   // C6, its top
      {0, 86, 288, 480},  // D6 half, after a quarter rest and the bar line
      {0, 83, 480, 576},  // B5 quarter
      {0, 76, 576, 864},  // E5 dotted half
  };
  std::vector<MidiNote> drums = {{9, 36, 0, 48}, {9, 38, 96, 144}};
  std::vector<MidiNote> bass = {{1, 36, 0, 192}, {1, 84, 192, 384}};
  std::vector<MidiNote> long_;
  for (int i = 0; i < 1000; ++i) long_.push_back({0, 60 + i % 5, i * 24, i * 24 + 24});
  return writeMidiFile(path, 3, {{"Melody", melody}, {"Drums", drums}, {"Bass", bass}, {"Long", long_}});
}

}  // namespace fw::import
