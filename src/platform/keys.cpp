/*
 * Turns a key's name into the code string the program receives for that key, with a direct case
 * for one printable character and a linear search of a table for the rest.
 */
#include "platform/keys.h"

#include <array>
#include <utility>

namespace fw::keys {

std::optional<std::string> fromName(std::string_view name) {
  // A blank is 32 and fails this test, so the space key is found only as "space".
  if (name.size() == 1 && name[0] > 32 && name[0] < 127) return std::string(name);
  static const std::array<std::pair<std::string_view, std::string>, 25> kNamed{{
      {"esc", escape},       {"enter", enter},    {"space", space},    {"bs", backspace},
      {"tab", tab},          {"up", up},          {"down", down},      {"left", left},
      {"right", right},      {"home", home},      {"end", end},        {"pgup", pageUp},
      {"pgdn", pageDown},    {"ins", insert},     {"del", del},        {"f1", function(1)},
      {"f2", function(2)},   {"f3", function(3)}, {"f4", function(4)}, {"f5", function(5)},
      {"f6", function(6)},   {"f7", function(7)}, {"f8", function(8)}, {"f9", function(9)},
      {"f10", function(10)},
  }};
  for (const auto& [keyName, code] : kNamed) {
    if (keyName == name) return code;
  }
  return std::nullopt;
}

}  // namespace fw::keys
