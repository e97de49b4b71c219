/*
 * Checks how a typed reply becomes a whole number, including fractions, trailing text and values
 * out of range.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

namespace marvolen {
namespace {

TEST(NumberText, ReadsTheWayRepliesAreRead) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"3", 3},   {" 3", 3},  {"3rd", 3}, {"0", 0},     {"abc", 0},     {"", 0},
      {"2.6", 3}, {"2.5", 2}, {"-4", -4}, {"12x5", 12}, {"  100", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The fallback 9999 lies outside the range, so text without digits is seen to read as 0, not
    // as the fallback.
    EXPECT_EQ(ReadWholeNumber(c.text, -1000, 1000, 9999), c.expected);
  }
  EXPECT_EQ(ReadWholeNumber("99999999999", 1, 100, -1), -1);
}

}  // namespace
}  // namespace marvolen
