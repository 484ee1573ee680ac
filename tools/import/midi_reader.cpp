#include "midi_reader.h"

// glib first: the MIDI library's header includes it inside extern "C", where its C++ parts fail.
#include <glib.h>
#include <smf.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "import_failure.h"
#include "midi_layout.h"
#include "midi_notes.h"

namespace fw::import {

namespace {

// What the library says while it reads: it reports damage through glib's log and may still hand
// back a file, with the damaged track cut short. Either way the file is not to be trusted.
class LibraryMessages {
 public:
  LibraryMessages() {
    handler_ =
        g_log_set_handler("libsmf", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_RECURSION),
                          &LibraryMessages::note, this);
  }
  ~LibraryMessages() { g_log_remove_handler("libsmf", handler_); }
  LibraryMessages(const LibraryMessages&) = delete;
  LibraryMessages& operator=(const LibraryMessages&) = delete;

  // Debug chatter is no damage.
  bool any() const { return !messages_.empty(); }
  std::string joined() const {
    std::string text;
    for (const std::string& message : messages_) text += (text.empty() ? "" : "; ") + message;
    return text;
  }

 private:
  static void note(const gchar*, GLogLevelFlags level, const gchar* message, gpointer self) {
    if ((level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO)) != 0) return;
    std::string text = message;
    for (const char* prefix : {"SMF error: ", "SMF warning: "})
      if (text.starts_with(prefix)) text.erase(0, std::char_traits<char>::length(prefix));
    static_cast<LibraryMessages*>(self)->messages_.push_back(std::move(text));
  }

  guint handler_ = 0;
  std::vector<std::string> messages_;
};

// The library's own smf_delete takes every event and track out of its array one at a time, each
// time searching the array from its start and measuring the length of the whole file: time that
// grows with the square of the tracks, and of the events of a track. Here the arrays are emptied
// from their ends in one pass first, so that what smf_delete is left with is the file itself.
struct SmfDeleter {
  void operator()(smf_t* smf) const {
    for (guint t = smf->tracks_array->len; t > 0; --t) {
      auto* track = static_cast<smf_track_t*>(g_ptr_array_index(smf->tracks_array, t - 1));
      for (guint e = track->events_array->len; e > 0; --e) {
        auto* event = static_cast<smf_event_t*>(g_ptr_array_index(track->events_array, e - 1));
        event->track = nullptr;  // its track is emptied below, not searched for it
        smf_event_delete(event);
      }
      g_ptr_array_set_size(track->events_array, 0);
      track->number_of_events = 0;
      track->smf = nullptr;  // the same for the file's array of tracks
      smf_track_delete(track);
    }
    g_ptr_array_set_size(smf->tracks_array, 0);
    smf->number_of_tracks = 0;
    smf_delete(smf);
  }
};

Melody readTrack(smf_track_t* track, std::int64_t ticksPerQuarter) {
  TrackNotes notes(ticksPerQuarter);
  std::int64_t lastTime = 0;
  while (smf_event_t* event = smf_track_get_next_event(track)) {
    lastTime = event->time_pulses;
    if (smf_event_is_metadata(event)) {
      // 0xFF 0x03: the track's name.
      if (event->midi_buffer_length > 1 && event->midi_buffer[1] == 0x03) {
        if (char* text = smf_event_extract_text(event)) {
          notes.name(text);
          std::free(text);
        }
      }
      continue;
    }
    if (event->midi_buffer_length < 3) continue;
    notes.channelEvent(event->time_pulses, event->midi_buffer[0], event->midi_buffer[1],
                       event->midi_buffer[2]);
  }
  return notes.finish(lastTime);
}

}  // namespace

Score readMidi(std::string_view bytes) {
  const MidiForLibrary forLibrary = midiForLibrary(bytes);
  if (!forLibrary.refusal.empty()) throw ImportFailure{exitStatus::unreadableInput, forLibrary.refusal};
  std::unique_ptr<smf_t, SmfDeleter> smf;
  LibraryMessages messages;
  smf.reset(smf_load_from_memory(forLibrary.bytes.data(), static_cast<int>(forLibrary.bytes.size())));
  if (!smf || messages.any()) {
    throw ImportFailure{
        exitStatus::unreadableInput,
        "a damaged MIDI file: " + (messages.any() ? messages.joined() : "the library cannot read it")};
  }

  Score score;
  std::int64_t end = 0;
  // The library leaves every track's read position where its reading left it; from the start.
  smf_rewind(smf.get());
  for (int number = 1; number <= smf->number_of_tracks; ++number) {
    smf_track_t* track = smf_get_track_by_number(smf.get(), number);
    if (track == nullptr) continue;
    score.melodies.push_back(readTrack(track, smf->ppqn));
    for (const Tone& tone : score.melodies.back().tones) end = std::max(end, tone.end);
  }
  // One set of bar lines for all the tracks, given to the one imported: a copy for each of
  // thousands of tracks would fill the memory.
  score.sharedBarLines = barLines(forLibrary, smf->ppqn, end);
  // The first track of a multi-track file usually only names the piece and sets its tempo.
  if (score.melodies.size() > 1 && score.melodies.front().tones.empty())
    score.title = score.melodies.front().name;
  return score;
}

}  // namespace fw::import
