/*
 * Checks Utf8ToCp437, which writes a question mark for what it cannot map: one for a whole
 * well-formed character, but one for each byte of a malformed one.
 */
#include "platform/doorkit/cp437.h"

#include <gtest/gtest.h>

namespace marvolen {
namespace {

TEST(Cp437Test, Utf8ToCp437MapsWhatItCanAndMarksTheRest) {
  struct {
    const char* name;
    std::string utf8;
    std::string cp437;
  } cases[] = {
      {"ascii", "Ab 1", "Ab 1"},
      {"two-byte letter", "Jos\xC3\xA9", "Jos\x82"},
      {"three-byte box line", "\xE2\x94\x80", "\xC4"},
      {"no control byte for a face", "\xE2\x98\xBA", "?"},
      {"no-break space is never made", "\xC2\xA0", "?"},
      {"cut short at the end", "A\xE2\x94", "A??"},
      {"lead followed by ascii",
       "\xC3"
       "A",
       "?A"},
      {"stray continuation", "\x80", "?"},
      {"overlong lead", "\xC0\xAF", "??"},
      {"lead beyond four bytes", "\xF8\x88\x80\x80\x80", "?????"},
      {"four-byte character", "\xF0\x9F\x98\x80", "?"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Utf8ToCp437(row.utf8), row.cp437);
  }
}

}  // namespace
}  // namespace marvolen
