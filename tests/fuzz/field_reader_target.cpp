#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_targets.h"
#include "platform/field_reader.h"

namespace fw::fuzz {

namespace {

enum class Read { number = 0, text = 1, end = 2, textToo = 3 };
// What the last end test said, until the next read.
enum class EndSeen { notAsked, more, ended };

constexpr std::size_t kPlanBytes = 4;
constexpr std::size_t kPlanReads = 16;

}  // namespace

std::string fieldReaderInput(std::string_view reads, std::string_view file) {
  std::uint32_t plan = 0;
  for (std::size_t i = 0; i < reads.size() && i < kPlanReads; ++i) {
    const std::uint32_t read = reads[i] == 't' ? 1 : reads[i] == 'e' ? 2 : 0;
    plan |= read << (2 * i);
  }
  std::string input;
  for (std::size_t i = 0; i < kPlanBytes; ++i) input += static_cast<char>((plan >> (8 * i)) & 0xFF);
  return input + std::string(file);
}

void fieldReader(const std::uint8_t* data, std::size_t size) {
  std::uint32_t plan = 0;
  const std::size_t planBytes = std::min(size, kPlanBytes);
  for (std::size_t i = 0; i < planBytes; ++i) plan |= std::uint32_t{data[i]} << (8 * i);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + planBytes, size - planBytes);

  FieldReader fields(bytes);

  const auto readAt = [plan](std::size_t i) {
    return static_cast<Read>((plan >> (2 * (i % kPlanReads))) & 3);
  };
  bool anyRead = false;
  for (std::size_t i = 0; i < kPlanReads; ++i) anyRead = anyRead || readAt(i) != Read::end;

  // Every field that is there takes at least one byte, so the file is read after as many reads as it
  // has bytes; one more finds it ended.
  std::size_t fieldsRead = 0;
  bool ended = false;
  EndSeen endSeen = EndSeen::notAsked;
  for (std::size_t i = 0, reads = 0; reads <= bytes.size() + 1; ++i) {
    const Read read = readAt(i);
    if (!anyRead || read == Read::end) {
      const bool atEnd = fields.atEnd();
      check(atEnd || !ended, "the end test finds more after a field was missing");
      endSeen = atEnd ? EndSeen::ended : EndSeen::more;
      if (!anyRead) break;
      continue;
    }
    ++reads;
    bool present = false;
    if (read == Read::number) {
      present = fields.readNumber().has_value();
      check(present || endSeen != EndSeen::more, "no number where the end test found more");
    } else if (const std::optional<std::string> text = fields.readText()) {
      present = true;
      check(text->size() <= FieldReader::kMaxTextLength, "a text longer than a text field holds");
      // A text holding a comma or a line end was quoted, so it cannot hold a quote as well.
      const bool quoted = text->find_first_of(",\r\n") != std::string::npos;
      check(!quoted || text->find('"') == std::string::npos, "a text both quoted and not");
    }
    if (present) {
      check(!ended, "a field after one that was missing");
      check(endSeen != EndSeen::ended, "a field after the end test found the file ended");
      check(++fieldsRead <= bytes.size(), "a field read from no bytes");
    } else {
      ended = true;
    }
    endSeen = EndSeen::notAsked;
  }
  check(ended || !anyRead, "the reads never reached the end of the file");
}

}  // namespace fw::fuzz
