/*
 * Runs fuzz input through the import tool twice: first as a file through its listing command, then
 * as bytes straight into a reader. A score that is read goes on melody by melody, each converted
 * under several options. A conversion that is not refused has its slots checked, then is written
 * as song file text, read back by the program's own reader, compared and played. The three entry
 * points differ in the file name and the reader they pass to the shared template. A refusal is an
 * accepted outcome as long as it carries a message.
 */
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_targets.h"
#include "import_command.h"
#include "import_failure.h"
#include "midi_reader.h"
#include "music/song_player.h"
#include "musicxml_reader.h"
#include "mxl_reader.h"
#include "options/song_file.h"
#include "platform/sequential_file.h"
#include "song_file_update.h"
#include "song_slots.h"

namespace fw::fuzz {

namespace {

using import::ConversionOptions;
using import::Melody;
using import::Score;

constexpr int kSongNumber = 3;
// A ceiling on the play loop, so that repeats cannot hold an input up for long. Reaching it is no
// failure: the loop just ends.
constexpr int kMostSteps = 4 * Song::kSlots;

// The ways a melody is turned into a song: as the tool does by default, without bar lines, and at
// its own pitch (which the melody may not fit).
const ConversionOptions kConversions[] = {{true, {}}, {false, {}}, {true, 0}};

// The slots a conversion gives are a song the player plays: notes on the neck, lengths of whole
// sixteenths, repeat marks that go back within the song followed by their counters, the end mark
// last.
void checkSlots(const std::vector<SongSlot>& slots) {
  // Must come first: back() below needs a slot to look at, and check aborts when there is none.
  check(!slots.empty() && static_cast<int>(slots.size()) <= import::kMostSongSlots, "a song too long");
  check(slots.back().code == songCode::end, "a song without its end mark");
  // Stops one short of the last slot, which was just found to be the end mark.
  for (std::size_t i = 0; i + 1 < slots.size(); ++i) {
    const SongSlot& slot = slots[i];
    const int number = static_cast<int>(i) + 1;
    check(slot.code != songCode::end, "an end mark inside a song");
    if (slot.code >= 0) {
      check(slot.code >= import::kLowestNote && slot.code <= import::kHighestNote, "a note off the neck");
      check(slot.value >= 1 && slot.value == static_cast<int>(slot.value), "a note of no whole sixteenths");
    } else if (slot.code == songCode::rest) {
      check(slot.value >= 1 && slot.value == static_cast<int>(slot.value), "a rest of no whole sixteenths");
    } else if (slot.code == songCode::repeat) {
      // A mark may go back as far as slot 1 and no further on than itself: at index 4 its number
      // is 5, so 1 to 5 pass and 6 fails.
      check(slot.value >= 1 && slot.value <= number, "a repeat that goes forward or out of the song");
      // The counter needs a slot of its own before the end mark. With 6 slots, a mark at index 3
      // has its counter at 4 and the end at 5; a mark at index 4 gives 6 < 6 and fails.
      check(i + 2 < slots.size() && slots[i + 1].code == 0 && slots[i + 1].value >= 1,
            "a repeat mark without its counter");
      // Without this step the counter, whose code is 0, would be judged as a note on the next
      // turn.
      ++i;  // the counter
    } else {
      check(slot.code == songCode::separator, "a code the player does not know");
    }
  }
}

// The song as the tool writes it, read back by the program's reader, is the song converted.
void checkWrittenAndReadBack(const std::string& title, const std::vector<SongSlot>& slots) {
  SongTable table;
  import::putSong(table, kSongNumber, title, slots);
  const std::string text = import::songFileText(table);

  int ioErrorFlag = 0;
  SequentialFile file(ioErrorFlag);
  file.openForReading(asFile("imported.sng", text).string());
  SongTable read;
  const SongFileRead result = readSongFields(file, read);
  check(!result.corrupt && ioErrorFlag == 0, "the program finds a song the tool wrote corrupt");
  const Song& song = read.songs[kSongNumber];
  check(song.present && song.name == title, "the song's title or presence did not come back");
  // The converted slots count from 0 and the song's from 1, so slots[0] is compared with
  // song.slots[1].
  for (std::size_t i = 0; i < slots.size(); ++i)
    check(song.slots[i + 1] == slots[i], "a slot read back differs from the slot written");

  Song played = song;
  int slot = Song::kFirstPlayedSlot;
  for (int i = 0; i < kMostSteps; ++i) {
    const SongStep step = stepSong(played, slot);
    if (step.kind == SongStep::Kind::end) break;
    // Slot slots.size() holds the end mark, so a step taken from any higher slot that does not end
    // the song means play ran past it.
    check(slot <= static_cast<int>(slots.size()), "play went past the song's end mark");
    slot = step.nextSlot;
  }
}

void checkScore(const Score& score) {
  for (std::size_t index = 0; index < score.melodies.size(); ++index) {
    const Melody melody = import::melodyWithBars(score, index);
    const import::MelodySummary summary = import::summarize(melody);
    // The lowest and highest keys are looked at only when the melody has notes to take them from.
    if (summary.notes > 0) {
      check(!import::keyName(summary.lowestKey).empty() && !import::keyName(summary.highestKey).empty(),
            "a key without a name");
    }
    std::vector<std::string> notes;
    const std::string title = import::fittedTitle(melody.name, notes);
    check(title.size() <= import::kTitleWidth, "a title longer than the screens show");
    check(title.find('"') == std::string::npos, "a title that ends its own field");

    for (const ConversionOptions& options : kConversions) {
      const import::Conversion conversion = import::convertToSong(melody, options);
      if (!conversion.refusal.empty()) {
        // A refusal under one option does not end the melody's checks; the next option is still
        // tried.
        check(conversion.slots.empty(), "a refused melody with slots");
        continue;
      }
      checkSlots(conversion.slots);
      checkWrittenAndReadBack(title, conversion.slots);
    }
  }
}

// The bytes through the tool's own reading and listing (its --list), then through the readers and
// the conversion of every melody.
template <typename Reader>
void importFile(std::string_view name, const std::uint8_t* data, std::size_t size, Reader reader) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::ostringstream out;
  std::ostringstream err;
  const int status = import::runImport({asFile(name, bytes).string(), "--list"}, out, err);
  check(status == import::exitStatus::ok || status == import::exitStatus::unreadableInput,
        "--list ends other than by listing or refusing");
  check(status == import::exitStatus::ok || !err.str().empty(), "a refusal without its message");

  Score score;
  try {
    // Only an ImportFailure counts as a refusal. Any other exception leaves the target uncaught
    // here.
    score = reader(bytes);
  } catch (const import::ImportFailure& failure) {
    check(!failure.message.empty(), "a refusal without its message");
    return;
  }
  checkScore(score);
}

}  // namespace

void importMidi(const std::uint8_t* data, std::size_t size) {
  importFile("input.mid", data, size, import::readMidi);
}

void importMusicXml(const std::uint8_t* data, std::size_t size) {
  importFile("input.musicxml", data, size, import::readMusicXml);
}

void importMxl(const std::uint8_t* data, std::size_t size) {
  // Both stages run inside importFile's try, so an ImportFailure from the unpacking or from the
  // score is handled alike.
  importFile("input.mxl", data, size, [](std::string_view bytes) {
    const import::MxlScore score = import::readMxl(bytes);
    check(score.text.size() <= import::MxlLimits{}.largestScore, "a score unpacked past its limit");
    return import::readMusicXml(score.text);
  });
}

}  // namespace fw::fuzz
