#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "headless_host.h"
#include "platform/keys.h"
#include "platform/program_end.h"
#include "shell/keyboard_input.h"
#include "shell/program.h"

namespace fw::fuzz {

namespace {

constexpr std::size_t kEditCapacity = 256;
constexpr const char* kStartText = "fretw.sup";

// The bytes as keys: a 0 byte makes an extended key with the byte after it, as the hosts send them.
std::vector<std::string> keysOf(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> result;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      result.push_back(keys::extended(data[++i]));
    } else {
      result.emplace_back(1, static_cast<char>(data[i]));
    }
  }
  return result;
}

}  // namespace

void editLine(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> pressed = keysOf(data, size);
  HeadlessHost host;
  Program program(host);
  for (std::size_t first = 0; first < pressed.size(); first += kKeyBufferSize) {
    const auto begin = pressed.begin() + static_cast<std::ptrdiff_t>(first);
    const auto count = std::min(kKeyBufferSize, pressed.size() - first);
    host.pressKeys({begin, begin + static_cast<std::ptrdiff_t>(count)});
  }
  program.editText = kStartText;
  program.editBoxX = 315;
  program.editBoxY = 300;
  program.screen.locate(20, 41);
  bool finished = false;
  try {
    editLine(program);
    finished = true;
  } catch (const ProgramEnd& end) {
    check(end.reason == ProgramEnd::Reason::scriptEnded, "the editor ended the program");
  }

  // What the editor must have made of the keys: it appends printable characters up to its
  // capacity, takes one off for a backspace, and stops at Enter or Escape.
  std::string expected = kStartText;
  bool expectFinished = false;
  for (const std::string& key : pressed) {
    const auto code = static_cast<unsigned char>(key[0]);
    if (code == keys::kEnterCode) {
      expectFinished = true;
      break;
    }
    if (code == keys::kEscapeCode) {
      expected = keys::escape;
      expectFinished = true;
      break;
    }
    if (code == keys::kBackspaceCode) {
      if (!expected.empty()) expected.pop_back();
    } else if (key.size() == 1 && code >= 32 && code <= 126 && expected.size() < kEditCapacity) {
      expected += key;
    }
  }
  check(finished == expectFinished, "the editor returned without Enter or Escape, or kept waiting after one");
  if (finished) check(program.editText == expected, "the edited text differs from the keys typed");
  check(program.screen.cursorRow() >= 1 && program.screen.cursorRow() <= 30, "the cursor left the screen");
}

}  // namespace fw::fuzz
