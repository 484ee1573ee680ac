#include "midi_notes.h"

#include <algorithm>

#include "import_failure.h"

namespace fw::import {

namespace {

constexpr int kPercussionChannel = 9;  // channel 10 as musicians count
// More bars than any piece has (hours of music): a file whose time signature makes bars of a tick
// or two would otherwise fill the memory with bar lines, and every conversion would go through them.
constexpr std::size_t kMostBars = 10000;

}  // namespace

TrackNotes::TrackNotes(std::int64_t ticksPerQuarter) {
  melody_.ticksPerQuarter = ticksPerQuarter;
}

void TrackNotes::name(std::string_view text) {
  if (melody_.name.empty()) melody_.name = asUtf8(text);
}

void TrackNotes::channelEvent(std::int64_t time, int status, int key, int velocity) {
  const int kind = status & 0xF0;
  const int channel = status & 0x0F;
  if (kind != 0x80 && kind != 0x90) return;
  if (channel == kPercussionChannel) {
    if (kind == 0x90 && velocity > 0) ++drumNotes_;
    return;
  }
  const auto playing = sounding_.find({channel, key});
  // A note-on with velocity 0 is a note-off; a second note-on of a sounding key ends the first.
  if (playing != sounding_.end()) {
    if (time > playing->second) melody_.tones.push_back({playing->second, time, key, channel});
    sounding_.erase(playing);
  }
  if (kind == 0x90 && velocity > 0) sounding_[{channel, key}] = time;
}

Melody TrackNotes::finish(std::int64_t lastTime) {
  for (const auto& [channelKey, start] : sounding_)
    if (lastTime > start) melody_.tones.push_back({start, lastTime, channelKey.second, channelKey.first});
  sounding_.clear();
  std::sort(melody_.tones.begin(), melody_.tones.end(), [](const Tone& a, const Tone& b) {
    return a.start != b.start ? a.start < b.start : a.key < b.key;
  });
  if (melody_.tones.empty()) melody_.drumNotes = drumNotes_;
  return melody_;
}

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

}  // namespace fw::import
