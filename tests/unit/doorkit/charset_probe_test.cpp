/*
 * Plays the terminal for CharsetProbe and checks how the cursor column reported back tells UTF-8
 * from CP437. Feed separates the report from the keys typed around it, answer and column give the
 * result, and TakeTypeAhead hands over the remaining bytes. Check applies the deadline to a time
 * passed in, so nothing here waits. Once an answer or the deadline has settled the matter, a later
 * report is treated as ordinary input.
 */
#include "platform/doorkit/charset_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marvolen {
namespace {

constexpr double kStart = 100.0;

// What a terminal emulator shows for the probe and answers: the columns the bytes between the
// request's CR and its ESC take, counted as UTF-8 characters or as CP437 bytes, plus one.
std::string Answer(bool utf8) {
  std::string_view request = CharsetProbe::kRequest;
  // The text starts at index 1, after the CR, so its length is the index of the first ESC less
  // one.
  std::string_view shown = request.substr(1, request.find('\x1b') - 1);
  int columns = 0;
  for (char c : shown) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and take no column of their own, while
    // in CP437 each byte takes one. A two-byte character thus adds one column in UTF-8 and two in
    // CP437.
    if (!utf8 || (static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  }
  return "\x1b[7;" + std::to_string(columns + 1) + "R";
}

TEST(CharsetProbeTest, TheAnswerDecidesAndTheKeysAroundItAreKept) {
  const std::string utf8 = Answer(true);
  const std::string cp437 = Answer(false);
  // These two stop the test on failure, because the rows below are built from both strings. One
  // column shown leaves the cursor in column 2, two leave it in column 3.
  ASSERT_EQ(utf8, "\x1b[7;2R");
  ASSERT_EQ(cp437, "\x1b[7;3R");
  struct Row {
    const char* what;
    std::vector<std::string> pieces;  // as the line delivers them
    ProbeAnswer answer;
    int column;
    std::string type_ahead;
  };
  const Row rows[] = {
      {"UTF-8 terminal", {utf8}, ProbeAnswer::kUtf8, 2, ""},
      {"CP437 terminal", {cp437}, ProbeAnswer::kCp437, 3, ""},
      {"a BBS converting CP437 for a UTF-8 caller", {"\x1b[24;3R"}, ProbeAnswer::kCp437, 3, ""},
      {"answer in one-byte pieces",
       {"\x1b", "[", "1", "2", ";", "2", "R"},
       ProbeAnswer::kUtf8,
       2,
       ""},
      {"keys before and after", {"\r" + utf8 + "G\r"}, ProbeAnswer::kUtf8, 2, "\rG\r"},
      {"keys split around the answer", {"ab\x1b[1", ";3Rc"}, ProbeAnswer::kCp437, 3, "abc"},
      {"an arrow key first", {"\x1b[A" + utf8}, ProbeAnswer::kUtf8, 2, "\x1b[A"},
      {"a lone ESC then the answer", {"\x1b" + cp437}, ProbeAnswer::kCp437, 3, "\x1b"},
      {"a function key is no answer", {"\x1b[15~" + utf8}, ProbeAnswer::kUtf8, 2, "\x1b[15~"},
      {"empty row number", {"\x1b[;2R"}, ProbeAnswer::kUtf8, 2, ""},
      {"a wide column", {"\x1b[1;123456789012R"}, ProbeAnswer::kCp437, 10000, ""},
      {"a second answer is a key sequence", {utf8 + cp437}, ProbeAnswer::kUtf8, 2, cp437},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CharsetProbe probe(kStart);
    // The probe must carry a half-read report from one Feed to the next, since a line may split it
    // at any byte.
    for (const std::string& piece : row.pieces) probe.Feed(piece);
    EXPECT_EQ(probe.answer(), row.answer);
    EXPECT_EQ(probe.column(), row.column);
    EXPECT_EQ(probe.TakeTypeAhead(), row.type_ahead);
  }
}

TEST(CharsetProbeTest, NoAnswerWithinTheSecondIsCp437AndKeepsWhatCame) {
  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"silence", ""},
      {"keys only", "q\r"},
      {"an answer cut short", "\x1b[12;"},
      {"not a report", "\x1b[12;2~"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CharsetProbe probe(kStart);
    EXPECT_EQ(probe.deadline(), kStart + kProbeSeconds);
    probe.Feed(row.bytes);
    // The deadline itself counts as too late: a millisecond before it the probe still waits, and
    // exactly on it the probe gives up.
    EXPECT_EQ(probe.Check(kStart + kProbeSeconds - 0.001), ProbeAnswer::kWaiting);
    EXPECT_EQ(probe.Check(kStart + kProbeSeconds), ProbeAnswer::kNoAnswer);
    EXPECT_EQ(probe.column(), 0);
    EXPECT_EQ(probe.TakeTypeAhead(), row.bytes);
    // An answer after the wait is only bytes for the key decoder, which drops it.
    probe.Feed("\x1b[1;2R");
    EXPECT_EQ(probe.answer(), ProbeAnswer::kNoAnswer);
    EXPECT_EQ(probe.TakeTypeAhead(), "\x1b[1;2R");
  }
}

TEST(CharsetProbeTest, AnAnswerBeforeTheDeadlineStandsAfterIt) {
  CharsetProbe probe(kStart);
  probe.Feed("\x1b[3;2R");
  EXPECT_EQ(probe.Check(kStart + 5), ProbeAnswer::kUtf8);
}

}  // namespace
}  // namespace marvolen
