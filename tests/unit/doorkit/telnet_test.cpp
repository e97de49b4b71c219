/*
 * Feeds telnet byte streams to a TelnetParser and checks which bytes come out as data, once
 * negotiation commands and subnegotiations are taken out. Most tests are tables: each row gets a
 * fresh parser, and its output is compared with the expected string. The parser carries its state
 * from one Feed to the next and appends to the caller's string, which is how the tests cut one
 * stream into pieces or give the pieces arrival times. The last test passes the parsed data on
 * through a KeyDecoder and counts the keys.
 */
#include "platform/doorkit/telnet.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/doorkit/key_decoder.h"

namespace marvolen {
namespace {

using namespace std::string_literals;

// A string rather than a char, so that it can start a chain of + with literals.
const std::string kIac(1, '\xFF');

// Parses the bytes in a single Feed with no arrival time, on a parser that holds nothing from
// earlier cases.
std::string DataOf(const std::string& bytes) {
  TelnetParser parser;
  std::string data;
  parser.Feed(bytes, data);
  return data;
}

// WILL, WONT, DO and DONT take an option byte after the command, while F1 and F9 do not, so the
// "v" right after F9 must survive. Inside a subnegotiation a doubled IAC does not end it: the "q"
// after the pair is still swallowed, up to IAC F0.
TEST(TelnetTest, CommandsRemovedAndIacIacIsOneByte) {
  struct {
    const char* name;
    std::string bytes;
    std::string data;
  } cases[] = {
      {"iac iac", "a" + kIac + kIac + "b",
       "a\xFF"
       "b"},
      {"will echo",
       kIac + "\xFB\x01"
              "x",
       "x"},
      {"do sga", "x" + kIac + "\xFD\x03", "x"},
      {"wont dont",
       kIac + "\xFC\x01" + kIac +
           "\xFE\x01"
           "y",
       "y"},
      {"naws subnegotiation",
       kIac + "\xFA\x1F\x00\x50\x00\x18"s + kIac +
           "\xF0"
           "z",
       "z"},
      {"iac iac inside sb",
       kIac + "\xFA\x18" + kIac + kIac + "q" + kIac +
           "\xF0"
           "w",
       "w"},
      {"two-byte commands",
       kIac + "\xF1" + kIac +
           "\xF9"
           "v",
       "v"},  // NOP, GA
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DataOf(row.bytes), row.data);
  }
}

// An IAC SB that never ends, or runs on past any real negotiation, is dropped at
// kMaxSubnegotiation bytes: the bytes after that are the caller's again.
TEST(TelnetTest, OverlongSubnegotiationIsDroppedAndTheDataAfterItRead) {
  // The count starts after IAC SB and includes the closing IAC F0, so cap - 2 filler bytes plus
  // those two make exactly cap. With cap filler bytes and no end, the next byte is already data.
  const std::size_t cap = TelnetParser::kMaxSubnegotiation;
  const std::string sb = kIac + "\xFA";
  const std::string se = kIac + "\xF0";
  struct {
    const char* name;
    std::string bytes;
    std::string data;
  } cases[] = {
      {"longest that is still one", sb + std::string(cap - 2, 'a') + se + "z", "z"},
      {"unterminated, inside the cap", sb + std::string(cap, 'a'), ""},
      {"unterminated, first byte past the cap", sb + std::string(cap, 'a') + "M\r1\r", "M\r1\r"},
      {"its late end is a two-byte command", sb + std::string(cap, 'a') + "ok" + se + "!", "ok!"},
      {"commands after it are still removed",
       sb + std::string(cap, 'a') + kIac + "\xFB\x01" + "x" + kIac + kIac, "x\xFF"},
      {"an IAC pair at the cap ends it", sb + std::string(cap - 1, 'a') + kIac + "\xF0" + "y", "y"},
      {"a new subnegotiation counts afresh",
       sb + std::string(cap - 2, 'a') + se + sb + std::string(cap - 2, 'b') + se + "w", "w"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DataOf(row.bytes), row.data);
    // Byte by byte, as a slow line delivers it.
    TelnetParser parser;
    std::string data;
    for (char c : row.bytes) parser.Feed(std::string_view(&c, 1), data);
    EXPECT_EQ(data, row.data);
  }
}

// A subnegotiation still open kSubnegotiationSeconds after its IAC SB arrived is dropped: what
// arrives from then on is read as data, the cap notwithstanding. Each row is pieces of input with
// the (virtual) second each arrives at.
TEST(TelnetTest, SubnegotiationOpenTooLongIsDroppedAndLaterBytesRead) {
  const double limit = TelnetParser::kSubnegotiationSeconds;
  const std::string sb = kIac + "\xFA";
  const std::string se = kIac + "\xF0";
  // The s suffix keeps the 00 byte; a plain literal would stop there and lose the 50 after it.
  const std::string naws_start = sb + "\x1F\x00\x50"s;  // no end, as a hostile caller sends it
  struct Piece {
    double at;
    std::string bytes;
  };
  // In the row where a new one counts from its own start, the second opens at limit - 0.5. At
  // limit + 1 it has been open for 1.5 seconds, so "c" is swallowed; at 2 * limit it has been open
  // for limit + 0.5, so "d" is data.
  struct {
    const char* name;
    std::vector<Piece> pieces;
    std::string data;
  } cases[] = {
      {"keys just inside the limit are still part of it",
       {{0, naws_start}, {limit - 0.01, "Q\r"}},
       ""},
      {"keys at the limit are read", {{0, naws_start}, {limit, "\rQ\r"}}, "\rQ\r"},
      {"keys past it are read, those before not",
       {{0, naws_start}, {1, "x"}, {limit + 5, "\r"}, {limit + 6, "Q"}},
       "\rQ"},
      {"bytes in the same read as its start stay in it, up to the cap",
       {{0, naws_start + "QQ"}, {limit, "M"}},
       "M"},
      {"a late end is data", {{0, naws_start}, {limit + 1, se + "z"}}, "z"},
      {"an IAC it ended on is dropped with it",
       {{0, naws_start + kIac}, {limit, "\xF0z"}},
       "\xF0z"},
      {"commands after it are removed again",
       {{0, naws_start}, {limit, kIac + "\xFB\x01" + "y" + kIac + kIac}},
       "y\xFF"},
      {"one ended in time is a negotiation", {{0, naws_start}, {limit - 0.5, se}, {10, "k"}}, "k"},
      {"a new one counts from its own start",
       {{0, sb + "a" + se}, {limit - 0.5, sb + "b"}, {limit + 1, "c"}, {2 * limit, "d"}},
       "d"},
      {"the cap still holds inside the time",
       {{0, sb + std::string(TelnetParser::kMaxSubnegotiation, 'a')}, {0.5, "M\r"}},
       "M\r"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // One parser serves all the pieces of a row, since the open subnegotiation and its start time
    // must last between Feed calls.
    TelnetParser parser;
    std::string data;
    for (const Piece& piece : row.pieces) parser.Feed(piece.bytes, data, piece.at);
    EXPECT_EQ(data, row.data);
  }
}

TEST(TelnetTest, CommandsSplitAtEveryOffsetAreStillRemoved) {
  // Literals are split before B, C and E because a hex escape takes in every hex digit that
  // follows it.
  const std::string stream = "A" + kIac +
                             "\xFB\x01"
                             "B" +
                             kIac + "\xFA\x1F\x00\x50\x00\x18"s + kIac +
                             "\xF0"
                             "C" +
                             kIac + kIac + "D" + kIac +
                             "\xF1"
                             "E";
  const std::string expected =
      "AB"
      "C\xFF"
      "DE";
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    // Starting at cut allows empty pieces too. The 21-byte stream gives 253 pairs of cuts, which
    // include splits between an IAC and its command and inside the subnegotiation.
    for (std::size_t second = cut; second <= stream.size(); ++second) {
      SCOPED_TRACE(std::to_string(cut) + "," + std::to_string(second));
      TelnetParser parser;
      std::string data;
      parser.Feed(std::string_view(stream).substr(0, cut), data);
      parser.Feed(std::string_view(stream).substr(cut, second - cut), data);
      parser.Feed(std::string_view(stream).substr(second), data);
      ASSERT_EQ(data, expected);
    }
  }
}

TEST(TelnetTest, CrNulAndCrLfFromATelnetClientAreOneEnter) {
  // The explicit length 3 keeps the NUL after the CR, which the literal alone would lose.
  std::string data = DataOf(std::string("m\r\0", 3) + kIac + "\xFD\x01" + "q\r\n");
  KeyDecoder decoder;
  int enters = 0;
  std::string chars;
  for (char c : data) {
    DecodeResult result = decoder.Feed(static_cast<unsigned char>(c));
    // Bytes that complete no key are skipped. A NUL or LF taken as a second Enter would raise the
    // count above 2.
    if (result.outcome != Decoded::kKey) continue;
    if (result.key.kind == KeyKind::kEnter) ++enters;
    if (result.key.kind == KeyKind::kChar) chars.push_back(static_cast<char>(result.key.ch));
  }
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(chars, "mq");
}

}  // namespace
}  // namespace marvolen
