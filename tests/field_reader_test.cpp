/*
 * Checks FieldReader against a table of file contents and the fields they should give. The
 * expected list does double duty: each Read says whether to ask for a number or a text, and what
 * should come back. Results and expectations are both turned into short strings, so a value, a
 * missing field and a number that is not one can be compared alike and read easily in a failure.
 */
#include "platform/field_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fw {
namespace {

// One read: a number or a text, and what it gives, as the test reports it ("number 150",
// "missing text").
struct Read {
  bool number;
  std::string expected;
};

// Default stream formatting keeps six significant digits, so values that differ only beyond those
// would compare equal here.
std::string numberText(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

Read Number(double value) {
  return {true, "number " + numberText(value)};
}
Read Number() {
  return {true, "missing number"};
}
// A number field longer than any number: read past, giving NaN.
Read NoNumber() {
  // Compared as text because NaN is not equal even to itself.
  return {true, "number nan"};
}
Read Text(const std::string& value) {
  return {false, "text \"" + value + "\""};
}
Read Text() {
  return {false, "missing text"};
}

// Reads the contents with the kinds of field the expected reads name, and says what each gave.
std::vector<std::string> readAll(const std::string& contents, const std::vector<Read>& kinds) {
  // One reader serves the whole list, so each read also tests where the one before it stopped.
  // Reading "\"ab\"cd,7" as a text and then a number gives 7 only if the cd was passed over with
  // the text.
  FieldReader fields(contents);
  std::vector<std::string> reads;
  for (const Read& kind : kinds) {
    if (kind.number) {
      const std::optional<double> value = fields.readNumber();
      // An empty optional means that the contents ran out, which differs from a field that reads
      // as 0 or NaN.
      reads.push_back(value ? "number " + numberText(*value) : "missing number");
    } else {
      const std::optional<std::string> value = fields.readText();
      reads.push_back(value ? "text \"" + *value + "\"" : "missing text");
    }
  }
  return reads;
}

TEST(FieldReader, ReadsFieldsByTheRulesOfTheProgramsFiles) {
  // 300 is 255 + 45: the first text read takes 255 characters and the second the remaining 45.
  const std::string long300(300, 'x');
  // Many lists end with one read too many, to see the end reported as missing rather than as 0.
  // The limit for numbers is tried on both sides: 252 zeros and "150" make 255 characters and
  // still give 150, while 253 zeros make 256 and give NaN. The case with a zero byte passes its
  // length, 6, since the string would otherwise end at that byte.
  struct Case {
    const char* name;
    std::string contents;
    std::vector<Read> expected;  // also says which kind each read is
  } cases[] = {
      {"numbers on lines", "150\r\n1\r\n", {Number(150), Number(1), Number()}},
      {"LF and CR alone end lines too", "1\n2\r3", {Number(1), Number(2), Number(3)}},
      {"comma and blanks read like a line end", "1, 2 ,3", {Number(1), Number(2), Number(3)}},
      {"blanks end a number and separate numbers", "150  \r\n7 8\r\n", {Number(150), Number(7), Number(8)}},
      {"tabs count as blanks", "\t4\t,\t5", {Number(4), Number(5)}},
      {"a word or an empty line reads as 0", "abc\r\n\r\n12x\r\n", {Number(0), Number(0), Number(12)}},
      {"sign, point and exponent", "-2.5e1,+.5", {Number(-25), Number(0.5)}},
      {"a number cut off by the end of the file counts", "42", {Number(42), Number()}},
      {"only blanks left is the end", "5\r\n   ", {Number(5), Number()}},
      {"quoted text keeps commas and blanks", "\"a, b \"\r\n1", {Text("a, b "), Number(1)}},
      {"nothing after the closing quote belongs to a field", "\"ab\"cd,7", {Text("ab"), Number(7)}},
      {"a quoted text cut off by the end of the file counts", "\"Ionian\"", {Text("Ionian"), Text()}},
      {"an unquoted text keeps its trailing blanks", "Both  \r\nx", {Text("Both  "), Text()}},
      {"an unquoted text cut off by the end of the file is missing", "Ionian", {Text()}},
      {"leading blanks are not part of a text", "   \"N\"", {Text("N")}},
      {"an empty quoted text", "\"\",\"\"\r\n", {Text(""), Text("")}},
      {"a long text is cut at 255 and the rest is the next field",
       long300 + "\r\n",
       {Text(std::string(255, 'x')), Text(std::string(45, 'x')), Text()}},
      {"a quoted line end is text", "\"a\r\nb\"", {Text("a\r\nb")}},
      {"a number field of 255 characters is still a number",
       std::string(252, '0') + "150,7",
       {Number(150), Number(7)}},
      {"a longer one is no number, and reading goes on after it",
       std::string(253, '0') + "150,7\r\n1" + std::string(100000, '0') + " 8",
       {NoNumber(), Number(7), NoNumber(), Number(8), Number()}},
      {"any byte but a separator belongs to the field",
       std::string("\0\xff"
                   "1,\x1a"
                   "2",
                   6),
       {Number(0), Number(0), Number()}},
      {"the empty file", "", {Number(), Text()}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> reads = readAll(c.contents, c.expected);
    // Stops here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(reads.size(), c.expected.size());
    for (std::size_t i = 0; i < reads.size(); ++i)
      EXPECT_EQ(reads[i], c.expected[i].expected) << c.name << ", field " << i + 1;
  }
}

}  // namespace
}  // namespace fw
