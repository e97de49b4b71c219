/*
 * Feeds KeyDecoder single bytes and checks which keys come out of plain typing, line ends, control
 * bytes, escape sequences and UTF-8. The decoder keeps state between bytes: Feed returns a key,
 * asks for more, or says the bytes were no key, while Pending tells whether a sequence is open and
 * Timeout closes it. The tables go through a helper that starts a fresh decoder for each row, and
 * the last test steps through the states by hand.
 */
#include "platform/doorkit/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace marvolen {
namespace {

// What a line of bytes types: characters as themselves, "<" for Enter, "~" for Backspace.
std::string Typed(const std::string& bytes, bool utf8 = false) {
  KeyDecoder decoder(utf8);
  std::string typed;
  for (char c : bytes) {
    DecodeResult result = decoder.Feed(static_cast<unsigned char>(c));
    // Bytes that only continue a sequence and sequences that end without a key are both skipped,
    // so the result shows nothing of what the decoder swallowed.
    if (result.outcome != Decoded::kKey) continue;
    switch (result.key.kind) {
      case KeyKind::kChar: typed.push_back(static_cast<char>(result.key.ch)); break;
      case KeyKind::kEnter: typed += "<"; break;
      case KeyKind::kBackspace: typed += "~"; break;
    }
  }
  // Closes whatever the line left open. The typed text is already complete here, so an unfinished
  // sequence adds nothing to it.
  decoder.Timeout();
  return typed;
}

TEST(KeyDecoderTest, HostileLines) {
  struct {
    const char* name;
    // A std::string and not a C string, because some rows contain a NUL byte, which would end a C
    // string early. The row for CR NUL passes its length of 5 for the same reason.
    std::string bytes;
    std::string typed;
  } cases[] = {
      {"plain", "b1\r", "b1<"},
      {"cr lf is one enter", "a\r\nb\r\n", "a<b<"},
      {"cr nul is one enter", std::string("a\r\0b\r", 5), "a<b<"},
      {"lf alone", "a\nb\n", "a<b<"},
      {"cr cr is two", "\r\r", "<<"},
      {"every control byte",
       std::string("\x01\x02\x03\x04\x05\x06\x07\x0b\x0c\x0e\x0f") +
           "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1c\x1d\x1e\x1f" + std::string(1, '\0') +
           "\x09" + "ok",
       "ok"},
      {"byte 255",
       "a\xFF"
       "b",
       "ab"},
      {"backspace and delete", "ab\b\x7F", "ab~~"},
      {"arrow keys", "\x1b[A\x1b[B\x1b[C\x1b[Dx", "x"},
      {"cursor report", "\x1b[24;80Rq", "q"},
      {"sgr with intermediates", "\x1b[?25h\x1b[1;31mz", "z"},
      {"ss3 keys", "\x1bOP\x1bOAy", "y"},
      {"alt key", "\x1bxk", "k"},
      {"esc with intermediate", "\x1b(Bm", "m"},
      {"osc title ended by bel", "\x1b]0;evil\x07n", "n"},
      {"osc ended by st", "\x1b]2;evil\x1b\\n", "n"},
      {"dcs string", "\x1bPq#0;2;0;0;0\x1b\\v", "v"},
      {"esc then enter", "\x1b\r", "<"},
      {"esc esc [ A", "\x1b\x1b[Aw", "w"},
      {"cp437 letters kept", "\x84\xE1\xFE", "\x84\xE1\xFE"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Typed(row.bytes), row.typed);
  }
}

TEST(KeyDecoderTest, Utf8ModeDecodesToCp437) {
  struct {
    const char* name;
    std::string bytes;
    std::string typed;
  } cases[] = {
      {"umlaut", "\xC3\xA4", "\x84"},           // ä
      {"sharp s", "\xC3\x9F", "\xE1"},          // ß
      {"box drawing", "\xE2\x95\x90", "\xCD"},  // ═
      {"no cp437 form",
       "\xE2\x82\xAC"
       "a",
       "a"},  // €
      {"c1 control",
       "\xC2\x9B"
       "a",
       "a"},  // U+009B, a CSI in disguise
      {"stray continuation", "\x80\xBFz", "z"},
      {"cut short by ascii", "\xC3z", "z"},
      {"four bytes",
       "\xF0\x9F\x98\x80"
       "b",
       "b"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // With the flag set, C3 A4 becomes the single byte 84. The default mode used in the table
    // above passes the CP437 letters through as they are.
    EXPECT_EQ(Typed(row.bytes, true), row.typed);
  }
}

TEST(KeyDecoderTest, NeedMoreInsideSequencesAndLoneEscTimesOut) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.Feed(27).outcome, Decoded::kNeedMore);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Feed('[').outcome, Decoded::kNeedMore);
  EXPECT_EQ(decoder.Feed('1').outcome, Decoded::kNeedMore);
  // The tilde is the final byte of ESC [ 1 ~, so the sequence is used up as a whole and nothing
  // stays pending.
  EXPECT_EQ(decoder.Feed('~').outcome, Decoded::kNotAKey);
  EXPECT_FALSE(decoder.Pending());

  EXPECT_EQ(decoder.Feed(27).outcome, Decoded::kNeedMore);
  decoder.Timeout();  // a lone ESC
  // The same bracket continued a sequence above. After the timeout the ESC is forgotten, so it is
  // now an ordinary character.
  DecodeResult after = decoder.Feed('[');
  EXPECT_EQ(after.outcome, Decoded::kKey);
  EXPECT_EQ(after.key, (Key{KeyKind::kChar, '['}));
}

}  // namespace
}  // namespace marvolen
