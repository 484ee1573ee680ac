// The page's MIDI reader: fretwise-import's readMidi without the MIDI library, which is not built
// for the web. The file is checked by midiForLibrary first, as on the desktop, so what is walked
// here is a file whose every chunk, event and length has been checked; the walk still stays in
// bounds by itself. It reads what the desktop reader takes from the library: each track's notes,
// its first name, and the time signatures for the bar lines.

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "import_failure.h"
#include "midi_layout.h"
#include "midi_reader.h"

namespace fw::import {

namespace {

constexpr int kPercussionChannel = 9;     // channel 10 as musicians count
constexpr std::size_t kMostBars = 10000;  // as the desktop reader
constexpr int kMetaEvent = 0xFF;
constexpr int kTrackName = 0x03;
constexpr int kEndOfTrack = 0x2F;

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool has(std::size_t n) const { return at_ + n <= bytes_.size(); }
  int byte() { return has(1) ? static_cast<unsigned char>(bytes_[at_++]) : -1; }
  int peek() const { return has(1) ? static_cast<unsigned char>(bytes_[at_]) : -1; }
  std::uint32_t big(int n) {
    std::uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = value << 8 | static_cast<std::uint32_t>(std::max(0, byte()));
    return value;
  }
  std::uint32_t number() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int b = byte();
      if (b < 0) break;
      value = value << 7 | static_cast<std::uint32_t>(b & 0x7F);
      if ((b & 0x80) == 0) break;
    }
    return value;
  }
  std::string_view take(std::size_t n) {
    n = std::min(n, bytes_.size() - at_);
    const std::string_view part = bytes_.substr(at_, n);
    at_ += n;
    return part;
  }
  std::size_t at() const { return at_; }
  void moveTo(std::size_t at) { at_ = std::min(at, bytes_.size()); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// One track's notes, as the desktop reader makes them from the library's events.
// Text of a file as UTF-8: older files often name their tracks in Latin-1, which is read as such
// when the bytes are no valid UTF-8.
std::string asUtf8(std::string_view text) {
  std::size_t i = 0;
  bool valid = true;
  while (valid && i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int more = byte < 0x80         ? 0
                     : (byte >> 5) == 6  ? 1
                     : (byte >> 4) == 14 ? 2
                     : (byte >> 3) == 30 ? 3
                                         : -1;
    valid = more >= 0 && i + static_cast<std::size_t>(more) < text.size();
    for (int k = 1; valid && k <= more; ++k) valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 2;
    i += static_cast<std::size_t>(more) + 1;
  }
  if (valid) return std::string(text);
  std::string utf8;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

Melody readTrack(Reader& in, std::size_t end, std::int64_t ticksPerQuarter) {
  Melody melody;
  int drumNotes = 0;
  melody.ticksPerQuarter = ticksPerQuarter;
  std::map<std::pair<int, int>, std::int64_t> sounding;  // (channel, key) -> start
  std::int64_t time = 0;
  int status = 0;
  while (in.at() < end) {
    time += in.number();
    if (in.peek() & 0x80) status = in.byte();
    if (status == kMetaEvent) {
      const int type = in.byte();
      const std::string_view data = in.take(in.number());
      // The name stops at a zero byte, as the library's text does.
      if (type == kTrackName && melody.name.empty()) melody.name = asUtf8(data.substr(0, data.find('\0')));
      status = 0;  // meta events end running status
      if (type == kEndOfTrack) break;
      continue;
    }
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    const int key = in.byte();
    const int velocity = dataBytes == 2 ? in.byte() : 0;
    if (kind != 0x80 && kind != 0x90) continue;
    if (channel == kPercussionChannel) {
      if (kind == 0x90 && velocity > 0) ++drumNotes;
      continue;
    }
    const auto playing = sounding.find({channel, key});
    // A note-on with velocity 0 is a note-off; a second note-on of a sounding key ends the first.
    if (playing != sounding.end()) {
      if (time > playing->second) melody.tones.push_back({playing->second, time, key});
      sounding.erase(playing);
    }
    if (kind == 0x90 && velocity > 0) sounding[{channel, key}] = time;
  }
  // A note the track never ends lasts to the track's end.
  for (const auto& [channelKey, start] : sounding)
    if (time > start) melody.tones.push_back({start, time, channelKey.second});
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
  const MidiForLibrary checked = midiForLibrary(bytes);
  if (!checked.refusal.empty()) throw ImportFailure{exitStatus::unreadableInput, checked.refusal};
  Reader in(checked.bytes);
  in.take(4);  // "MThd"
  const std::uint32_t headerLength = in.big(4);
  const std::size_t afterHeader = in.at() + headerLength;
  in.big(2);  // the format
  const std::uint32_t tracks = in.big(2);
  const std::int64_t ticksPerQuarter = in.big(2);
  in.moveTo(afterHeader);

  Score score;
  std::int64_t end = 0;
  while (score.melodies.size() < tracks && in.has(8)) {
    const std::string_view id = in.take(4);
    const std::uint32_t length = in.big(4);
    const std::size_t chunkEnd = in.at() + length;
    if (id == "MTrk") {
      score.melodies.push_back(readTrack(in, chunkEnd, ticksPerQuarter));
      for (const Tone& tone : score.melodies.back().tones) end = std::max(end, tone.end);
    }
    in.moveTo(chunkEnd);
  }
  // One set of bar lines for all the tracks, given to the one imported.
  score.sharedBarLines = barLines(checked, ticksPerQuarter, end);
  // The first track of a multi-track file usually only names the piece and sets its tempo.
  if (score.melodies.size() > 1 && score.melodies.front().tones.empty())
    score.title = score.melodies.front().name;
  return score;
}

}  // namespace fw::import
