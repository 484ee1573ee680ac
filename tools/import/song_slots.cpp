#include "song_slots.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace fw::import {

namespace {

// No song lasts this long (about a hundred thousand whole notes; a song holds 995 slots of at most
// sixteen whole notes each); beyond it the times in sixteenths would not fit an int either.
constexpr std::int64_t kLongestMelodyQuarters = std::int64_t{1} << 20;
constexpr int kLongestSlot = static_cast<int>(Song::kLongestLength);

// The latest time in the melody: its last tone's end, bar line or repeat.
std::int64_t lastTickOf(const Melody& melody) {
  std::int64_t last = 0;
  for (const Tone& tone : melody.tones) last = std::max({last, tone.start, tone.end});
  for (std::int64_t bar : melody.barLines) last = std::max(last, bar);
  for (const RepeatSpan& span : melody.repeats) last = std::max({last, span.start, span.end});
  return last;
}

// A mark the song needs at a point of time, between two slots.
struct Marker {
  enum class Kind { repeatEnd, repeatStart, bar };  // the order of marks at one point
  int time = 0;
  Kind kind = Kind::bar;
  int span = -1;     // the repeated stretch, for its ends
  int startsAt = 0;  // of that stretch: the inner one of two that end together closes first
};

struct QuantisedSpan {
  int start = 0;
  int end = 0;
  int times = 2;
};

class SlotBuilder {
 public:
  explicit SlotBuilder(std::vector<Marker> markers) : markers_(std::move(markers)) {
    std::sort(markers_.begin(), markers_.end(), [](const Marker& a, const Marker& b) {
      // Of two stretches ending together, the one that started later is inside the other.
      return std::tuple(a.time, a.kind, -a.startsAt) < std::tuple(b.time, b.kind, -b.startsAt);
    });
  }

  // The marks due at or before `time` go in before the slot that starts there; a repeat whose end
  // fell inside the last note closes after it.
  void marksUpTo(int time, const std::vector<QuantisedSpan>& spans, std::vector<int>& targets) {
    for (; next_ < markers_.size() && markers_[next_].time <= time; ++next_) {
      const Marker& marker = markers_[next_];
      switch (marker.kind) {
        case Marker::Kind::repeatEnd: {
          const int target = targets[static_cast<std::size_t>(marker.span)];
          slots.push_back({songCode::repeat, static_cast<double>(target)});
          slots.push_back({0, static_cast<double>(spans[static_cast<std::size_t>(marker.span)].times - 1)});
          break;
        }
        case Marker::Kind::bar:
          // A bar line inside a note (one tied over it) has no place between slots; a separator
          // after the note would mark a bar where there is none.
          if (marker.time == time) slots.push_back({songCode::separator, 0});
          break;
        case Marker::Kind::repeatStart:
          // Play goes back to the slot that comes next: the separator of the bar line, if any, so
          // every pass starts at its bar line.
          targets[static_cast<std::size_t>(marker.span)] = static_cast<int>(slots.size()) + 1;
          break;
      }
    }
  }

  // The first mark after `time`, or `limit`.
  int nextMarkAfter(int time, int limit) const {
    for (std::size_t i = next_; i < markers_.size(); ++i)
      if (markers_[i].time > time) return std::min(markers_[i].time, limit);
    return limit;
  }

  std::vector<SongSlot> slots;

 private:
  std::vector<Marker> markers_;
  std::size_t next_ = 0;
};

}  // namespace

int toSixteenths(std::int64_t ticks, std::int64_t ticksPerQuarter) {
  // Sixteenths are quarters times 4; adding half a step before the division rounds to nearest.
  return static_cast<int>((ticks * 8 + ticksPerQuarter) / (ticksPerQuarter * 2));
}

std::vector<LineNote> singleLine(const Melody& melody) {
  struct Placed {
    LineNote note;
    int voice = 0;
  };
  std::vector<Placed> notes;
  for (const Tone& tone : melody.tones)
    notes.push_back({{toSixteenths(tone.start, melody.ticksPerQuarter),
                      toSixteenths(tone.end, melody.ticksPerQuarter), tone.key},
                     tone.voice});
  std::stable_sort(notes.begin(), notes.end(), [](const Placed& a, const Placed& b) {
    return a.note.start != b.note.start ? a.note.start < b.note.start : a.note.key > b.note.key;
  });
  std::vector<LineNote> line;
  // The note last kept, as long as it sounds: a note of another line that starts under it, lower,
  // is accompaniment (a bass struck while the tune holds a note), not the melody.
  std::optional<Placed> held;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const Placed& top = notes[i];
    // The others starting on the same sixteenth are a chord under it.
    while (i + 1 < notes.size() && notes[i + 1].note.start == top.note.start) ++i;
    if (held && held->voice != top.voice && held->note.key > top.note.key && held->note.end > top.note.start)
      continue;
    line.push_back(top.note);
    held = top;
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    LineNote& note = line[i];
    if (i + 1 < line.size()) note.end = std::min(note.end, line[i + 1].start);
    // A grace-like note shorter than the grid still sounds; the next note starts a sixteenth
    // later at the earliest, so there is room.
    if (note.end <= note.start) note.end = note.start + 1;
  }
  return line;
}

std::vector<int> fittingOctaveShifts(int lowestKey, int highestKey) {
  std::vector<int> shifts;
  for (int shift = -10; shift <= 10; ++shift) {
    const int low = lowestKey - kKeyOfNoteZero + 12 * shift;
    const int high = highestKey - kKeyOfNoteZero + 12 * shift;
    if (low >= kLowestNote && high <= kHighestNote) shifts.push_back(shift);
  }
  return shifts;
}

std::optional<int> smallestFittingTransposition(int lowestKey, int highestKey) {
  // The octave shift follows the transposition, so within an octave either way there is one.
  for (int size = 0; size <= 12; ++size)
    for (int transposition : {size, -size})
      if (!fittingOctaveShifts(lowestKey + transposition, highestKey + transposition).empty())
        return transposition;
  return std::nullopt;
}

Conversion convertToSong(const Melody& melody, const ConversionOptions& options) {
  Conversion result;
  if (melody.ticksPerQuarter < 1 || lastTickOf(melody) / melody.ticksPerQuarter > kLongestMelodyQuarters) {
    result.refusal = "it lasts longer than any song";
    return result;
  }
  std::vector<LineNote> line = singleLine(melody);
  for (LineNote& note : line) note.key += options.transposition;
  if (line.empty()) {
    result.refusal = "it holds no notes";
    return result;
  }

  int lowest = line.front().key;
  int highest = lowest;
  for (const LineNote& note : line) {
    lowest = std::min(lowest, note.key);
    highest = std::max(highest, note.key);
  }
  const std::vector<int> shifts = fittingOctaveShifts(lowest, highest);
  const std::string range = keyName(lowest) + " to " + keyName(highest);
  if (shifts.empty()) {
    const int span = highest - lowest;
    const std::optional<int> transposition = smallestFittingTransposition(lowest, highest);
    if (!transposition) {
      result.refusal = "its notes run from " + range + ", " + std::to_string(span) +
                       " semitones: wider than the neck's three octaves (E2 to E5, 36 semitones)";
    } else {
      // What the user types counts from the melody as written; an octave move follows it.
      const int total = options.transposition + *transposition;
      result.refusal = "its notes run from " + range + " (" + std::to_string(span) +
                       " semitones, within the neck's 36), but no move by whole octaves puts them all on "
                       "the neck (E2 to E5): --transpose " +
                       std::to_string(total) + " fits";
    }
    return result;
  }
  if (options.octaveShift) {
    if (std::find(shifts.begin(), shifts.end(), *options.octaveShift) == shifts.end()) {
      std::string fitting;
      for (int shift : shifts) fitting += (fitting.empty() ? "" : " or ") + std::to_string(shift);
      result.refusal = "its notes run from " + range + "; moved by " + std::to_string(*options.octaveShift) +
                       (std::abs(*options.octaveShift) == 1 ? " octave" : " octaves") +
                       " they leave the neck (E2 to E5): --octave " + fitting + " fits";
      return result;
    }
    result.octaveShift = *options.octaveShift;
  } else {
    // The real pitch when it fits, else the nearest octave that does.
    result.octaveShift = *std::min_element(shifts.begin(), shifts.end(),
                                           [](int a, int b) { return std::abs(a) < std::abs(b); });
  }
  result.firstKey = line.front().key;
  result.firstNote = line.front().key - kKeyOfNoteZero + 12 * result.octaveShift;

  // The song starts at the bar that holds the first note.
  std::vector<int> bars;
  for (std::int64_t bar : melody.barLines) bars.push_back(toSixteenths(bar, melody.ticksPerQuarter));
  int origin = 0;
  for (int bar : bars)
    if (bar <= line.front().start) origin = std::max(origin, bar);

  std::vector<QuantisedSpan> spans;
  int end = line.back().end;
  for (const RepeatSpan& span : melody.repeats) {
    QuantisedSpan q{std::max(origin, toSixteenths(span.start, melody.ticksPerQuarter)),
                    toSixteenths(span.end, melody.ticksPerQuarter), span.times};
    if (q.end <= q.start || q.times < 2) continue;
    spans.push_back(q);
    // A repeated stretch keeps its closing rest, or its passes would not line up.
    end = std::max(end, q.end);
  }

  std::vector<Marker> markers;
  if (options.barSeparators)
    for (int bar : bars)
      if (bar > origin && bar < end) markers.push_back({bar, Marker::Kind::bar});
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const int span = static_cast<int>(i);
    markers.push_back({spans[i].start, Marker::Kind::repeatStart, span, spans[i].start});
    markers.push_back({spans[i].end, Marker::Kind::repeatEnd, span, spans[i].start});
  }

  SlotBuilder builder(std::move(markers));
  std::vector<int> targets(spans.size(), 1);
  int time = origin;
  // Silence up to `until`, cut at every mark so that separators and repeats fall where they belong,
  // and wherever it would be longer than a slot sounds.
  auto restUntil = [&](int until) {
    while (time < until) {
      builder.marksUpTo(time, spans, targets);
      const int next = std::min(builder.nextMarkAfter(time, until), time + kLongestSlot);
      builder.slots.push_back({songCode::rest, static_cast<double>(next - time)});
      time = next;
    }
  };
  for (const LineNote& note : line) {
    restUntil(note.start);
    builder.marksUpTo(note.start, spans, targets);
    // A note held longer than a slot sounds is held that long; the rest of its time is silence.
    const int length = std::min(note.end - note.start, kLongestSlot);
    builder.slots.push_back(
        {note.key - kKeyOfNoteZero + 12 * result.octaveShift, static_cast<double>(length)});
    time = note.start + length;
  }
  restUntil(end);
  builder.marksUpTo(end, spans, targets);
  if (!builder.slots.empty() && builder.slots.back().code == songCode::separator) builder.slots.pop_back();
  builder.slots.push_back({songCode::end, 0});

  if (static_cast<int>(builder.slots.size()) > kMostSongSlots) {
    result.refusal = "it needs " + std::to_string(builder.slots.size()) + " slots and a song holds " +
                     std::to_string(kMostSongSlots) +
                     (options.barSeparators ? " (--no-bars saves some)" : "");
    return result;
  }
  result.slots = std::move(builder.slots);
  return result;
}

}  // namespace fw::import

namespace fw::import {

std::vector<std::string> outOfReachNotes(const std::vector<SongSlot>& slots) {
  const auto count = [](int notes) { return std::to_string(notes) + (notes == 1 ? " note " : " notes "); };
  // What a tuning does with the song, and the tunings that do the same.
  std::vector<std::pair<std::string, std::string>> reaches;
  for (const Tuning& tuning : kTunings) {
    // An own tuning is the user's to know.
    if (tuning.name == kOwnTuningName) continue;
    const Instrument instrument{tuning.name, tuning.stringCount, tuning.openNotes, false};
    int above = 0, below = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const int code = slots[i].code;
      if (code == songCode::repeat) {
        ++i;  // its pass counter is no note
        continue;
      }
      if (code < kLowestNote) continue;
      if (code > instrument.highestNote()) ++above;
      if (code < instrument.lowestNote()) ++below;
    }
    std::string does;
    if (above > 0) {
      const std::string top = keyName(instrument.highestNote() + kKeyOfNoteZero);
      does = count(above) + "above " + top + " play as " + top;
    }
    if (below > 0) {
      does += std::string(does.empty() ? "" : " and ") + count(below) + "below " +
              keyName(instrument.lowestNote() + kKeyOfNoteZero) + " are left out";
    }
    if (does.empty()) continue;
    const auto same =
        std::find_if(reaches.begin(), reaches.end(), [&](const auto& r) { return r.first == does; });
    if (same != reaches.end()) {
      same->second += ", " + std::string(tuning.name);
    } else {
      reaches.emplace_back(does, std::string(tuning.name));
    }
  }
  std::vector<std::string> lines;
  for (const auto& [does, tunings] : reaches) lines.push_back(does + " on a guitar tuned " + tunings);
  return lines;
}

}  // namespace fw::import
