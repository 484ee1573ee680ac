#include "options/setup_file.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "options/setup_extras.h"
#include "platform/field_reader.h"
#include "platform/keys.h"
#include "platform/sequential_file.h"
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

}  // namespace

std::string setupFileText(const Settings& settings) {
  return numberLine(settings.speed) + numberLine(settings.octaves) + numberLine(settings.direction) +
         textLine(settings.directionLabel) + numberLine(settings.keyshift) + numberLine(settings.capo) +
         textLine(settings.mute) + numberLine(settings.songNumber) + textLine(settings.style) +
         extraSettingLines(settings);
}

SetupFileRead readSetupFields(std::string_view bytes, Settings& settings) {
  FieldReader fields(bytes);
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
  if (read.complete && !readExtraSettings(fields, settings)) read.valid = false;
  return read;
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
  // A write held up by another writer's lock (an import into this folder) keeps the window
  // answering while it waits.
  file.openForWriting(*name, LockWait{.meanwhile = [&program] { delaySeconds(program, kLockTrySeconds); }});
  if (program.ioErrorFlag != 0) {
    program.ioErrorFlag = 0;
    showFileMessage(program, "Error opening file for write:", *name);
    return;
  }
  file.write(setupFileText(program.settings));
  file.close();
  if (program.ioErrorFlag != 0) {
    // The old file, if there was one, is still as it was.
    program.ioErrorFlag = 0;
    showFileMessage(program, "Error writing file:", *name);
  }
}

void readOptions(Program& program) {
  const std::optional<std::string> name = askSetupFileName(program);
  if (name) readSetupFile(program, *name);
}

}  // namespace fw
