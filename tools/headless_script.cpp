/*
 * Turns a text script into a headless run and a transcript of it. parseScript checks the script
 * before anything runs and stops at the first bad line; scriptCommands queues the commands on the
 * host as key presses, time advances, marks and actions; runHeadlessScript then runs the program,
 * whose own polling and waiting makes those steps happen. Actions and the sound callback write the
 * transcript as they run, and the way the program ends picks the closing message and the status.
 */
#include "headless_script.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <sstream>

#include "headless_host.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/program_ending.h"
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

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// A script's own words in a message: bytes that are not printable ASCII show as \xNN, so a binary
// file named by mistake cannot send control codes to the terminal.
std::string quotedEscaped(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Without the cast a byte above 127 could be negative and print as more than two hex digits. A
    // tab shows as \x09 and a quote as \x22, so the closing quote cannot be mistaken.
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

bool parseNumber(const std::string& word, double& value) {
  std::istringstream stream(word);
  stream >> value;
  // The whole word must be used up: 1.5 reads to its end, while 1.5s stops at the s and fails, as
  // does an empty word.
  return stream && stream.eof();
}

}  // namespace

ScriptParse parseScript(std::istream& input) {
  ScriptParse result;
  std::string text;
  int lineNumber = 0;
  double scriptSeconds = 0;
  InputSoundFiles soundFiles;
  const auto fail = [&](const std::string& why) {
    result.error = "line " + std::to_string(lineNumber) + ": " + why;
    return result;
  };
  while (std::getline(input, text)) {
    ++lineNumber;
    // With CRLF line ends, type would otherwise get a carriage return as one more key.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::string verb;
    words >> verb;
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
      // Skips the verb and the one character after it; the rest counts byte by byte, blanks
      // included, so two spaces before hi give three keys. With nothing after the verb, start lies
      // at or past the end and no key is made.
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
      // The sum runs on across zero, which restarts script time but not the clock. A wait of 6e8
      // followed by one of 5e8 fails at the second, as 1.1e9 is over the limit of 1e9.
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
      std::string why;
      // Read while parsing, so a sound that cannot be read is reported here and not in the middle
      // of a run.
      command.samples = soundFiles.read(command.file, why);
      if (!command.samples) return fail("cannot hear " + quotedEscaped(command.file) + ": " + why);
    } else {
      return fail("unknown command " + quotedEscaped(verb));
    }
    result.commands.push_back(std::move(command));
  }
  // getline also stops at the normal end of input; bad() tells a failed read apart. The line named
  // is the one after the last that was read.
  if (input.bad()) {
    ++lineNumber;
    return fail("the script could not be read to its end");
  }
  return result;
}

void scriptCommands(HeadlessHost& host, const Program& program, const std::vector<ScriptCommand>& commands,
                    const HeadlessRunOptions& options, std::ostream& out) {
  // Called when a step runs, not when it is queued, so it shows the time of the run. Actions copy
  // it because this local is gone by then; host, program and out are held by reference and must
  // outlive the run.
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
          // An absolute name, or an empty directory, leaves the path as written. A failed write
          // shows only in the transcript, and the run goes on.
          if (path.is_relative() && !directory.empty()) path = directory / path;
          const bool written = writeScreenPng(program.screen, path.string());
          out << stamp() << "shot " << file << (written ? "" : " failed") << "\n";
        });
        break;
      case ScriptCommand::Kind::hear:
        host.then([&host, samples = command.samples] {
          if (samples) host.feedInput(samples);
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
  // Tests that a latency was given, not its size: a latency of 0 still turns the loop-back on.
  if (options.latencySeconds) {
    host.loopBack = true;
    host.inputDelaySeconds = *options.latencySeconds;
  }
  Program program(host);
  program.fileFolder = options.folder;
  const auto stamp = [&] { return timeText(host.now()) + " "; };
  host.onSound = [&](const HeadlessHost::SoundRecord& sound) {
    // Prints the sound's own start, so transcript times need not rise: a sound placed at 2 for 3.5
    // prints 3.500 before a step at 3 prints 3.000.
    out << timeText(sound.startSeconds) << (sound.beep ? " beep" : " play " + quoted(sound.macro)) << "\n";
  };
  scriptCommands(host, program, commands, options, out);

  int status = 0;
  Ending ending;
  try {
    runProgram(program);
  } catch (...) {
    ending = endingOf(std::current_exception());
  }
  // A stop keeps the status at 0, as finishing does; only a failure changes it.
  switch (ending.kind) {
    case Ending::Kind::finished:
      out << stamp() << (ending.reason == ProgramEnd::Reason::scriptEnded ? "end script\n" : "end quit\n");
      break;
    case Ending::Kind::stopped:
      out << stamp() << "end stop " << quoted(ending.message) << "\n";
      break;
    case Ending::Kind::failed:
      // As the window program reports it: one line, and a status of its own.
      out.flush();
      err << "fretwise-headless: " << ending.message << "\n";
      status = 4;
      break;
  }
  out.flush();
  return status;
}

}  // namespace fw
