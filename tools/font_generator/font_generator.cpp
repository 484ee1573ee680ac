// Builds the program's 8 x 16 screen font from GNU Unifont's unifont.hex: for each of the 256 codes
// of the PC character set, the Unifont glyph of its Unicode character. Writes a C++ source file.
//
// usage: fretwise_font_generator unifont.hex font_data.cpp

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "platform/cp437.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fretwise_font_generator unifont.hex font_data.cpp\n";
    return 2;
  }
  std::ifstream hex(argv[1]);
  if (!hex) {
    std::cerr << "cannot read " << argv[1] << " (GNU Unifont, Debian package 'unifont')\n";
    return 1;
  }
  std::map<std::uint32_t, std::string> wanted;
  for (std::uint32_t code : fw::kCp437ToUnicode) wanted[code] = "";
  std::string line;
  while (std::getline(hex, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::uint32_t code = static_cast<std::uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    const auto found = wanted.find(code);
    if (found != wanted.end()) found->second = line.substr(colon + 1);
  }

  std::ostringstream out;
  out << "// Generated from GNU Unifont by fretwise_font_generator when the program is built; do not edit.\n"
         "#include \"platform/font.h\"\n\nnamespace fw {\n\nnamespace {\n"
         "constexpr std::array<Glyph, 256> kFont{{\n";
  for (std::size_t index = 0; index < fw::kCp437ToUnicode.size(); ++index) {
    const std::uint32_t code = fw::kCp437ToUnicode[index];
    std::string bits = code == 0 ? std::string(32, '0') : wanted[code];
    if (bits.size() != 32) {
      std::cerr << "unifont.hex has no 8 x 16 glyph for U+" << std::hex << code << " (code " << std::dec
                << index << ")\n";
      return 1;
    }
    out << "    {{";
    for (int row = 0; row < 16; ++row) {
      out << "0x" << bits.substr(static_cast<std::size_t>(row) * 2, 2) << (row < 15 ? "," : "");
    }
    out << "}},  // " << index << "\n";
  }
  out << "}};\n}  // namespace\n\nconst std::array<Glyph, 256>& screenFont() { return kFont; }\n\n}  // "
         "namespace fw\n";

  std::ofstream file(argv[2]);
  file << out.str();
  if (!file) {
    std::cerr << "cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
