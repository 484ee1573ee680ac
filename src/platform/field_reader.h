#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace fw {

class SequentialFile;

// Reads the fields of the program's text files (the setup file and the song file) from a stream of
// bytes, not of lines:
// - a field ends at a comma or a line end (CR, LF or CR LF); a number field also ends at a blank;
// - blanks in front of a field are skipped, and the separator after it is taken with the blanks
//   around it, so "1, 2" reads like the same numbers on two lines;
// - a text field in double quotes runs to the next double quote and may hold commas, blanks and
//   line ends; anything between its closing quote and the separator is dropped. An unquoted text
//   runs to the next comma or line end, blanks at its end included. A text holds at most 255
//   characters; the rest of a longer one is read as the next field;
// - a number field gives the number its text begins with (sign, digits, point, exponent), 0 when
//   it begins with none (a word, an empty line): that is not an error;
// - a field is missing when the file ends before it starts. A number or a quoted text cut off by
//   the end of the file still counts; an unquoted text cut off by it is missing.
class FieldReader {
 public:
  static constexpr std::size_t kMaxTextLength = 255;

  explicit FieldReader(SequentialFile& file) : file_(file) {}

  std::optional<double> readNumber();
  std::optional<std::string> readText();
  // True when only blanks and line ends are left.
  bool atEnd();

 private:
  // Skips blanks; false when the file ends first.
  bool skipBlanks();
  // Takes the separator after a field: blanks, then one comma or one line end.
  void takeSeparator();

  SequentialFile& file_;
};

}  // namespace fw
