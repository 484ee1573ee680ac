#include "options/setup_file.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "options/setting_dialogs.h"
#include "options/setup_extras.h"
#include "platform/field_reader.h"
#include "platform/keys.h"
#include "platform/sequential_file.h"
#include "platform/write_lock.h"
#include "shell/keyboard_input.h"
#include "shell/menu_frame.h"
#include "shell/program.h"
#include "shell/setting_ranges.h"
#include "shell/waits.h"

namespace fw {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kDefaultName = "fretw.sup";
constexpr double kLockTrySeconds = 0.02;
// The cells from a message's column, 26, to the frame's inner side.
constexpr std::size_t kReasonWidth = 57 - 26 + 1;

std::string numberLine(int value) {
  return std::to_string(value) + std::string(kLineEnd);
}

std::string textLine(std::string_view text) {
  return "\"" + std::string(text) + "\"" + std::string(kLineEnd);
}

// A number field into a whole-number setting, if the file holds one in range.
void takeWholeNumber(FieldReader& fields, SetupFileRead& read, int& setting, const SettingRange& range) {
  const std::optional<double> value = fields.readNumber();
  if (!value) {
    read.complete = false;
    return;
  }
  if (*value < range.lowest || *value > range.highest || *value != std::floor(*value)) {
    read.valid = false;
    return;
  }
  setting = static_cast<int>(*value);
}

// A text field into a text setting, if the file holds one and `allowed` takes it.
template <typename Allowed>
void takeText(FieldReader& fields, SetupFileRead& read, std::string& setting, Allowed allowed) {
  std::optional<std::string> value = fields.readText();
  if (!value) {
    read.complete = false;
    return;
  }
  if (!allowed(*value)) {
    read.valid = false;
    return;
  }
  setting = std::move(*value);
}

// The nine settings, each field into its setting.
SetupFileRead readNineFields(FieldReader& fields, Settings& settings) {
  SetupFileRead read;
  takeWholeNumber(fields, read, settings.speed, kSpeedRange);
  takeWholeNumber(fields, read, settings.octaves, kOctavesRange);
  takeWholeNumber(fields, read, settings.direction, kDirectionRange);
  // The label is only shown, so any text will do (the options menu shows as much as fits) but one
  // with a double quote in it: "w" writes the label between quotes, and it would not read back.
  takeText(fields, read, settings.directionLabel,
           [](const std::string& label) { return label.find('"') == std::string::npos; });
  takeWholeNumber(fields, read, settings.keyshift, kKeyshiftRange);
  takeWholeNumber(fields, read, settings.capo, kCapoRange);
  takeText(fields, read, settings.mute,
           [](const std::string& mute) { return mute == kMuteOn || mute == kMuteOff; });
  takeWholeNumber(fields, read, settings.songNumber, kSongNumberRange);
  takeText(fields, read, settings.style, [](const std::string& style) { return isStyleName(style); });
  return read;
}

// The name dialog of "w" and "r": always offers "fretw.sup"; nothing on Escape.
std::optional<std::string> askSetupFileName(Program& program) {
  drawMenuFrame(program);
  program.screen.printAt(14, 26, "Enter setup file name:");
  program.screen.locate(18, 35);
  program.editText = std::string(kDefaultName);
  program.editBoxX = 266;
  program.editBoxY = 268;
  editLine(program);
  if (program.editText == keys::escape) return std::nullopt;
  program.setupFileName = program.editText;
  return program.editText;
}

// Why a write failed, in the words the import tool uses too.
constexpr std::string_view kBusyReason = "being written by another program";

std::string failureReason(int errorNumber) {
  if (errorNumber == EWOULDBLOCK) return std::string(kBusyReason);
  return std::strerror(errorNumber);
}

// A message about a file: its first line at row 12, the name at row 14, any further lines under the
// name, then the "hit any key" wait.
void showFileMessage(Program& program, std::string_view message, const std::string& name,
                     std::initializer_list<std::string_view> hints = {}) {
  drawMenuFrame(program);
  program.screen.printAt(12, 26, message);
  program.screen.printAt(14, 35, name);
  int row = 16;
  for (std::string_view hint : hints) program.screen.printAt(row++, 35, hint);
  waitAnyKey(program);
}

// A write that failed: the message, the reason on the line below it, the name. The rest of a reason
// longer than the frame is wide goes under the name.
void showWriteFailure(Program& program, std::string_view message, const std::string& name,
                      std::string_view reason) {
  drawMenuFrame(program);
  program.screen.printAt(12, 26, message);
  program.screen.printAt(14, 35, name);
  for (int row = 13; !reason.empty() && row <= 18; row = row == 13 ? 16 : row + 1)
    program.screen.printAt(row, 26, takeLine(reason, kReasonWidth));
  waitAnyKey(program);
}

// The lines of the file about to be replaced that no setting of ours reads: a later program's, or
// the user's own, kept in the new file. A file that cannot be read has none.
std::vector<std::string> linesToKeep(Program& program, const std::string& name) {
  int readFailed = 0;
  SequentialFile old(readFailed, program.fileFolder);
  old.openForReading(name, kLongestSetupFile);
  if (readFailed != 0) return {};
  const std::string bytes = old.readAll();
  old.close();
  if (readFailed != 0) return {};
  return unknownSetupLines(bytes);
}

}  // namespace

std::string setupFileText(const Settings& settings, std::span<const std::string> keptLines) {
  std::string text = numberLine(settings.speed) + numberLine(settings.octaves) +
                     numberLine(settings.direction) + textLine(settings.directionLabel) +
                     numberLine(settings.keyshift) + numberLine(settings.capo) + textLine(settings.mute) +
                     numberLine(settings.songNumber) + textLine(settings.style) + extraSettingLines(settings);
  for (const std::string& line : keptLines) {
    // What is kept never makes the file longer than a setup file is read.
    if (text.size() + line.size() + kLineEnd.size() > kLongestSetupFile) break;
    text += line;
    text += kLineEnd;
  }
  return text;
}

SetupFileRead readSetupFields(std::string_view bytes, Settings& settings) {
  FieldReader fields(bytes);
  SetupFileRead read = readNineFields(fields, settings);
  if (read.complete && !readExtraSettings(bytes.substr(fields.offset()), settings)) read.valid = false;
  return read;
}

std::vector<std::string> unknownSetupLines(std::string_view bytes) {
  std::vector<std::string> lines;
  Settings settings;
  FieldReader fields(bytes);
  const SetupFileRead read = readNineFields(fields, settings);
  // A file whose nine settings do not read may be none of ours: nothing of it is kept.
  if (read.complete && read.valid) readExtraSettings(bytes.substr(fields.offset()), settings, &lines);
  return lines;
}

void readSetupFile(Program& program, const std::string& name) {
  SequentialFile file(program.ioErrorFlag, program.fileFolder);
  file.openForReading(name, kLongestSetupFile);
  if (program.ioErrorFlag != 0) {
    program.ioErrorFlag = 0;
    showFileMessage(program, "Setup file not found:", name);
    return;
  }
  const std::string bytes = file.readAll();
  file.close();
  const SetupFileRead read = readSetupFields(bytes, program.settings);
  // A read that failed part way is a file that ended early.
  const bool failed = program.ioErrorFlag != 0;
  program.ioErrorFlag = 0;
  if (!read.complete || !read.valid || failed) {
    showFileMessage(program, "Setup file is corrupt:", name,
                    {"Update setup file from the", "     options menu."});
  }
}

void writeOptions(Program& program) {
  const std::optional<std::string> name = askSetupFileName(program);
  if (!name) return;
  SequentialFile file(program.ioErrorFlag, program.fileFolder);
  // The folder's lock is held from reading the old file, for the lines it keeps, to the new one
  // taking its place, so that no other writer's file comes between. A write held up by another
  // writer's lock (an import into this folder) keeps the window answering while it waits.
  const WriteLock lock = WriteLock::take(
      writtenFile(file.resolve(*name)).parent_path(),
      LockWait{.clock = &program.host, .meanwhile = [&program] { delaySeconds(program, kLockTrySeconds); }});
  if (lock.busy()) {
    showWriteFailure(program, "Error opening file for write:", *name, kBusyReason);
    return;
  }
  const std::vector<std::string> kept = linesToKeep(program, *name);
  file.openForWriting(*name, lock);
  if (program.ioErrorFlag != 0) {
    program.ioErrorFlag = 0;
    showWriteFailure(program, "Error opening file for write:", *name, failureReason(file.errorNumber()));
    return;
  }
  file.write(setupFileText(program.settings, kept));
  file.close();
  if (program.ioErrorFlag != 0) {
    // The old file, if there was one, is still as it was.
    program.ioErrorFlag = 0;
    showWriteFailure(program, "Error writing file:", *name, failureReason(file.errorNumber()));
  }
}

void readOptions(Program& program) {
  const std::optional<std::string> name = askSetupFileName(program);
  if (name) readSetupFile(program, *name);
}

}  // namespace fw
