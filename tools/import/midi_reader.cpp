#include "midi_reader.h"

// glib first: the MIDI library's header includes it inside extern "C", where its C++ parts fail.
#include <glib.h>
#include <smf.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "import_failure.h"
#include "midi_layout.h"

namespace fw::import {

namespace {

constexpr int kPercussionChannel = 9;  // channel 10 as musicians count
// More bars than any piece has (hours of music): a file whose time signature makes bars of a tick
// or two would otherwise fill the memory with bar lines, and every conversion would go through them.
constexpr std::size_t kMostBars = 10000;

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

// Text of a file as UTF-8: older files often name their tracks in Latin-1, which is read as such
// when the bytes are no UTF-8.
std::string asUtf8(const char* text) {
  if (g_utf8_validate(text, -1, nullptr)) return text;
  std::string utf8;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      utf8 += static_cast<char>(byte);
    } else {
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

Melody readTrack(smf_track_t* track, std::int64_t ticksPerQuarter) {
  Melody melody;
  melody.ticksPerQuarter = ticksPerQuarter;
  std::map<std::pair<int, int>, std::int64_t> sounding;  // (channel, key) -> start
  std::int64_t lastTime = 0;
  int drumNotes = 0;
  while (smf_event_t* event = smf_track_get_next_event(track)) {
    lastTime = event->time_pulses;
    if (smf_event_is_metadata(event)) {
      // 0xFF 0x03: the track's name.
      if (melody.name.empty() && event->midi_buffer_length > 1 && event->midi_buffer[1] == 0x03) {
        if (char* text = smf_event_extract_text(event)) {
          melody.name = asUtf8(text);
          std::free(text);
        }
      }
      continue;
    }
    if (event->midi_buffer_length < 3) continue;
    const int status = event->midi_buffer[0] & 0xF0;
    const int channel = event->midi_buffer[0] & 0x0F;
    const int key = event->midi_buffer[1];
    const int velocity = event->midi_buffer[2];
    if (status != 0x80 && status != 0x90) continue;
    if (channel == kPercussionChannel) {
      if (status == 0x90 && velocity > 0) ++drumNotes;
      continue;
    }
    const auto playing = sounding.find({channel, key});
    // A note-on with velocity 0 is a note-off; a second note-on of a sounding key ends the first.
    if (playing != sounding.end()) {
      if (event->time_pulses > playing->second)
        melody.tones.push_back({playing->second, event->time_pulses, key});
      sounding.erase(playing);
    }
    if (status == 0x90 && velocity > 0) sounding[{channel, key}] = event->time_pulses;
  }
  // A note the track never ends lasts to the track's end.
  for (const auto& [channelKey, start] : sounding)
    if (lastTime > start) melody.tones.push_back({start, lastTime, channelKey.second});
  std::sort(melody.tones.begin(), melody.tones.end(), [](const Tone& a, const Tone& b) {
    return a.start != b.start ? a.start < b.start : a.key < b.key;
  });
  if (melody.tones.empty()) melody.drumNotes = drumNotes;
  return melody;
}

// Bar lines from tick 0 to past `end`, by the file's time signatures; a change of signature starts
// a new bar.
std::vector<std::int64_t> barLines(const MidiForLibrary& file, std::int64_t ticksPerQuarter,
                                   std::int64_t end) {
  struct Signature {
    std::int64_t at;
    std::int64_t barTicks;
  };
  std::vector<TimeSignature> given = file.signatures;
  // By time; of two at the same time, the later in the file holds.
  std::stable_sort(given.begin(), given.end(),
                   [](const TimeSignature& a, const TimeSignature& b) { return a.at < b.at; });
  std::vector<Signature> signatures;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (i + 1 < given.size() && given[i + 1].at == given[i].at) continue;
    if (given[i].beats <= 0) continue;
    const std::int64_t barTicks = ticksPerQuarter * 4 * given[i].beats >> given[i].noteValuePower;
    if (barTicks <= 0) continue;
    if (signatures.empty() || signatures.back().barTicks != barTicks)
      signatures.push_back({given[i].at, barTicks});
  }
  if (signatures.empty() || signatures.front().at > 0)
    signatures.insert(signatures.begin(), {0, ticksPerQuarter * 4});

  std::vector<std::int64_t> bars;
  std::size_t current = 0;
  for (std::int64_t bar = 0; bar <= end;) {
    if (bars.size() == kMostBars) {
      // Either the music is that long, or a time signature makes bars shorter than any note.
      std::int64_t shortest = signatures.front().barTicks;
      for (const Signature& signature : signatures) shortest = std::min(shortest, signature.barTicks);
      if (shortest * 2 >= ticksPerQuarter) {
        // Most often one wait between two events, damaged or written so, makes most of it.
        const std::string wait = file.longestWait * 2 > end
                                     ? " (a single wait of " + std::to_string(file.longestWait) +
                                           " ticks between two events, in " + file.longestWaitAt + ")"
                                     : "";
        throw ImportFailure{exitStatus::unreadableInput, "its notes last to tick " + std::to_string(end) +
                                                             ", more than " + std::to_string(kMostBars) +
                                                             " bars: longer than any melody" + wait};
      }
      throw ImportFailure{exitStatus::unreadableInput,
                          "a time signature makes bars of " + std::to_string(shortest) +
                              (shortest == 1 ? " tick" : " ticks") + " (a quarter is " +
                              std::to_string(ticksPerQuarter) + "), so that its notes span more than " +
                              std::to_string(kMostBars) + " bars"};
    }
    bars.push_back(bar);
    std::int64_t next = bar + signatures[current].barTicks;
    if (current + 1 < signatures.size() && signatures[current + 1].at <= next) {
      next = std::max(bar + 1, signatures[current + 1].at);
      ++current;
    }
    bar = next;
  }
  return bars;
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
