/*
 * Turns the text of a partwise MusicXML score into a Score, one melody for each part. The text is
 * parsed into a tree, and a PartReader first settles one tick resolution for its part, then reads
 * the measures in written order, since divisions, transposition and time signature carry over from
 * one to the next. Only then are the bars laid end to end in the order playingOrder gives, with
 * tied notes joined into single tones. Input that cannot be read ends in an ImportFailure, so no
 * partial score is returned.
 */
#include "musicxml_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numeric>
#include <optional>
#include <pugixml.hpp>

#include "import_failure.h"
#include "platform/pitch.h"
#include "playing_order.h"

namespace fw::import {

namespace {

// One note of a measure, in ticks from the measure's start.
struct MeasureNote {
  std::int64_t start = 0;
  // May be 0; such a note makes no tone of its own when the bars are laid out.
  std::int64_t length = 0;
  int key = 0;
  int voice = 0;
  // Both flags are set on a note in the middle of a chain of ties: it lengthens the tone before it
  // and leaves it open for the next.
  bool tieStart = false;
  bool tieStop = false;
};

struct Measure {
  std::vector<MeasureNote> notes;
  // Counts rests and skipped notes too, so it may reach past the end of the last note kept.
  std::int64_t length = 0;
  BarSigns signs;
};

// Where a node is, for a message: "line 12".
class Lines {
 public:
  // Keeps only a view, so the text must outlive this object.
  explicit Lines(std::string_view text) : text_(text) {}
  std::string at(std::ptrdiff_t offset) const {
    // pugixml gives a negative offset for a node whose place it does not know.
    if (offset < 0) return "somewhere";
    const auto end =
        text_.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text_.size()));
    const auto line = std::count(text_.begin(), end, '\n') + 1;
    return "line " + std::to_string(line);
  }
  std::string at(const pugi::xml_node& node) const { return at(node.offset_debug()); }

 private:
  std::string_view text_;
};

// Times a score may reach, in ticks: far beyond any piece, and far enough inside 64 bits that
// adding two of them never overflows.
constexpr std::int64_t kLongestTicks = std::int64_t{1} << 50;
// The octaves MusicXML numbers, and how far an alteration or a transposition may move a pitch.
constexpr double kLowestOctave = 0;
constexpr double kHighestOctave = 9;
constexpr double kWidestAlteration = 12;
constexpr double kWidestTransposition = 120;
// A time signature's numbers beyond which it is no metre (ignored, as a missing one is).
constexpr double kMostBeats = 1000;
constexpr double kFinestBeatType = 1024;

// Never returns, so callers may use a value right after the check that calls this.
[[noreturn]] void fail(const std::string& message) {
  throw ImportFailure{exitStatus::unreadableInput, message};
}

std::string trimmed(const char* text) {
  std::string value(text);
  const auto first = value.find_first_not_of(" \t\r\n");
  // With nothing but whitespace there is no first character to cut from, and the subtraction below
  // would have no meaning.
  if (first == std::string::npos) return {};
  return value.substr(first, value.find_last_not_of(" \t\r\n") - first + 1);
}

// A number the element holds, or nothing when it is missing or no number.
std::optional<double> numberIn(const pugi::xml_node& node) {
  const std::string text = trimmed(node.child_value());
  if (text.empty()) return std::nullopt;
  char* rest = nullptr;
  const double value = std::strtod(text.c_str(), &rest);
  // The whole text has to be the number: "3+2" stops at the plus sign and counts as none. strtod
  // also accepts "inf" and "nan", which would slip through later range checks or casts, so they
  // are turned away here.
  if (*rest != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Picks out each run of digits and skips whatever separates them: "1, 2" gives 1 and 2, and a text
// without digits gives an empty list.
std::vector<int> passNumbers(const char* text) {
  std::vector<int> passes;
  for (const char* p = text; *p != '\0';) {
    if (std::isdigit(static_cast<unsigned char>(*p))) {
      char* rest = nullptr;
      passes.push_back(static_cast<int>(std::strtol(p, &rest, 10)));
      // strtol has consumed at least the digit just tested, so the loop always moves on.
      p = rest;
    } else {
      ++p;
    }
  }
  return passes;
}

// Keeps a missing attribute apart from an empty one, which comes back as an empty string.
std::optional<std::string> attributeText(const pugi::xml_node& node, const char* name) {
  const pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) return std::nullopt;
  return std::string(attribute.value());
}

// Sets only the signs this element names, so several sounds in one measure add up, and of two that
// name the same sign the later holds.
void readSound(const pugi::xml_node& sound, BarSigns& signs) {
  if (auto segno = attributeText(sound, "segno")) signs.segno = segno;
  if (auto coda = attributeText(sound, "coda")) signs.coda = coda;
  if (auto toCoda = attributeText(sound, "tocoda")) signs.toCoda = toCoda;
  if (auto dalSegno = attributeText(sound, "dalsegno")) signs.dalSegno = dalSegno;
  if (auto daCapo = attributeText(sound, "dacapo")) signs.daCapo = *daCapo == "yes";
  // Its presence is enough, whatever its value.
  if (sound.attribute("fine")) signs.fine = true;
}

void readBarline(const pugi::xml_node& barline, BarSigns& signs) {
  if (const pugi::xml_node repeat = barline.child("repeat")) {
    const std::string direction = repeat.attribute("direction").value();
    if (direction == "forward") signs.forwardRepeat = true;
    if (direction == "backward") {
      signs.backwardRepeat = true;
      // A repeat that gives no count is played twice.
      signs.times = repeat.attribute("times").as_int(2);
    }
  }
  if (const pugi::xml_node ending = barline.child("ending")) {
    const std::string type = ending.attribute("type").value();
    if (type == "start") signs.endingStart = passNumbers(ending.attribute("number").value());
    // Both types end the bracket; the difference between them is not kept.
    if (type == "stop" || type == "discontinue") signs.endingStop = true;
  }
  if (const pugi::xml_node sound = barline.child("sound")) readSound(sound, signs);
}

// Ticks per quarter note that every <divisions> of the part divides.
std::int64_t commonResolution(const pugi::xml_node& part, const Lines& lines) {
  std::int64_t resolution = 1;
  for (const pugi::xml_node& measure : part.children("measure"))
    for (const pugi::xml_node& attributes : measure.children("attributes"))
      if (const pugi::xml_node divisions = attributes.child("divisions")) {
        const std::optional<double> value = numberIn(divisions);
        // Since every value passes here before any measure is read, later code can cast divisions
        // to an integer and divide by them without checking again.
        if (!value || *value < 1 || *value != std::floor(*value) || *value > 1e6)
          fail(lines.at(divisions) + ": <divisions> is no whole number of ticks per quarter note");
        // With divisions of 2 in one measure and 3 in another the resolution becomes 6, so a
        // quarter is 6 ticks throughout. The product cannot overflow before the check below: the
        // old value is at most 2 to the 40 and the new one under 2 to the 20.
        resolution = std::lcm(resolution, static_cast<std::int64_t>(*value));
        if (resolution > (std::int64_t{1} << 40))
          fail(lines.at(divisions) + ": the note lengths are too finely divided");
      }
  return resolution;
}

// Reads one part. The constructor does all the reading, and melody() only lays out what was read.
// The Lines object is held by reference and must outlive the reader.
class PartReader {
 public:
  PartReader(const pugi::xml_node& part, const Lines& lines)
      : lines_(lines), resolution_(commonResolution(part, lines)) {
    // A part that gives no divisions at all is read at one a quarter, as scorewriters read it; one
    // that gives them only after its first notes is refused below, naming the note.
    divisions_ = 1;
    for (const pugi::xml_node& measure : part.children("measure"))
      for (const pugi::xml_node& attributes : measure.children("attributes"))
        if (attributes.child("divisions")) divisions_ = 0;
    // Written order matters: each measure starts with the divisions, transposition, bar length and
    // voice numbers the earlier ones left behind.
    for (const pugi::xml_node& measure : part.children("measure")) measures_.push_back(readMeasure(measure));
  }

  Melody melody(std::string name) const {
    std::vector<BarSigns> signs;
    for (const Measure& measure : measures_) signs.push_back(measure.signs);
    const PlayingOrder order = playingOrder(signs);
    if (!order.error.empty()) fail(order.error);

    Melody melody;
    melody.name = std::move(name);
    melody.ticksPerQuarter = resolution_;
    // Start tick of each bar as played, so a bar played twice has two entries. Bars of 16 ticks
    // played as 0, 1, 0, 1 give 0, 16, 32, 48 and, added after the loop, the end at 64.
    std::vector<std::int64_t> placedAt;
    std::map<int, std::size_t> tiedOver;  // key -> the tone a tie carries on
    std::int64_t offset = 0;
    for (int index : order.bars) {
      const Measure& measure = measures_[static_cast<std::size_t>(index)];
      placedAt.push_back(offset);
      melody.barLines.push_back(offset);
      for (const MeasureNote& note : measure.notes) {
        const std::int64_t start = offset + note.start;
        const std::int64_t end = start + note.length;
        const auto tied = tiedOver.find(note.key);
        // The tie is matched by key alone, whatever the voice. A tie stop with no open tone falls
        // through and starts a tone of its own, so its sound is not lost.
        if (note.tieStop && tied != tiedOver.end()) {
          Tone& tone = melody.tones[tied->second];
          tone.end = std::max(tone.end, end);
          // A note that also starts a tie leaves the entry in place, so that the next one
          // lengthens the same tone.
          if (!note.tieStart) tiedOver.erase(tied);
          continue;
        }
        if (note.length == 0) continue;
        melody.tones.push_back({start, end, note.key, note.voice});
        // An index, not a pointer, because the vector may move its tones as it grows. It also
        // means the tones must not be sorted before the last bar is laid out.
        if (note.tieStart) tiedOver[note.key] = melody.tones.size() - 1;
      }
      if (offset + measure.length > kLongestTicks)
        fail("the part, repeats played out, runs longer than any piece");
      offset += measure.length;
    }
    // The end of the last bar, without which a repeat reaching that bar would look up an entry
    // past the end of the list.
    placedAt.push_back(offset);
    for (const KeptRepeat& repeat : order.repeats)
      melody.repeats.push_back({placedAt[static_cast<std::size_t>(repeat.first)],
                                placedAt[static_cast<std::size_t>(repeat.last) + 1], repeat.times});
    // Needed because a measure gives its voices one after another, each going back in time. Tones
    // of equal start and key keep the order they were added in.
    std::stable_sort(melody.tones.begin(), melody.tones.end(), [](const Tone& a, const Tone& b) {
      return a.start != b.start ? a.start < b.start : a.key < b.key;
    });
    return melody;
  }

 private:
  std::int64_t ticks(const pugi::xml_node& durationOwner) const {
    const pugi::xml_node duration = durationOwner.child("duration");
    const std::optional<double> value = numberIn(duration);
    if (!duration || !value || *value < 0)
      fail(lines_.at(durationOwner) + ": <" + durationOwner.name() + "> without a duration");
    if (divisions_ == 0)
      fail(lines_.at(durationOwner) + ": <" + durationOwner.name() +
           "> has a duration before any <divisions> of the part says how long a quarter note is");
    // With a resolution of 6 and divisions of 2, a duration of 3 (a dotted quarter) becomes 9
    // ticks. Whole durations come out whole, since the resolution is a multiple of the divisions;
    // fractional ones are rounded. The size is checked while still a double, before the conversion
    // to an integer.
    const double ticks = *value * static_cast<double>(resolution_) / static_cast<double>(divisions_);
    if (ticks > static_cast<double>(kLongestTicks))
      fail(lines_.at(durationOwner) + ": a duration longer than any piece");
    return std::llround(ticks);
  }

  // A time further on, refused once it is past any piece.
  std::int64_t later(std::int64_t time, std::int64_t by, const pugi::xml_node& node) const {
    if (time + by > kLongestTicks) fail(lines_.at(node) + ": the part runs longer than any piece");
    return time + by;
  }

  int keyOf(const pugi::xml_node& note) const {
    const pugi::xml_node pitch = note.child("pitch");
    const std::string step = trimmed(pitch.child_value("step"));
    const std::optional<double> octave = numberIn(pitch.child("octave"));
    if (step.size() != 1 || step[0] < 'A' || step[0] > 'G' || !octave || *octave < kLowestOctave ||
        *octave > kHighestOctave || *octave != std::floor(*octave))
      fail(lines_.at(pitch) + ": a pitch without a step A to G and an octave 0 to 9");
    const double alter = numberIn(pitch.child("alter")).value_or(0);
    if (std::fabs(alter) > kWidestAlteration)
      fail(lines_.at(pitch) + ": an alteration of more than an octave");
    // The step was checked above, so the letter has a pitch class to dereference.
    const int natural =
        fw::pitch::noteNumber(*fw::pitch::letterPitchClass(step[0]), static_cast<int>(*octave));
    // A fractional alteration goes to the nearest semitone, halves away from zero: 0.5 raises the
    // key by one. The transposition is the one in force at this note.
    return fw::pitch::midiKey(natural) + static_cast<int>(std::lround(alter)) + transposition_;
  }

  // The line a note is in: its voice on its staff, numbered in the order the part first gives them
  // (a note that names neither is in the first).
  int voiceOf(const pugi::xml_node& note) {
    const auto line = std::make_pair(trimmed(note.child_value("staff")), trimmed(note.child_value("voice")));
    // An already known line keeps its number; a new one gets the count of lines so far, so the
    // first is 0.
    return voices_.try_emplace(line, static_cast<int>(voices_.size())).first->second;
  }

  // Takes effect from where it stands in the measure: notes already read keep their lengths and
  // keys. What the element leaves out stays as it was.
  void readAttributes(const pugi::xml_node& attributes) {
    if (const std::optional<double> divisions = numberIn(attributes.child("divisions")))
      divisions_ = static_cast<std::int64_t>(*divisions);
    if (const pugi::xml_node transpose = attributes.child("transpose")) {
      const double semitones = std::round(numberIn(transpose.child("chromatic")).value_or(0)) +
                               12 * std::round(numberIn(transpose.child("octave-change")).value_or(0));
      // Written as a negation so that a value that is no number would be refused as well.
      if (!(std::fabs(semitones) <= kWidestTransposition))
        fail(lines_.at(transpose) + ": a transposition of more than ten octaves");
      transposition_ = static_cast<int>(semitones);
    }
    if (const pugi::xml_node time = attributes.child("time")) {
      const double beats = std::floor(numberIn(time.child("beats")).value_or(0));
      const double beatType = std::floor(numberIn(time.child("beat-type")).value_or(0));
      if (beats >= 1 && beats <= kMostBeats && beatType >= 1 && beatType <= kFinestBeatType)
        barTicks_ = resolution_ * 4 * static_cast<std::int64_t>(beats) / static_cast<std::int64_t>(beatType);
    }
  }

  Measure readMeasure(const pugi::xml_node& element) {
    // A measure may give its notes before the <attributes> that says how long they are (some
    // programs write the first measure so); until a part has its divisions, those of the measure
    // hold from its start.
    if (divisions_ == 0)
      for (const pugi::xml_node& attributes : element.children("attributes"))
        if (const std::optional<double> divisions = numberIn(attributes.child("divisions"))) {
          // Already checked by commonResolution. A later change within the measure still takes
          // over when the walk below comes to it.
          divisions_ = static_cast<std::int64_t>(*divisions);
          break;
        }
    Measure measure;
    std::int64_t position = 0;
    // The furthest time any voice has come to. It is kept apart from the position because a backup
    // moves that one back: after 16 ticks, a backup of 16 and a second voice of 8, the position is
    // 8 but the measure is 16 long.
    std::int64_t reached = 0;
    std::int64_t lastStart = 0;
    for (const pugi::xml_node& child : element.children()) {
      const std::string name = child.name();
      if (name == "attributes") {
        readAttributes(child);
      } else if (name == "note") {
        // Skipped before its duration is asked for, because a grace note has none and would be
        // refused.
        if (child.child("grace")) continue;  // no time of its own
        const std::int64_t length = ticks(child);
        const bool chord = child.child("chord");
        // The further notes of a chord start with the note before them and leave the position
        // alone, or the chord would be spread out in time.
        const std::int64_t start = chord ? lastStart : position;
        if (!chord) {
          lastStart = position;
          position = later(position, length, child);
        }
        reached = std::max(reached, later(start, length, child));
        // Comes after the position has moved, so that what is left out still takes up its time.
        if (child.child("cue") || !child.child("pitch")) continue;  // rests, unpitched, cue notes
        MeasureNote note{start, length, keyOf(child), voiceOf(child)};
        for (const pugi::xml_node& tie : child.children("tie")) {
          const std::string type = tie.attribute("type").value();
          note.tieStart = note.tieStart || type == "start";
          note.tieStop = note.tieStop || type == "stop";
        }
        measure.notes.push_back(note);
      } else if (name == "backup") {
        // A backup of more than has been played stops at the start of the measure.
        position = std::max<std::int64_t>(0, position - ticks(child));
      } else if (name == "forward") {
        position = later(position, ticks(child), child);
        reached = std::max(reached, position);
      } else if (name == "barline") {
        readBarline(child, measure.signs);
      } else if (name == "direction") {
        for (const pugi::xml_node& sound : child.children("sound")) readSound(sound, measure.signs);
      } else if (name == "sound") {
        readSound(child, measure.signs);
      }
    }
    // An empty bar (a bar rest written as nothing) still takes its time.
    measure.length = reached > 0 ? reached : barTicks_;
    return measure;
  }

  const Lines& lines_;
  std::int64_t resolution_ = 1;
  std::int64_t divisions_ = 0;  // ticks of <duration> a quarter note; 0 until the part gives them
  int transposition_ = 0;
  std::int64_t barTicks_ = 0;
  std::vector<Measure> measures_;
  std::map<std::pair<std::string, std::string>, int> voices_;  // (staff, voice) -> line
};

}  // namespace

// Parses the text, checks the kind of score, then reads the parts in the order the file gives
// them.
Score readMusicXml(std::string_view text) {
  const Lines lines(text);
  pugi::xml_document document;
  // pugixml works on its own copy here, so the text stays unchanged for counting lines.
  const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
  if (!parsed) fail(lines.at(parsed.offset) + ": " + parsed.description());

  const pugi::xml_node root = document.document_element();
  const std::string rootName = root.name();
  if (rootName == "score-timewise")
    fail("a timewise score is not read; export it part by part (score-partwise)");
  if (rootName != "score-partwise") fail("no MusicXML score: its first element is <" + rootName + ">");

  Score score;
  score.title = trimmed(root.child("work").child_value("work-title"));
  if (score.title.empty()) score.title = trimmed(root.child_value("movement-title"));

  std::map<std::string, std::string> partNames;
  for (const pugi::xml_node& part : root.child("part-list").children("score-part"))
    partNames[part.attribute("id").value()] = trimmed(part.child_value("part-name"));
  for (const pugi::xml_node& part : root.children("part")) {
    const std::string id = part.attribute("id").value();
    const auto named = partNames.find(id);
    // A part with no name, or an empty one, goes by its id.
    score.melodies.push_back(
        PartReader(part, lines)
            .melody(named != partNames.end() && !named->second.empty() ? named->second : id));
  }
  if (score.melodies.empty()) fail("the score has no parts");
  return score;
}

}  // namespace fw::import
