/*
 * Checks leadingNumber against a table of texts: it reads as far as a number goes and ignores the
 * rest.
 */
#include "platform/decimal_text.h"

#include <gtest/gtest.h>

namespace fw {
namespace {

TEST(LeadingNumber, ReadsTheLongestLeadingNumberAndZeroForAnythingElse) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"5", 5},    {" 0", 0},    {" 05", 5},       {" 11", 11},        {"12", 12},  {"-1", -1},
      {"+3", 3},   {"2.5", 2.5}, {".5", 0.5},      {"7.", 7},          {"1e1", 10}, {"2E-1", 0.2},
      {"2e", 2},   {"3e+", 3},   {"12abc", 12},    {"  42  ", 42},     {"", 0},     {"abc", 0},
      {"-", 0},    {".", 0},     {"- 5", 0},       {"inf", 0},         {"nan", 0},  {"0x1A", 0},
      {"\x1b", 0}, {"1,5", 1},   {"150\r\n", 150}, {"-0.25e1x", -2.5},
  };
  // An exponent without digits is left out, so "2e" gives 2, and "0x1A" stops at the x and gives
  // 0.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace fw
