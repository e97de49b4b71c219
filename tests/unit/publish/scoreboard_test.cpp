/*
 * Checks the scoreboard file and the Hall of Fame made from it. AppendWinLine and
 * AppendDefaultLine add a result line and a separator line to the file; WriteHallOfFame then
 * appends a centred heading and a copy of those lines to a bulletin string. Line ends are the
 * common thread: results are added with CR LF, and whatever ends the file holds, the copy has CR
 * LF throughout. Whole layouts are compared byte for byte with the files that PublishFixture
 * reads.
 */
#include "publish/scoreboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/error_numbers.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/publish/publish_fixture.h"

namespace marvolen {
namespace {

using testing::PublishFixture;
using testing::TempDir;

class ScoreboardTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
};

TEST_F(ScoreboardTest, AppendsResultAndSeparatorLines) {
  // Date takes month, day and year; the line shows month and day with two digits each.
  ASSERT_TRUE(AppendWinLine(*files, "ALPHA", "BRAVO", 23, Date{3, 15, 1991}).ok());
  EXPECT_EQ(dir.Read(kScoreboardFileName),
            "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n");
  ASSERT_TRUE(AppendDefaultLine(*files, "CHARLIE", "DELTA", Date{3, 16, 1991}).ok());
  ASSERT_TRUE(AppendWinLine(*files, "JOHN DOE", "JANE ROE", 0, Date{12, 1, 2026}).ok());
  EXPECT_EQ(dir.Read(kScoreboardFileName),
            "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n"
            "CHARLIE won the game Vs. DELTA by default on 03-16-1991\r\n-----\r\n"
            "JOHN DOE beat JANE ROE on 12-01-2026 in 0 moves!\r\n-----\r\n");
}

// A result line cut short (a full disk, or a power cut before its append reached the disk) is
// ended before the next result, so that one is whole on a line of its own.
TEST_F(ScoreboardTest, ANewResultNeverContinuesALineCutShort) {
  // What is added depends on how the file ends: CR LF after an unfinished line, only LF after a
  // lone CR, and nothing after a whole line or in an empty file.
  struct Row {
    const char* before;
    const char* after;
  } rows[] = {
      {"ALPHA beat BRAVO on 03-15-1991 in 2", "ALPHA beat BRAVO on 03-15-1991 in 2\r\n"},
      {"ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r",
       "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n"},
      {"ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n",
       "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    dir.Write(kScoreboardFileName, row.before);
    ASSERT_TRUE(AppendDefaultLine(*files, "CHARLIE", "DELTA", Date{3, 16, 1991}).ok());
    EXPECT_EQ(dir.Read(kScoreboardFileName),
              std::string(row.after) +
                  "CHARLIE won the game Vs. DELTA by default on 03-16-1991\r\n-----\r\n");
  }
}

TEST_F(ScoreboardTest, ControlCharactersInNamesCannotBreakTheLinePairs) {
  // Each control byte becomes one space, so CR LF leaves two. Otherwise this name would end its
  // line early and put a false separator into the file.
  ASSERT_TRUE(AppendWinLine(*files, "EVIL\r\n-----", "X\x1b[2J", 5, Date{1, 2, 2027}).ok());
  EXPECT_EQ(dir.Read(kScoreboardFileName),
            "EVIL  ----- beat X [2J on 01-02-2027 in 5 moves!\r\n-----\r\n");
}

TEST(CentringTest, RoundsAHalfUpAndNeverGoesNegative) {
  struct Row {
    std::size_t width;
    int spaces;
  } rows[] = {{29, 26}, {16, 32}, {17, 32}, {0, 40}, {79, 1}, {80, 0}, {81, 0}, {200, 0}};
  // Half of what is left of 80 columns: 29 leaves 51, and 25.5 rounds up to 26; 79 leaves 1, and
  // 0.5 rounds up to 1. From 80 on the answer is 0. The width is unsigned, so a plain 80 - 200
  // would wrap round to a huge number.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    EXPECT_EQ(CentringSpaces(row.width), row.spaces);
  }
}

TEST_F(ScoreboardTest, HallOfFameMatchesTheGoldenFileOfEachLayout) {
  dir.Write(kScoreboardFileName, PublishFixture("scoreboard.scr"));
  struct Row {
    HallOfFameLayout layout;
    const char* golden;
  } rows[] = {
      {HallOfFameLayout::kDoorAscii, "hof_door_ascii.txt"},
      {HallOfFameLayout::kDoorAnsi, "hof_door_ansi.txt"},
      {HallOfFameLayout::kMaintenanceAscii, "hof_maintenance_ascii.txt"},
      {HallOfFameLayout::kMaintenanceAnsi, "hof_maintenance_ansi.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.golden);
    // Text already in the string has to survive, because the Hall of Fame is added after it.
    std::string bulletin = "before";
    auto written = WriteHallOfFame(*files, bulletin, row.layout, "The Night Owl BBS");
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(*written);
    EXPECT_EQ(bulletin, "before" + PublishFixture(row.golden));
  }
}

TEST_F(ScoreboardTest, MissingScoreboardWritesNothingAndEmptyOneOnlyTheHeading) {
  std::string bulletin = "closing rule\r\n";
  auto written =
      WriteHallOfFame(*files, bulletin, HallOfFameLayout::kMaintenanceAscii, "The Night Owl BBS");
  ASSERT_TRUE(written.ok());
  // The value false means that there was no scoreboard to copy, which is not an error. An empty
  // scoreboard gives true and a heading with no lines below it.
  EXPECT_FALSE(*written);
  EXPECT_EQ(bulletin, "closing rule\r\n");

  dir.Write(kScoreboardFileName, "");
  written =
      WriteHallOfFame(*files, bulletin, HallOfFameLayout::kMaintenanceAscii, "The Night Owl BBS");
  ASSERT_TRUE(written.ok());
  EXPECT_TRUE(*written);
  EXPECT_EQ(bulletin, "closing rule\r\n" + PublishFixture("hof_empty_maintenance_ascii.txt"));
}

TEST_F(ScoreboardTest, CopiesEveryLineWithACrLfEnd) {
  struct Row {
    const char* scoreboard;
    const char* copied;
  } rows[] = {
      {"A\r\n-----\r\n", "A\r\n-----\r\n"},
      {"A\n-----\n", "A\r\n-----\r\n"},
      {"A\r\n-----", "A\r\n-----\r\n"},
      {"A\r\n\r\nB\r\n", "A\r\n\r\nB\r\n"},
      {"\r\n", "\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scoreboard);
    dir.Write(kScoreboardFileName, row.scoreboard);
    std::string bulletin;
    ASSERT_TRUE(WriteHallOfFame(*files, bulletin, HallOfFameLayout::kDoorAscii, "BBS").ok());
    std::string rule = std::string(78, '\xC4') + "\r\n";
    std::size_t body = bulletin.find(rule);
    // The heading ends with this rule, and the copy starts right after it. Without a match, npos
    // plus the length of the rule would wrap round to a small offset and compare the wrong text.
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(bulletin.substr(body + rule.size()), row.copied);
  }
}

TEST_F(ScoreboardTest, LongScoreboardIsCopiedWholeAcrossReadPieces) {
  // Well over one read piece (64 KiB), with bare LF lines at and around the piece boundaries
  // and a last line without its end.
  std::string scoreboard, copied;
  for (int n = 0; n < 6000; ++n) {
    std::string line = "PLAYER " + std::to_string(n) + " beat SOMEONE on 12-01-2026 in 9 moves!";
    // A line with its end takes at most 52 bytes, so looking 60 ahead catches every line that
    // reaches a multiple of 65536. At size 65500, for example, 65500 / 65536 is 0 but 65560 /
    // 65536 is 1, so that line ends in a bare LF.
    bool bare = n % 1000 == 0 || scoreboard.size() / 65536 != (scoreboard.size() + 60) / 65536;
    scoreboard += line + (bare ? "\n" : "\r\n");
    copied += line + "\r\n";
  }
  scoreboard += "-----";
  copied += "-----\r\n";
  // Guards the test itself: more than 196608 bytes means that at least three piece boundaries are
  // crossed.
  ASSERT_GT(scoreboard.size(), 3u * 65536);
  dir.Write(kScoreboardFileName, scoreboard);
  std::string bulletin;
  ASSERT_TRUE(WriteHallOfFame(*files, bulletin, HallOfFameLayout::kDoorAscii, "BBS").ok());
  std::string rule = std::string(78, '\xC4') + "\r\n";
  std::size_t body = bulletin.find(rule);
  ASSERT_NE(body, std::string::npos);
  // EXPECT_EQ would print both strings on a failure, about 300,000 bytes each.
  EXPECT_TRUE(bulletin.substr(body + rule.size()) == copied);
}

TEST_F(ScoreboardTest, WideBbsNameGetsNoCentringSpaces) {
  dir.Write(kScoreboardFileName, "");
  std::string name(90, 'N');
  std::string bulletin;
  ASSERT_TRUE(WriteHallOfFame(*files, bulletin, HallOfFameLayout::kMaintenanceAnsi, name).ok());
  // 90 characters are wider than 80 columns, so the name follows the colour sequence directly, and
  // it is not cut.
  std::string start = " \r\n \r\n\x1b[0;36;1m" + name + "\r\n";
  EXPECT_EQ(bulletin.substr(0, start.size()), start);
}

TEST_F(ScoreboardTest, UnreadableScoreboardIsAnError) {
  // A directory of this name exists but cannot be read as a file. Unlike an absent scoreboard this
  // is an error, and the bulletin must stay untouched, without even a heading.
  ASSERT_EQ(::mkdir(dir.File(kScoreboardFileName).c_str(), 0755), 0);
  std::string bulletin;
  auto written = WriteHallOfFame(*files, bulletin, HallOfFameLayout::kDoorAscii, "BBS");
  EXPECT_FALSE(written.ok());
  EXPECT_EQ(bulletin, "");
}

}  // namespace
}  // namespace marvolen
