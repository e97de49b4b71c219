#include "platform/doorkit/key_input.h"

#include <gtest/gtest.h>

#include <string>

namespace marvolen {
namespace {

// The reply a line of bytes types, as the door library assembles it from keys: characters as
// CP437 bytes, "<" for Enter, "~" for Backspace. With `quiet` the line then falls silent, so
// whatever still waits for more bytes is ended as after a pause in typing.
std::string Typed(const std::string& bytes, bool utf8, bool quiet = true) {
  KeyInput input(utf8);
  std::deque<Key> keys;
  input.Feed(bytes, keys);
  if (quiet) input.Timeout(keys);
  std::string typed;
  for (const Key& key : keys) {
    switch (key.kind) {
      case KeyKind::kChar: typed.push_back(static_cast<char>(key.ch)); break;
      case KeyKind::kEnter: typed += "<"; break;
      case KeyKind::kBackspace: typed += "~"; break;
    }
  }
  return typed;
}

// What each mode stores for what the caller's terminal sends. CP437 0x82 is "é", 0x84 "ä",
// 0xE1 "ß", 0xCD "═"; in UTF-8 "é" is C3 A9.
TEST(KeyInputTest, TypedBytesInBothModes) {
  struct Row {
    const char* what;
    std::string bytes;
    std::string cp437;  // stored in CP437 mode
    std::string utf8;   // stored in UTF-8 mode
  };
  const Row rows[] = {
      {"ASCII", "Move F2-E3\r", "Move F2-E3<", "Move F2-E3<"},
      {"UTF-8 é", "\xC3\xA9", "\x82", "\x82"},
      {"UTF-8 café", "caf\xC3\xA9\r", "caf\x82<", "caf\x82<"},
      {"UTF-8 box line", "\xE2\x95\x90", "\xCD", "\xCD"},
      {"a CP437 high byte", "caf\x82\r", "caf\x82<", "caf<"},
      {"CP437 letters that are no UTF-8", "\x84\xE1\xFE", "\x84\xE1\xFE", ""},
      {"CP437 ß before Enter",
       "Stra\xE1"
       "e\r",
       "Stra\xE1"
       "e<",
       "Strae<"},
      {"malformed: lead cut short", "\xC3z", "\xC3z", "z"},
      {"malformed: stray continuation", "\xA9z", "\xA9z", "z"},
      {"malformed: overlong é", "\xE0\x83\xA9z", "\xE0\x83\xA9z", "z"},
      {"malformed: surrogate", "\xED\xA0\x80z", "\xED\xA0\x80z", "z"},
      {"UTF-8 CP437 lacks (euro)", "\xE2\x82\xAC!", "\xE2\x82\xAC!", "!"},
      {"UTF-8 of a C1 control",
       "\xC2\x9B"
       "a",
       "\xC2\x9B"
       "a",
       "a"},
      {"two characters in a row", "\xC3\xA4\xC3\xA9", "\x84\x82", "\x84\x82"},
      {"escape sequence between", "\xC3\x1b[A\xA9", "\xC3\xA9", ""},
      {"backspace after é", "\xC3\xA9\x7F", "\x82~", "\x82~"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Typed(row.bytes, false), row.cp437);
    EXPECT_EQ(Typed(row.bytes, true), row.utf8);
  }
}

TEST(KeyInputTest, ACp437LeadWaitsForItsNextByteOrAQuietSpell) {
  EXPECT_EQ(Typed("\xE1", false, false), "");  // ß could still begin a UTF-8 character
  EXPECT_EQ(Typed("\xE1", false, true), "\xE1");
  KeyInput input(false);
  std::deque<Key> keys;
  input.Feed("\xC3", keys);
  EXPECT_TRUE(input.Pending());
  input.Feed("\xA9", keys);  // the rest in the next read
  EXPECT_FALSE(input.Pending());
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], (Key{KeyKind::kChar, 0x82}));
}

}  // namespace
}  // namespace marvolen
