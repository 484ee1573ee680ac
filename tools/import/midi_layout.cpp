#include "midi_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace fw::import {

namespace {

constexpr std::size_t kHeaderBytes = 14;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::int64_t kMostTicks = 0x7FFFFFFF;  // the library keeps times in an int
constexpr int kMetaEvent = 0xFF;
constexpr int kSysex = 0xF0;
constexpr int kEscape = 0xF7;
constexpr int kEndOfTrack = 0x2F;
constexpr int kTempo = 0x51;
constexpr int kTimeSignature = 0x58;
constexpr int kLongestMetaLength = 0x7F;
// A meta event the library keeps as it is (sequencer-specific data): what it is given for a tempo
// or a time signature.
constexpr int kMeaninglessMeta = 0x7F;
constexpr int kFinestNoteValuePower = 30;  // 2 to this still fits the library's int

class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
  std::size_t size() const { return bytes_.size(); }
  int at(std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }
  std::uint32_t big16(std::size_t i) const { return static_cast<std::uint32_t>(at(i) << 8 | at(i + 1)); }
  std::uint32_t big32(std::size_t i) const { return big16(i) << 16 | big16(i + 2); }
  std::string_view text(std::size_t i, std::size_t n) const { return bytes_.substr(i, n); }

 private:
  std::string_view bytes_;
};

// A variable-length number of at most four bytes from `at`, below `end`; `at` moves past it.
std::optional<std::uint32_t> lengthNumber(const Bytes& bytes, std::size_t& at, std::size_t end) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (at >= end) return std::nullopt;
    const int byte = bytes.at(at++);
    value = value << 7 | static_cast<std::uint32_t>(byte & 0x7F);
    if ((byte & 0x80) == 0) return value;
  }
  return std::nullopt;
}

// The events of the track from `at` to `end`, up to its end-of-track event, checked and appended to
// `copy` as the library is to read them.
std::string trackFault(const Bytes& bytes, std::size_t at, std::size_t end, const std::string& name,
                       MidiForLibrary& read) {
  std::string& copy = read.bytes;
  std::int64_t ticks = 0;
  int runningStatus = 0;  // 0: none to run on
  std::size_t eventStart = at;
  const auto fault = [&](const std::string& what) {
    return name + " " + what + " at byte " + std::to_string(eventStart);
  };
  for (;;) {
    eventStart = at;
    const std::optional<std::uint32_t> delta = lengthNumber(bytes, at, end);
    if (!delta) return fault("ends without its end-of-track event");
    const std::size_t deltaEnd = at;
    ticks += *delta;
    if (static_cast<std::int64_t>(*delta) > read.longestWait) {
      read.longestWait = *delta;
      read.longestWaitAt = name + " at byte " + std::to_string(eventStart);
    }
    if (ticks > kMostTicks) return fault("runs longer than the MIDI library counts");
    if (at >= end) return fault("ends without its end-of-track event");

    int status = bytes.at(at);
    if ((status & 0x80) != 0) {
      ++at;
      runningStatus = 0;
    } else if (runningStatus != 0) {
      status = runningStatus;
    } else {
      return fault("has data without a status byte");
    }

    if (status == kMetaEvent) {
      if (at >= end) return fault("ends inside a meta event");
      const int type = bytes.at(at++);
      const std::optional<std::uint32_t> length = lengthNumber(bytes, at, end);
      if (!length || *length > end - at) return fault("ends inside a meta event");
      if (type == kTempo && *length != 3) return fault("has a tempo event of other than three bytes");
      if (type == kTimeSignature) {
        if (*length != 4) return fault("has a time signature of other than four bytes");
        if (bytes.at(at + 1) > kFinestNoteValuePower) return fault("has a time signature of no note value");
        read.signatures.push_back({ticks, bytes.at(at), bytes.at(at + 1)});
      }
      // The library reads a meta event's length as one byte. So every meta event is given to it
      // with its length in one byte, as most files write it anyway: a length written in more bytes
      // than it needs would otherwise be misread, and a text longer than 127 bytes (a copyright
      // notice, a comment), which holds nothing of the melody, is given cut to its first 127.
      const std::size_t kept = std::min<std::size_t>(*length, kLongestMetaLength);
      copy.append(bytes.text(eventStart, deltaEnd - eventStart));
      copy += static_cast<char>(kMetaEvent);
      copy += static_cast<char>(type == kTempo || type == kTimeSignature ? kMeaninglessMeta : type);
      copy += static_cast<char>(kept);
      copy.append(bytes.text(at, kept));
      at += *length;
      if (type == kEndOfTrack) {
        // Whatever the chunk holds after its end goes to the library as it is.
        copy.append(bytes.text(at, end - at));
        return "";
      }
      continue;
    } else if (status == kSysex) {
      const std::optional<std::uint32_t> length = lengthNumber(bytes, at, end);
      // The library wants another event after it, as the end-of-track event always is.
      if (!length || at + *length >= end) return fault("ends inside a system-exclusive message");
      at += *length;
    } else if (status == kEscape) {
      return fault("has an escaped event (F7), which the MIDI library cannot read");
    } else if ((status & 0xF0) == 0xF0) {
      return fault("has a system message, which has no place in a MIDI file");
    } else {
      const int kind = status & 0xF0;
      const std::size_t data = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
      if (at + data > end) return fault("ends inside an event");
      at += data;
      runningStatus = status;
    }
    copy.append(bytes.text(eventStart, at - eventStart));
  }
}

void putBig32(std::string& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
}

std::string walkMidi(const Bytes& bytes, MidiForLibrary& read) {
  std::string& copy = read.bytes;
  const auto damaged = [](const std::string& what) { return "a damaged MIDI file: " + what; };
  if (bytes.size() < kHeaderBytes || bytes.text(0, 4) != "MThd" || bytes.big32(4) != 6)
    return damaged("it does not start with the six-byte header (MThd) of a MIDI file");
  const std::uint32_t format = bytes.big16(8);
  if (format == 2) return "a MIDI file of format 2 (a set of patterns, not one piece) is not read";
  if (format > 2) return damaged("its header gives no known format (" + std::to_string(format) + ")");
  const std::uint32_t tracks = bytes.big16(10);
  if (tracks == 0) return damaged("its header names no tracks");
  const std::uint32_t division = bytes.big16(12);
  if ((division & 0x8000) != 0) return "its times are in SMPTE frames, not in beats, and have no bars";
  if (division == 0) return damaged("its header gives no ticks per quarter note");

  copy.append(bytes.text(0, kHeaderBytes));
  std::size_t at = kHeaderBytes;
  for (std::uint32_t number = 1; number <= tracks; ++number) {
    const std::string track = "track " + std::to_string(number);
    // The library wants a byte beyond a chunk's header.
    if (at + kChunkHeaderBytes >= bytes.size())
      return damaged("its header names " + std::to_string(tracks) + " tracks, the file ends after " +
                     std::to_string(number - 1));
    const std::string_view name = bytes.text(at, 4);
    const std::string where = " at byte " + std::to_string(at);
    for (const char c : name)
      if (!std::isalpha(static_cast<unsigned char>(c))) return damaged(track + " has no chunk name" + where);
    if (name != "MTrk")
      return damaged(track + " is a chunk of another kind (" + std::string(name) + ")" + where);
    const std::uint64_t length = bytes.big32(at + 4);
    const std::size_t start = at + kChunkHeaderBytes;
    if (start + length > bytes.size())
      return damaged(track + " runs past the end of the file (is it cut short?): it starts at byte " +
                     std::to_string(at) + " and would end at byte " + std::to_string(start + length) +
                     ", the file ends at byte " + std::to_string(bytes.size()));
    const std::size_t end = start + static_cast<std::size_t>(length);
    const std::size_t copyStart = copy.size();
    copy.append(bytes.text(at, kChunkHeaderBytes));
    if (std::string fault = trackFault(bytes, start, end, track, read); !fault.empty()) return damaged(fault);
    putBig32(copy, copyStart + 4, static_cast<std::uint32_t>(copy.size() - copyStart - kChunkHeaderBytes));
    at = end;
  }
  return "";
}

}  // namespace

MidiForLibrary midiForLibrary(std::string_view text) {
  const Bytes bytes(text);
  MidiForLibrary result;
  result.refusal = walkMidi(bytes, result);
  if (!result.refusal.empty()) result = {result.refusal, {}, {}, 0, {}};
  return result;
}

}  // namespace fw::import
