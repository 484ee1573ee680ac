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
constexpr int kTimeSignature = 0x58;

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

struct Signature {
  std::int64_t at;
  std::int64_t barTicks;
};

// One track's notes, as the desktop reader makes them from the library's events.
Melody readTrack(Reader& in, std::size_t end, std::int64_t ticksPerQuarter,
                 std::vector<Signature>& signatures) {
  Melody melody;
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
      if (type == kTrackName && melody.name.empty()) melody.name = std::string(data);
      if (type == kTimeSignature && data.size() == 4) {
        const std::int64_t numerator = static_cast<unsigned char>(data[0]);
        const std::int64_t denominator = std::int64_t{1} << static_cast<unsigned char>(data[1]);
        const std::int64_t barTicks = ticksPerQuarter * 4 * numerator / denominator;
        if (numerator > 0 && barTicks > 0) signatures.push_back({time, barTicks});
      }
      status = 0;  // meta events end running status
      if (type == kEndOfTrack) break;
      continue;
    }
    const int kind = status & 0xF0;
    const int channel = status & 0x0F;
    const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    const int key = in.byte();
    const int velocity = dataBytes == 2 ? in.byte() : 0;
    if ((kind != 0x80 && kind != 0x90) || channel == kPercussionChannel) continue;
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
  return melody;
}

// Bar lines from tick 0 to past `end`; a change of signature starts a new bar.
std::vector<std::int64_t> barLines(std::vector<Signature> found, std::int64_t ticksPerQuarter,
                                   std::int64_t end) {
  std::stable_sort(found.begin(), found.end(),
                   [](const Signature& a, const Signature& b) { return a.at < b.at; });
  std::vector<Signature> signatures;
  for (const Signature& signature : found)
    if (signatures.empty() || signatures.back().barTicks != signature.barTicks)
      signatures.push_back(signature);
  if (signatures.empty() || signatures.front().at > 0)
    signatures.insert(signatures.begin(), {0, ticksPerQuarter * 4});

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
  std::vector<Signature> signatures;
  std::int64_t end = 0;
  while (score.melodies.size() < tracks && in.has(8)) {
    const std::string_view id = in.take(4);
    const std::uint32_t length = in.big(4);
    const std::size_t chunkEnd = in.at() + length;
    if (id == "MTrk") {
      score.melodies.push_back(readTrack(in, chunkEnd, ticksPerQuarter, signatures));
      for (const Tone& tone : score.melodies.back().tones) end = std::max(end, tone.end);
    }
    in.moveTo(chunkEnd);
  }
  const std::vector<std::int64_t> bars = barLines(signatures, ticksPerQuarter, end);
  for (Melody& melody : score.melodies) melody.barLines = bars;
  // The first track of a multi-track file usually only names the piece and sets its tempo.
  if (score.melodies.size() > 1 && score.melodies.front().tones.empty())
    score.title = score.melodies.front().name;
  return score;
}

}  // namespace fw::import
