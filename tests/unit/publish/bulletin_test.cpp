/*
 * Checks the bulletin file: a heading, one line per game and then the scoreboard copied in, in
 * plain or ANSI form. The rows come from the game table or are given directly, and the fixture's
 * Write sends them through WriteBulletin and reads the file back from a temporary directory. Whole
 * outputs are compared with golden files; other tests pin the column widths, the control
 * characters in names and what becomes of the old file when writing fails. The fixture puts a
 * scoreboard in place before each test, and tests that need another state replace or remove it.
 */
#include "publish/bulletin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "common/error_numbers.h"
#include "publish/scoreboard.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/publish/publish_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::PublishFixture;
using testing::TempDir;

constexpr const char* kBulletinName = "MARVOLEN.BLT";

class CountingSink : public ProgressSink {
 public:
  void Dot() override { ++dots; }
  int dots = 0;
};

IndexEntry Entry(std::string one, std::string two, std::string next, std::string moves) {
  return IndexEntry{std::move(one), std::move(two), std::move(next), std::move(moves), 1};
}

// The small index of the golden door bulletins.
GameTable GoldenTable() {
  // Entry 5 is filled but count is 4, so a row for it in the bulletin would mean the count was not
  // obeyed. Entries are numbered from 1 and hold their moves as text.
  GameTable table;
  table.count = 4;
  table.entry(1) = Entry("ALPHA", "**", "---", "0");
  table.entry(2) = Entry("BRAVO CHARLIE", "DELTA", "PL2", " 12");
  table.entry(3) = Entry("ECHO", "FOXTROT", "W-1", " 40");
  table.entry(4) = Entry("ABCDEFGHIJKLMNOPQRSTUVWXY", "GOLF HOTEL", "PL1", " 7");
  table.entry(5) = Entry("NOT", "COUNTED", "PL1", " 1");
  return table;
}

BulletinHeading DoorHeading() {
  return {"The Night Owl BBS", Date{12, 20, 2026}, "10:00:00", false};
}
BulletinHeading MaintenanceHeading() {
  return {"The Night Owl BBS", Date{12, 20, 2026}, "03:15", true};
}

class BulletinTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write(kScoreboardFileName, PublishFixture("scoreboard.scr")); }

  std::string Write(bool ansi, const std::vector<BulletinRow>& rows,
                    const BulletinHeading& heading) {
    Status written = WriteBulletin(*files, kBulletinName, ansi, rows, heading, sink);
    EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.error().detail);
    return dir.Read(kBulletinName);
  }

  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  CountingSink sink;
};

TEST_F(BulletinTest, MatchesTheGoldenFiles) {
  std::vector<BulletinRow> maintenance_rows = {{1, "ALPHA", "**", "---", 0},
                                               {2, "BRAVO CHARLIE", "DELTA", "PL2", 12}};
  struct Row {
    const char* golden;
    bool ansi;
    std::vector<BulletinRow> rows;
    BulletinHeading heading;
  } rows[] = {
      {"bulletin_door_ascii.txt", false, BulletinRowsFromTable(GoldenTable()), DoorHeading()},
      {"bulletin_door_ansi.txt", true, BulletinRowsFromTable(GoldenTable()), DoorHeading()},
      {"bulletin_door_ascii_no_games.txt", false, {}, DoorHeading()},
      {"bulletin_maintenance_ascii.txt", false, maintenance_rows, MaintenanceHeading()},
      {"bulletin_maintenance_ansi.txt", true, maintenance_rows, MaintenanceHeading()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.golden);
    // The sink is shared by the rows, so its count starts afresh; one dot is due for each game
    // line, none for an empty list.
    sink.dots = 0;
    EXPECT_EQ(Write(row.ansi, row.rows, row.heading), PublishFixture(row.golden));
    EXPECT_EQ(sink.dots, static_cast<int>(row.rows.size()));
  }
}

TEST_F(BulletinTest, WithoutAScoreboardEndsAtTheClosingRule) {
  ASSERT_EQ(std::remove(dir.File(kScoreboardFileName).c_str()), 0);
  std::string golden = PublishFixture("bulletin_door_ascii_no_games.txt");
  std::string closing = std::string(78, '\xCD') + "\r\n";
  // Cuts the golden text just after the first run of 78 rule characters that ends its line, which
  // leaves off the scoreboard that follows.
  std::string expected = golden.substr(0, golden.find(closing) + closing.size());
  EXPECT_EQ(Write(false, {}, DoorHeading()), expected);
}

TEST_F(BulletinTest, RowsFromTheTableReadTheMoveTextAsANumber) {
  struct Row {
    const char* move_text;
    int moves;
  } rows[] = {{"0", 0}, {" 12", 12}, {" 999", 999}, {"abc", 0}, {"", 0}, {"7x", 7}, {"-3", -3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.move_text);
    GameTable table;
    table.count = 1;
    table.entry(1) = Entry("ALPHA", "BRAVO", "PL1", row.move_text);
    std::vector<BulletinRow> bulletin_rows = BulletinRowsFromTable(table);
    ASSERT_EQ(bulletin_rows.size(), 1u);
    EXPECT_EQ(bulletin_rows[0].number, 1);
    // Leading blanks are skipped and reading stops at the first character that does not belong to
    // the number: " 12" is 12 and "7x" is 7. Text without a number, "abc" or "", counts as 0 and
    // is not an error.
    EXPECT_EQ(bulletin_rows[0].moves, row.moves);
  }
  GameTable table;
  table.count = 1;
  table.entry(1) = Entry("ALPHA", "BRAVO", "PL1", "abc");
  std::string bulletin = Write(false, BulletinRowsFromTable(table), DoorHeading());
  // The number takes 3 places and a space, names 25 with a gap of 4, the code 7 and the moves 4:
  // ALPHA and 24 spaces make 29.
  EXPECT_THAT(bulletin, HasSubstr("\r\n  1 ALPHA" + std::string(24, ' ') + "BRAVO" +
                                  std::string(24, ' ') + "PL1       0\r\n"));
}

TEST_F(BulletinTest, UnsafeNamesAreShownAsPlainText) {
  std::vector<BulletinRow> rows = {{1, "EVIL\x1b[2J", "LINE\r\nBREAK", "PL\n", 3}};
  std::string bulletin = Write(true, rows, {"BBS\x1b[5m", Date{12, 20, 2026}, "10:00:00", false});
  EXPECT_THAT(bulletin, Not(HasSubstr("\x1b[2J")));
  EXPECT_THAT(bulletin, Not(HasSubstr("\x1b[5m")));
  // Each control character becomes one space, so the columns hold: "EVIL [2J" is 8 characters and
  // 21 spaces fill it to 29. The escapes still in the line are the bulletin's own colours.
  EXPECT_THAT(bulletin, HasSubstr("EVIL [2J" + std::string(21, ' ') + "\x1b[0;33;1mLINE  BREAK" +
                                  std::string(18, ' ') + "\x1b[0;35;1mPL     " + "   3\r\n"));
}

TEST_F(BulletinTest, LongNamesAreCutAndTheColumnsStay) {
  std::vector<BulletinRow> rows = {{100, std::string(30, 'A'), std::string(26, 'B'), "PL2", 1234}};
  std::string bulletin = Write(false, rows, DoorHeading());
  EXPECT_THAT(bulletin, HasSubstr("\r\n100 " + std::string(25, 'A') + "    " +
                                  std::string(25, 'B') + "    PL2    1234\r\n"));
}

TEST_F(BulletinTest, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  // The old file is longer than the new one, so text left over after writing in place would show
  // up in the comparison.
  dir.Write(kBulletinName, std::string(10000, 'x'));
  std::string bulletin = Write(false, {}, DoorHeading());
  EXPECT_EQ(bulletin, PublishFixture("bulletin_door_ascii_no_games.txt"));
  std::set<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
    names.insert(file.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{kBulletinName, kScoreboardFileName}));
}

TEST_F(BulletinTest, ALongScoreboardIsWrittenWholeAsItStreams) {
  std::string scoreboard;
  for (int n = 0; n < 5000; ++n)
    scoreboard += "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n";
  dir.Write(kScoreboardFileName, scoreboard);
  std::vector<BulletinRow> rows = {{1, "ALPHA", "**", "---", 0}, {2, "BRAVO", "CHARLIE", "PL2", 7}};
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi);
    Result<std::string> built = BuildBulletin(*files, ansi, rows, DoorHeading(), sink);
    ASSERT_TRUE(built.ok());
    std::string written = Write(ansi, rows, DoorHeading());
    // Compared with == inside EXPECT_TRUE so that a mismatch does not print both texts, each over
    // 260,000 bytes: the scoreboard is 5000 times 52.
    EXPECT_TRUE(written == *built);
    EXPECT_EQ(written.substr(written.size() - scoreboard.size()), scoreboard);
  }
}

TEST_F(BulletinTest, AFailedWriteKeepsTheOldBulletin) {
  std::vector<BulletinRow> rows = {{1, "ALPHA", "**", "---", 0}};
  Status written =
      WriteBulletin(*files, "NO_SUCH_DIR/BULLETIN.TXT", false, rows, DoorHeading(), sink);
  EXPECT_FALSE(written.ok());

  // A scoreboard that cannot be read leaves the old bulletin as it was.
  dir.Write(kBulletinName, "old bulletin\r\n");
  ASSERT_EQ(std::remove(dir.File(kScoreboardFileName).c_str()), 0);
  // A directory under the scoreboard's name makes reading fail, unlike a missing scoreboard, which
  // is accepted. The file has to go first, as mkdir refuses a name in use.
  ASSERT_EQ(::mkdir(dir.File(kScoreboardFileName).c_str(), 0755), 0);
  EXPECT_FALSE(WriteBulletin(*files, kBulletinName, false, rows, DoorHeading(), sink).ok());
  EXPECT_EQ(dir.Read(kBulletinName), "old bulletin\r\n");
}

}  // namespace
}  // namespace marvolen
