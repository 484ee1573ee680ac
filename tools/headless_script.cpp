/*
 * Turns the text of a script into commands and runs the program with them on a virtual clock.
 * parseScript reads the whole script first, sound files included, so a mistake in it shows before
 * anything runs. scriptCommands then queues the commands on a HeadlessHost, and they take effect
 * only while runProgram is running. The queued looks hold references to the host, the program and
 * the output stream, so these must outlive the run. runHeadlessScript owns the host and the
 * program, keeps that order, and turns the way the run ended into the last line and the exit
 * status.
 */
#include "headless_script.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>

#include "platform/headless_host.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/program_end.h"
#include "platform/screen_text.h"
#include "png_writer.h"
#include "shell/program.h"
#include "shell/state_report.h"
#include "top/startup.h"

namespace fw {

namespace {

std::string timeText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

// Quotes inside the text stay as they are; quotedEscaped is the one for words taken from a script.
std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// A script's own words in a message: bytes that are not printable ASCII show as \xNN, so a binary
// file named by mistake cannot send control codes to the terminal.
std::string quotedEscaped(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // A plain char may be negative from byte 128 up and would print as ffffffe9. As unsigned, byte
    // 0xE9 gives \xe9. The backslash and the quote are escaped as well, so an escape in the
    // message cannot be confused with the script's own characters.
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 126 || c == '\\' || c == '"') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The number has to use up the whole word: "1.5" leaves the stream at its end and passes, "1.5s"
// stops at the s and fails, and so does an empty word.
bool parseNumber(const std::string& word, double& value) {
  std::istringstream stream(word);
  stream >> value;
  return stream && stream.eof();
}

// Starts at the highest byte and shifts down to the lowest: 44 AC 00 00 gives 0xAC44, which is
// 44100. The caller must make sure that count bytes exist from at on, and count may be at most 4.
std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// Walks the chunks after the 12-byte header until it meets the sound data. The fmt chunk has to
// come before the data chunk, because the samples are decoded with the values it left behind.
bool readWav(const std::string& bytes, std::vector<float>& samples, std::string& error) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    error = "not a WAV file";
    return false;
  }
  std::uint32_t format = 0, channels = 0, rate = 0, bits = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    const std::size_t size = littleEndian(bytes, at + 4, 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      format = littleEndian(bytes, body, 2);
      channels = littleEndian(bytes, body + 2, 2);
      rate = littleEndian(bytes, body + 4, 4);
      bits = littleEndian(bytes, body + 14, 2);
      // The extensible format names the true one in its first two bytes of sub-format.
      if (format == 0xFFFE && size >= 26 && body + 26 <= bytes.size())
        format = littleEndian(bytes, body + 24, 2);
    } else if (id == "data") {
      // No channels means that no usable fmt chunk has come before the data, so the samples cannot
      // be decoded and the error after the loop applies.
      if (channels == 0) break;
      if (rate != kInputRateHz) {
        error = "its rate is " + std::to_string(rate) + " Hz, not " + std::to_string(kInputRateHz);
        return false;
      }
      const bool pcm16 = format == 1 && bits == 16;
      const bool float32 = format == 3 && bits == 32;
      if (!pcm16 && !float32) {
        error = "only 16-bit PCM and 32-bit float samples are read";
        return false;
      }
      // One frame holds a sample for each channel: 16-bit stereo takes 2 * 16 / 8 = 4 bytes. The
      // loop steps by whole frames and reads only at the start of each, which picks the first
      // channel.
      const std::size_t frameBytes = channels * bits / 8;
      // The size in the header can exceed what the file holds, as in a recording that was cut off.
      // Reading stops at the real end, and an incomplete last frame is dropped.
      const std::size_t end = std::min(bytes.size(), body + size);
      for (std::size_t frame = body; frame + frameBytes <= end; frame += frameBytes) {
        if (pcm16) {
          // The cast brings back the sign: 0x8000 becomes -32768 and so -1.0, while 0x7FFF becomes
          // just under 1.0.
          const auto value = static_cast<std::int16_t>(littleEndian(bytes, frame, 2));
          samples.push_back(static_cast<float>(value) / 32768.0f);
        } else {
          const std::uint32_t word = littleEndian(bytes, frame, 4);
          float value = 0;
          std::memcpy(&value, &word, sizeof value);
          samples.push_back(value);
        }
      }
      return true;
    }
    // RIFF chunks start at even offsets, so an odd size is followed by a pad byte: after 5 bytes
    // of body the next header is 6 further on.
    at = body + size + (size & 1);
  }
  error = "no sound data in it";
  return false;
}

}  // namespace

bool readInputSound(const std::filesystem::path& path, std::vector<float>& samples, std::string& error) {
  // A device or a pipe could be read for ever; ten minutes of floats is more than any test plays.
  constexpr std::uintmax_t kLongestFileBytes = 600ull * kInputRateHz * sizeof(float);
  std::error_code status;
  // A path that does not exist passes this check and the next one, and is reported when the open
  // fails.
  if (std::filesystem::exists(path, status) && !std::filesystem::is_regular_file(path, status)) {
    error = "not a plain file";
    return false;
  }
  if (std::filesystem::is_regular_file(path, status) &&
      std::filesystem::file_size(path, status) > kLongestFileBytes) {
    error = "longer than ten minutes";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open it";
    return false;
  }
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (path.extension() == ".raw") {
    // The division drops 1 to 3 stray bytes at the end: 10 bytes give 2 samples, and only 8 bytes
    // are copied.
    samples.resize(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return true;
  }
  return readWav(bytes, samples, error);
}

// Stops at the first mistake. The commands read before it stay in the result, so a caller has to
// look at error before using them.
ScriptParse parseScript(std::istream& input) {
  ScriptParse result;
  std::string text;
  int lineNumber = 0;
  double scriptSeconds = 0;
  const auto fail = [&](const std::string& why) {
    result.error = "line " + std::to_string(lineNumber) + ": " + why;
    return result;
  };
  while (std::getline(input, text)) {
    ++lineNumber;
    // Scripts may be opened in binary mode, where a line with a Windows ending keeps its carriage
    // return; "type" would otherwise press it as a key.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::string verb;
    words >> verb;
    // Only a "#" that starts the first word makes a comment. Later in a line it belongs to the
    // command.
    if (verb.empty() || verb[0] == '#') continue;
    ScriptCommand command;
    command.line = lineNumber;
    if (verb == "key") {
      command.kind = ScriptCommand::Kind::keys;
      std::string name;
      while (words >> name) {
        std::optional<std::string> key = keys::fromName(name);
        if (!key) return fail("unknown key " + quotedEscaped(name));
        command.keys.push_back(std::move(*key));
      }
      if (command.keys.empty()) return fail("key needs at least one key");
    } else if (verb == "type") {
      command.kind = ScriptCommand::Kind::keys;
      // Skips the word and the one separator after it, so further blanks are typed: "type", two
      // blanks and "a" press a blank and an a. For a bare "type" start lies past the end, the loop
      // does nothing and the check below reports it.
      const auto start = text.find("type") + 5;
      for (std::size_t i = start; i < text.size(); ++i) command.keys.emplace_back(1, text[i]);
      if (command.keys.empty()) return fail("type needs text");
    } else if (verb == "wait") {
      command.kind = ScriptCommand::Kind::wait;
      std::string word, extra;
      words >> word;
      if (!parseNumber(word, command.seconds) || command.seconds < 0 || (words >> extra)) {
        return fail("wait needs a number of seconds");
      }
      // The limit is on the sum, not on one wait: with a limit of 1000000000, two waits of
      // 600000000 fail at the second.
      scriptSeconds += command.seconds;
      if (scriptSeconds > HeadlessHost::kLongestRunSeconds) {
        return fail("wait goes past the longest run, " +
                    std::to_string(static_cast<long long>(HeadlessHost::kLongestRunSeconds)) +
                    " s of program time in all");
      }
    } else if (verb == "zero") {
      command.kind = ScriptCommand::Kind::zero;
      std::string extra;
      if (words >> extra) return fail("zero takes nothing after it");
    } else if (verb == "text" || verb == "state") {
      command.kind = verb == "text" ? ScriptCommand::Kind::text : ScriptCommand::Kind::state;
      std::string extra;
      if (words >> extra) return fail(verb + " takes nothing after it");
    } else if (verb == "pixel") {
      command.kind = ScriptCommand::Kind::pixel;
      std::string extra;
      if (!(words >> command.x >> command.y) || (words >> extra)) return fail("pixel needs X and Y");
    } else if (verb == "shot") {
      command.kind = ScriptCommand::Kind::shot;
      words >> command.file;
      if (command.file.empty()) return fail("shot needs a file name");
    } else if (verb == "hear") {
      command.kind = ScriptCommand::Kind::hear;
      words >> command.file;
      if (command.file.empty()) return fail("hear needs a sound file");
      // Loading here reports a bad sound file with its line number before the program starts.
      // Copies of the command and the queued closure share this one buffer.
      auto samples = std::make_shared<std::vector<float>>();
      std::string why;
      if (!readInputSound(command.file, *samples, why))
        return fail("cannot hear " + quotedEscaped(command.file) + ": " + why);
      command.samples = std::move(samples);
    } else {
      return fail("unknown command " + quotedEscaped(verb));
    }
    result.commands.push_back(std::move(command));
  }
  // getline ends the loop in the same way at the end of the input and on a read error; only bad()
  // tells them apart. Without this check a script cut short would run as if complete. The line
  // named is the one after the last that was read.
  if (input.bad()) {
    ++lineNumber;
    return fail("the script could not be read to its end");
  }
  return result;
}

void scriptCommands(HeadlessHost& host, const Program& program, const std::vector<ScriptCommand>& commands,
                    const HeadlessRunOptions& options, std::ostream& out) {
  // Reads the clock when a look runs, not when it is queued. The closures below copy stamp, since
  // this local is gone by then; the copy still refers to the host.
  const auto stamp = [&host] { return timeText(host.now()) + " "; };
  for (const ScriptCommand& command : commands) {
    switch (command.kind) {
      case ScriptCommand::Kind::keys:
        host.pressKeys(command.keys);
        break;
      case ScriptCommand::Kind::wait:
        host.advance(command.seconds);
        break;
      case ScriptCommand::Kind::zero:
        host.markTimeZero();
        break;
      case ScriptCommand::Kind::text:
        host.then([&out, &program, stamp] {
          out << stamp() << "text\n";
          for (int row = 1; row <= kTextRows; ++row) {
            char number[4];
            std::snprintf(number, sizeof number, "%02d", row);
            out << number << " " << screenRow(program.screen, row) << "\n";
          }
        });
        break;
      case ScriptCommand::Kind::pixel:
        host.then([&out, &program, stamp, x = command.x, y = command.y] {
          out << stamp() << "pixel " << x << " " << y << " " << program.screen.point(x, y) << "\n";
        });
        break;
      case ScriptCommand::Kind::shot:
        host.then([&out, &program, stamp, directory = options.shotDirectory, file = command.file] {
          std::filesystem::path path(file);
          // An absolute name ignores the shot directory. The output line shows the name as the
          // script gave it, and a failed write is noted there without ending the run.
          if (path.is_relative() && !directory.empty()) path = directory / path;
          const bool written = writeScreenPng(program.screen, path.string());
          out << stamp() << "shot " << file << (written ? "" : " failed") << "\n";
        });
        break;
      case ScriptCommand::Kind::hear:
        host.then([&host, samples = command.samples] {
          // A hear command not made by parseScript may carry no samples; it then feeds nothing.
          if (samples) host.feedInput(*samples);
        });
        break;
      case ScriptCommand::Kind::state:
        host.then([&out, &program, stamp] {
          out << stamp() << "state\n";
          for (const auto& [name, value] : describeState(program)) out << name << "=" << value << "\n";
        });
        break;
    }
  }
}

int runHeadlessScript(const std::vector<ScriptCommand>& commands, const HeadlessRunOptions& options,
                      std::ostream& out, std::ostream& err) {
  HeadlessHost host(options.timeOfDay);
  Program program(host);
  program.fileFolder = options.folder;
  const auto stamp = [&] { return timeText(host.now()) + " "; };
  // The line carries the time the sound starts, not the time it is written, so a metronome tick
  // placed ahead can show a later time than the line after it. The handler has to be set before
  // the program runs, or early sounds would be missed.
  host.onSound = [&](const HeadlessHost::SoundRecord& sound) {
    out << timeText(sound.startSeconds) << (sound.beep ? " beep" : " play " + quoted(sound.macro)) << "\n";
  };
  scriptCommands(host, program, commands, options, out);

  int status = 0;
  // The endings told apart below arrive as a thrown ProgramEnd, a stop included, and leave the
  // status at 0. Any other standard exception is a failure and sets it to 4.
  try {
    runProgram(program);
  } catch (const ProgramEnd& end) {
    switch (end.reason) {
      case ProgramEnd::Reason::quit:
      case ProgramEnd::Reason::windowClosed:
        out << stamp() << "end quit\n";
        break;
      case ProgramEnd::Reason::stop:
        out << stamp() << "end stop " << quoted(end.message) << "\n";
        break;
      case ProgramEnd::Reason::scriptEnded:
        out << stamp() << "end script\n";
        break;
    }
  } catch (const std::exception& error) {
    // As the window program reports it: one line, and a status of its own.
    out.flush();
    err << "fretwise-headless: " << error.what() << "\n";
    status = 4;
  }
  out.flush();
  return status;
}

}  // namespace fw
