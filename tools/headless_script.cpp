#include "headless_script.h"

#include <cstdio>
#include <filesystem>
#include <istream>
#include <map>
#include <ostream>
#include <sstream>

#include "platform/headless_host.h"
#include "platform/program_end.h"
#include "platform/screen_text.h"
#include "png_writer.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell/state_report.h"

namespace fw {

namespace {

std::string extended(int scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

const std::map<std::string, std::string>& namedKeys() {
  static const std::map<std::string, std::string> keys = [] {
    std::map<std::string, std::string> map{
        {"esc", "\x1b"},         {"enter", "\r"},        {"space", " "},         {"bs", "\b"},
        {"tab", "\t"},           {"up", extended(72)},   {"down", extended(80)}, {"left", extended(75)},
        {"right", extended(77)}, {"home", extended(71)}, {"end", extended(79)},  {"pgup", extended(73)},
        {"pgdn", extended(81)},  {"ins", extended(82)},  {"del", extended(83)},
    };
    for (int n = 1; n <= 10; ++n) map["f" + std::to_string(n)] = extended(58 + n);
    return map;
  }();
  return keys;
}

std::string timeText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

bool parseNumber(const std::string& word, double& value) {
  std::istringstream stream(word);
  stream >> value;
  return stream && stream.eof();
}

}  // namespace

std::string keyFromName(const std::string& name) {
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) return name;
  const auto found = namedKeys().find(name);
  return found == namedKeys().end() ? "" : found->second;
}

ScriptParse parseScript(std::istream& input) {
  ScriptParse result;
  std::string text;
  int lineNumber = 0;
  const auto fail = [&](const std::string& why) {
    result.error = "line " + std::to_string(lineNumber) + ": " + why;
    return result;
  };
  while (std::getline(input, text)) {
    ++lineNumber;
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
        const std::string key = keyFromName(name);
        if (key.empty()) return fail("unknown key \"" + name + "\"");
        command.keys.push_back(key);
      }
      if (command.keys.empty()) return fail("key needs at least one key");
    } else if (verb == "type") {
      command.kind = ScriptCommand::Kind::keys;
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
    } else {
      return fail("unknown command \"" + verb + "\"");
    }
    result.commands.push_back(std::move(command));
  }
  return result;
}

void runHeadlessScript(const std::vector<ScriptCommand>& commands, const HeadlessRunOptions& options,
                       std::ostream& out) {
  HeadlessHost host(options.timeOfDay);
  Program program(host);
  const auto stamp = [&] { return timeText(host.now()) + " "; };
  host.onSound = [&](const HeadlessHost::SoundRecord& sound) {
    out << timeText(sound.startSeconds) << (sound.beep ? " beep" : " play " + quoted(sound.macro)) << "\n";
  };

  for (const ScriptCommand& command : commands) {
    switch (command.kind) {
      case ScriptCommand::Kind::keys:
        host.pressKeys(command.keys);
        break;
      case ScriptCommand::Kind::wait:
        host.advance(command.seconds);
        break;
      case ScriptCommand::Kind::text:
        host.then([&] {
          out << stamp() << "text\n";
          for (int row = 1; row <= kTextRows; ++row) {
            char number[4];
            std::snprintf(number, sizeof number, "%02d", row);
            out << number << " " << screenRow(program.screen, row) << "\n";
          }
        });
        break;
      case ScriptCommand::Kind::pixel:
        host.then([&, x = command.x, y = command.y] {
          out << stamp() << "pixel " << x << " " << y << " " << program.screen.point(x, y) << "\n";
        });
        break;
      case ScriptCommand::Kind::shot:
        host.then([&, file = command.file] {
          std::filesystem::path path(file);
          if (path.is_relative() && !options.shotDirectory.empty()) path = options.shotDirectory / path;
          const bool written = writeScreenPng(program.screen, path.string());
          out << stamp() << "shot " << file << (written ? "" : " failed") << "\n";
        });
        break;
      case ScriptCommand::Kind::state:
        host.then([&] {
          out << stamp() << "state\n";
          for (const auto& [name, value] : describeState(program)) out << name << "=" << value << "\n";
        });
        break;
    }
  }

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
  }
  out.flush();
}

}  // namespace fw
