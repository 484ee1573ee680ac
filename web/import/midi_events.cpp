// The page's MIDI reader: fretwise-import's readMidi without the MIDI library, which is not built
// for the web. The file is checked by midiForLibrary first, as on the desktop, so what is walked
// here is a file whose every chunk, event and length has been checked; the walk still stays in
// bounds by itself. It reads what the desktop reader takes from the library: each track's notes,
// its first name, and the time signatures for the bar lines.

#include <algorithm>
#include <cstdint>

#include "import_failure.h"
#include "midi_layout.h"
#include "midi_notes.h"
#include "midi_reader.h"

namespace fw::import {

namespace {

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

// One track's events, handed on as the desktop reader hands on the library's.
Melody readTrack(Reader& in, std::size_t end, std::int64_t ticksPerQuarter) {
  TrackNotes notes(ticksPerQuarter);
  std::int64_t time = 0;
  int status = 0;
  while (in.at() < end) {
    time += in.number();
    if (in.peek() & 0x80) status = in.byte();
    if (status == kMetaEvent) {
      const int type = in.byte();
      const std::string_view data = in.take(in.number());
      // The name stops at a zero byte, as the library's text does.
      if (type == kTrackName) notes.name(data.substr(0, data.find('\0')));
      status = 0;  // meta events end running status
      if (type == kEndOfTrack) break;
      continue;
    }
    const int kind = status & 0xF0;
    const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    const int key = in.byte();
    const int velocity = dataBytes == 2 ? in.byte() : 0;
    notes.channelEvent(time, status, key, velocity);
  }
  return notes.finish(time);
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
