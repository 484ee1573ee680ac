#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

// Reads the fields of the program's text files (the setup file and the song file) from their bytes,
// not from lines; the bytes come from wherever the caller has them (a file read whole, a test's
// text), so the reader itself never touches a file:
// - a field ends at a comma or a line end (CR, LF or CR LF); a number field also ends at a blank;
// - blanks in front of a field are skipped, and the separator after it is taken with the blanks
//   around it, so "1, 2" reads like the same numbers on two lines;
// - a text field in double quotes runs to the next double quote and may hold commas, blanks and
//   line ends; anything between its closing quote and the separator is dropped. An unquoted text
//   runs to the next comma or line end, blanks at its end included. A text holds at most 255
//   characters; the rest of a longer one is read as the next field;
// - a number field gives the number its text begins with (sign, digits, point, exponent), 0 when
//   it begins with none (a word, an empty line): that is not an error. A number field longer than
//   255 characters is longer than any number is written: it is read past and gives NaN, which no
//   setting and no record takes, so the file reads as corrupt;
// - a field is missing when the bytes end before it starts. A number or a quoted text cut off by
//   the end still counts; an unquoted text cut off by it is missing.
class FieldReader {
 public:
  static constexpr std::size_t kMaxTextLength = 255;
  static constexpr std::size_t kMaxNumberLength = 255;

  // The reader only looks at the bytes; they must outlive it.
  explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

  std::optional<double> readNumber();
  std::optional<std::string> readText();
  // True when only blanks and line ends are left.
  bool atEnd();
  // How many bytes the fields read so far took, their separators included: where the next one starts.
  std::size_t offset() const { return at_; }

 private:
  // The next byte without taking it, or -1 at the end.
  int peek() const { return at_ < bytes_.size() ? static_cast<unsigned char>(bytes_[at_]) : -1; }
  // Skips blanks; false when the bytes end first.
  bool skipBlanks();
  // Takes the separator after a field: blanks, then one comma or one line end.
  void takeSeparator();

  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace fw
