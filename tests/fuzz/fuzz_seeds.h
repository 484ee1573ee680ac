#pragma once

// The seed inputs of the fuzz targets, from the test fixtures and the kinds of script the tests
// run: the corpus make fuzz starts from, and inputs the suite runs through every target.

#include <string>
#include <string_view>
#include <vector>

#include "fixture_files.h"

namespace fw::fuzz {

struct Seed {
  std::string_view target;
  std::string contents;
};

inline std::vector<Seed> seeds() {
  const std::string past(fw::kPastStartUpScript);
  std::vector<Seed> all = {
      {"music_macro", "t150\nmlo1 c4\nmlo1 d+8e-16\n"},
      {"music_macro", "t 40 mlo0 e2\nmso3 e16p4\nmn t255 o6 b64\n"},
      {"music_macro", "mlpp1p2p4p8p16\nt32 ml o2 a1 a1 a1\n"},
      {"leading_number", " 150"},
      {"leading_number", "-2.5e3xyz"},
      {"leading_number", "+.5E-2"},
      {"leading_number", "12e"},
      {"edit_line", std::string("\b\b\bsng\r")},
      {"edit_line", std::string("ab\x1b")},
      {"edit_line", std::string("\0H\0;x\t\x7f\r", 8)},
      {"headless_script", past + "key s\nkey p\nwait 10\nkey e\nwait 1\ntext\n"},
      {"headless_script", past + "key s\nkey s\nwait 2\nkey space\nkey space\nkey r\nkey o\nkey e\nkey e\n"},
      {"headless_script", past + "key s\nkey m\nkey r\nkey p\nwait 3\nkey e\nkey m\nkey esc\nkey e\n"},
      {"headless_script", past + "key a\nkey x\nkey q\nkey n\nkey q\nkey y\n"},
      {"headless_script", past + "wait 2.5\nkey x\npixel 160 120\nstate\n"},
  };
  // The files a run starts with, as further text for the readers that take text.
  for (const fw::FixtureFile& file : fw::kStandardFixtures) {
    all.push_back({"leading_number", std::string(file.contents)});
    all.push_back({"edit_line", std::string(file.contents)});
  }
  return all;
}

}  // namespace fw::fuzz
