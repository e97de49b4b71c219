/*
 * Checks how configuration text is cut into lines and items, and how those entries fill a
 * DoorConfig. One reader carries its position through the calls, so the library entries have to be
 * read before the door entries. Running out of text is expected to give kInputPastEnd, with a
 * detail that names the line that was wanted.
 */
#include "common/config_reader.h"

#include <gtest/gtest.h>

#include "common/door_config.h"
#include "common/error_numbers.h"

namespace marvolen {
namespace {

// Relies on AtEnd turning true right after the last item and its line end; otherwise one more
// ReadItem would run with nothing left to read.
std::vector<std::string> Items(const std::string& text) {
  ConfigReader reader(text);
  std::vector<std::string> items;
  while (!reader.AtEnd()) items.push_back(reader.ReadItem().value());
  return items;
}

TEST(ConfigReader, FreeFormItems) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"one line\r\n", {"one line"}},
      {"before, after\r\n", {"before", "after"}},
      {"\"quoted, keeps commas\"\r\n", {"quoted, keeps commas"}},
      {"\"quoted\" dropped, next\r\n", {"quoted", "next"}},
      {"\r\n\r\n   blanks skipped  \r\n", {"blanks skipped"}},
      {"lf only\nsecond\n", {"lf only", "second"}},
      {"cr only\rsecond", {"cr only", "second"}},
      {"a,b,c", {"a", "b", "c"}},
  };
  // A comma or a line end closes an item, and blanks around it go. Quotes protect commas, and text
  // between the closing quote and the next comma is dropped, so "quoted" dropped, next gives two
  // items.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Items(c.text), c.items);
  }
}

TEST(ConfigReader, LinesKeepEverythingAndEndAtEachLineEnd) {
  // Only the line end is removed: quotes, commas and the blank before the first \r\n stay. The
  // last line counts although nothing ends it.
  ConfigReader reader("a, \"b\" \r\nsecond\rthird\nfourth");
  EXPECT_EQ(reader.ReadLine().value(), "a, \"b\" ");
  EXPECT_EQ(reader.ReadLine().value(), "second");
  EXPECT_EQ(reader.ReadLine().value(), "third");
  EXPECT_EQ(reader.ReadLine().value(), "fourth");
  EXPECT_EQ(reader.ReadLine().number(), kInputPastEnd);
  EXPECT_EQ(reader.ReadItem().number(), kInputPastEnd);
}

TEST(ConfigReader, AByteOrderMarkAtTheStartIsSkipped) {
  // Windows Notepad saves UTF-8 with one; the first entry must still read "DEFAULT".
  ConfigReader lines(
      "\xEF\xBB\xBF"
      "DEFAULT\r\nBBS\r\n");
  EXPECT_EQ(lines.ReadLine().value(), "DEFAULT");
  EXPECT_EQ(lines.ReadLine().value(), "BBS");
  ConfigReader items(
      "\xEF\xBB\xBF"
      "\"quoted, item\",next\r\n");
  EXPECT_EQ(items.ReadItem().value(), "quoted, item");
  EXPECT_EQ(items.ReadItem().value(), "next");
  // Only at the start: the same bytes later on are text.
  ConfigReader later(
      "A\r\n\xEF\xBB\xBF"
      "B\r\n");
  // Consumes the first line, so the three bytes stand at the start of a line but not of the text.
  later.ReadLine();
  EXPECT_EQ(later.ReadLine().value(),
            "\xEF\xBB\xBF"
            "B");
}

TEST(ConfigReader, ReadingPastTheEndNamesTheLineTheFileEndsBefore) {
  struct Case {
    const char* text;
    const char* detail;
  } cases[] = {
      {"", "MARVOLEN.CFG ends before line 1 (lines 1 to 8 are needed)"},
      {"a\r\nb\r\n", "MARVOLEN.CFG ends before line 3 (lines 1 to 8 are needed)"},
      {"a\r\nb", "MARVOLEN.CFG ends before line 3 (lines 1 to 8 are needed)"},
      {"a\nb\rc\r\n\r\n", "MARVOLEN.CFG ends before line 5 (lines 1 to 8 are needed)"},
      {"\xEF\xBB\xBF"
       "a\r\n",
       "MARVOLEN.CFG ends before line 2 (lines 1 to 8 are needed)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConfigReader reader(c.text);
    while (reader.ReadLine().ok()) {
    }
    Result<std::string> past = reader.ReadLine();
    EXPECT_EQ(past.number(), kInputPastEnd);
    EXPECT_EQ(past.error().detail, c.detail);
  }
}

std::string Config(const std::string& max_games, const std::string& chat) {
  return "DEFAULT\r\nBBS\r\nFirst\r\nLast\r\nDEFAULT\r\n" + max_games +
         "\r\nASC.BUL\r\nANS.BUL\r\n" + chat;
}

TEST(DoorConfig, ReadsEveryEntryAndCapsMaxGames) {
  struct Case {
    const char* max_games;
    int expected;
  } cases[] = {{"250", 100}, {"40", 40}, {"  10", 10}, {"100", 100}, {"10  ", 10}};
  // 250 is cut to 100 while 100 itself passes, and blanks on either side of the number do no harm.
  // The chat text is read as items, so its comma makes two entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_games);
    ConfigReader reader(Config(c.max_games, "Hi there, caller\r\n"));
    DoorConfig config;
    ASSERT_TRUE(ReadLibraryEntries(reader, config).ok());
    ASSERT_TRUE(ReadDoorEntries(reader, config).ok());
    EXPECT_EQ(config.BbsName, "BBS");
    EXPECT_EQ(config.SysopFirstName, "First");
    EXPECT_EQ(config.SysopLastName, "Last");
    EXPECT_EQ(config.MaxGames, c.expected);
    EXPECT_EQ(config.AsciiBulletin, "ASC.BUL");
    EXPECT_EQ(config.AnsiBulletin, "ANS.BUL");
    EXPECT_EQ(config.ChatLines, (std::vector<std::string>{"Hi there", "caller"}));
  }
}

TEST(DoorConfig, KeepsTheFirst25ChatItems) {
  std::string chat;
  // Thirty items are offered; checking both ends shows that the first 25 are kept, not the last.
  for (int i = 1; i <= 30; ++i) chat += "line " + std::to_string(i) + "\r\n";
  ConfigReader reader(Config("10", chat));
  DoorConfig config;
  ASSERT_TRUE(ReadLibraryEntries(reader, config).ok());
  ASSERT_TRUE(ReadDoorEntries(reader, config).ok());
  ASSERT_EQ(config.ChatLines.size(), 25u);
  EXPECT_EQ(config.ChatLines.front(), "line 1");
  EXPECT_EQ(config.ChatLines.back(), "line 25");
}

TEST(DoorConfig, NoChatLinesIsFine) {
  ConfigReader reader(Config("10", ""));
  DoorConfig config;
  ASSERT_TRUE(ReadLibraryEntries(reader, config).ok());
  ASSERT_TRUE(ReadDoorEntries(reader, config).ok());
  EXPECT_TRUE(config.ChatLines.empty());
}

TEST(DoorConfig, EndingBeforeEntryEightIsInputPastEnd) {
  // Seven entries are enough for the library part, so the failure shows up only in the door part.
  // The two-line text below already fails in the library part.
  ConfigReader reader("DEFAULT\r\nBBS\r\nFirst\r\nLast\r\nDEFAULT\r\n10\r\nASC.BUL\r\n");
  DoorConfig config;
  ASSERT_TRUE(ReadLibraryEntries(reader, config).ok());
  EXPECT_EQ(ReadDoorEntries(reader, config).number(), kInputPastEnd);
  ConfigReader short_reader("DEFAULT\r\nBBS\r\n");
  EXPECT_EQ(ReadLibraryEntries(short_reader, config).number(), kInputPastEnd);
}

}  // namespace
}  // namespace marvolen
