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

struct SmfDeleter {
  void operator()(smf_t* smf) const { smf_delete(smf); }
};

Melody readTrack(smf_track_t* track, std::int64_t ticksPerQuarter) {
  Melody melody;
  melody.ticksPerQuarter = ticksPerQuarter;
  std::map<std::pair<int, int>, std::int64_t> sounding;  // (channel, key) -> start
  std::int64_t lastTime = 0;
  while (smf_event_t* event = smf_track_get_next_event(track)) {
    lastTime = event->time_pulses;
    if (smf_event_is_metadata(event)) {
      // 0xFF 0x03: the track's name.
      if (melody.name.empty() && event->midi_buffer_length > 1 && event->midi_buffer[1] == 0x03) {
        if (char* text = smf_event_extract_text(event)) {
          melody.name = text;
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
    if ((status != 0x80 && status != 0x90) || channel == kPercussionChannel) continue;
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
  return melody;
}

// Bar lines from tick 0 to past `end`, by the time signatures of the tempo map; a change of
// signature starts a new bar.
std::vector<std::int64_t> barLines(smf_t* smf, std::int64_t end) {
  struct Signature {
    std::int64_t at;
    std::int64_t barTicks;
  };
  std::vector<Signature> signatures;
  for (int i = 0;; ++i) {
    const smf_tempo_t* tempo = smf_get_tempo_by_number(smf, i);
    if (tempo == nullptr) break;
    if (tempo->numerator <= 0 || tempo->denominator <= 0) continue;
    const std::int64_t barTicks = std::int64_t{smf->ppqn} * 4 * tempo->numerator / tempo->denominator;
    if (barTicks <= 0) continue;
    if (signatures.empty() || signatures.back().barTicks != barTicks)
      signatures.push_back({tempo->time_pulses, barTicks});
  }
  if (signatures.empty() || signatures.front().at > 0)
    signatures.insert(signatures.begin(), {0, std::int64_t{smf->ppqn} * 4});

  std::vector<std::int64_t> bars;
  std::size_t current = 0;
  for (std::int64_t bar = 0; bar <= end;) {
    if (bars.size() == kMostBars)
      throw ImportFailure{exitStatus::unreadableInput,
                          "its time signatures make more than " + std::to_string(kMostBars) + " bars"};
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
  for (int number = 1; number <= smf->number_of_tracks; ++number) {
    smf_track_t* track = smf_get_track_by_number(smf.get(), number);
    if (track == nullptr) continue;
    score.melodies.push_back(readTrack(track, smf->ppqn));
    for (const Tone& tone : score.melodies.back().tones) end = std::max(end, tone.end);
  }
  const std::vector<std::int64_t> bars = barLines(smf.get(), end);
  for (Melody& melody : score.melodies) melody.barLines = bars;
  // The first track of a multi-track file usually only names the piece and sets its tempo.
  if (score.melodies.size() > 1 && score.melodies.front().tones.empty())
    score.title = score.melodies.front().name;
  return score;
}

}  // namespace fw::import
