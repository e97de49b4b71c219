/*
 * Checks the steps that decide which games stay and how they are numbered afterwards. ExamineGame
 * turns a record and a date into a ScanEntry with a deletion mark and log lines, KeptGames drops
 * the marked entries, and BulletinRowsFromKept and BuildGameTable number the rest from 1. The date
 * and the random source are passed in, so results do not depend on the day of the run. The last
 * test covers the wording of the error report.
 */
#include "maint/scan.h"

#include <gtest/gtest.h>

#include "maint/error_report.h"
#include "maint/renumber.h"
#include "tests/unit/maint/maintenance_fixture.h"

namespace marvolen {
namespace {

using testing::MaintenanceFixture;

// One record's turn and last-move text, with the mark and the complete log expected for it; an
// empty log means that nothing may be reported.
struct ExamineCase {
  const char* name;
  int16_t turn;
  const char* last_move;
  bool marked;
  std::vector<std::string> log;
};

TEST(ExamineGameTest, MarksGivenUpAndIdleGames) {
  // From 11-05 to this day is 25 + 20 = 45 days, the first count that marks; 11-06 gives 44 and
  // stays. 01-02 is day 2 of the year and 12-20 is day 354, hence 352.
  const Date today{12, 20, 2026};
  // Turn 4 marks a game whatever its date, and a game with both reasons logs both, GAME OVER
  // first. A last move in the future or one that is no date never counts as idle. In the
  // control-byte row the digits are still read, and the log shows blanks for the bytes between
  // them; that literal is split after \x1b because the hex escape would otherwise swallow the
  // digits that follow.
  const ExamineCase cases[] = {
      {"given up", 4, "12-19-26 10:00:00", true, {"MARVOLEN.007 toggled for deletion: GAME OVER"}},
      {"idle 44 days", 1, "11-06-26 10:00:00", false, {}},
      {"idle 45 days",
       2,
       "11-05-26 10:00:00",
       true,
       {"MARVOLEN.007 toggled for deletion: 45 Days since 11-05-26."}},
      {"never joined, long ago", 0, "**", false, {}},
      {"given up and idle",
       4,
       "01-02-26 10:00:00",
       true,
       {"MARVOLEN.007 toggled for deletion: GAME OVER",
        "MARVOLEN.007 toggled for deletion: 352 Days since 01-02-26."}},
      {"moved in the future", 1, "01-02-27 10:00:00", false, {}},
      {"not a date", 1, "yesterday noon", false, {}},
      {"control bytes between the date's digits",
       1,
       "11\x1b"
       "05\n26 10:00:00",
       true,
       {"MARVOLEN.007 toggled for deletion: 45 Days since 11 05 26."}},
  };
  for (const ExamineCase& row : cases) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> log;
    ScanEntry entry = ExamineGame(
        7, MaintenanceFixture::Game("ALPHA", "BRAVO", row.turn, row.last_move), today, log);
    EXPECT_EQ(entry.DeleteMark, row.marked);
    EXPECT_EQ(log, row.log);
    EXPECT_EQ(entry.FileName, "MARVOLEN.007");
  }
}

TEST(ExamineGameTest, CarriesTheRecordsFields) {
  GameRecord game = MaintenanceFixture::Game("ALPHA", "**", 0, "**", 0);
  game.Reserved = 'Y';
  std::vector<std::string> log;
  ScanEntry entry = ExamineGame(3, game, Date{12, 20, 2026}, log);
  EXPECT_EQ(entry.PlayerOne, "ALPHA");
  EXPECT_EQ(entry.PlayerTwo, "**");
  EXPECT_EQ(entry.NextCode, "---");
  // The move text carries a leading blank, so 0 becomes " 0" and 41 becomes " 41".
  EXPECT_EQ(entry.MoveText, " 0");
  EXPECT_EQ(entry.Reserved, 'Y');

  game = MaintenanceFixture::Game("ALPHA", "BRAVO", 2, "12-19-26 10:00:00", 41);
  game.GameOver = 1;  // won by capture: the turn still names a side
  entry = ExamineGame(3, game, Date{12, 20, 2026}, log);
  EXPECT_EQ(entry.NextCode, "PL2");
  EXPECT_EQ(entry.MoveText, " 41");
  // GameOver alone does not mark a game: the turn is 2, not 4, and the last move was the day
  // before.
  EXPECT_FALSE(entry.DeleteMark);
}

TEST(ExamineGameTest, NextCodes) {
  // Turns 3 and -1 have no code and give empty text.
  const std::pair<int, const char*> codes[] = {{0, "---"}, {1, "PL1"}, {2, "PL2"},
                                               {3, ""},    {4, "***"}, {-1, ""}};
  for (const auto& [turn, code] : codes) {
    SCOPED_TRACE(turn);
    EXPECT_EQ(NextCodeOfTurn(turn), code);
  }
}

TEST(ScanLimitTest, OneToMaxGamesAtMostAHundred) {
  // A negative MaxGames gives 0, not a negative limit.
  EXPECT_EQ(ScanLimit(-5), 0);
  EXPECT_EQ(ScanLimit(0), 0);
  EXPECT_EQ(ScanLimit(12), 12);
  EXPECT_EQ(ScanLimit(250), 100);
}

// Builds an entry through ExamineGame and then overwrites DeleteMark, so the caller's choice holds
// whatever the record says. The number goes into the player's name, the file name and the move
// count: Entry(5, false) has "P5", "MARVOLEN.005" and 5 moves, which lets a test tell where a row
// came from.
ScanEntry Entry(int number, bool marked, char reserved = ' ') {
  std::vector<std::string> log;
  GameRecord game = MaintenanceFixture::Game("P" + std::to_string(number), "**", 0, "**",
                                             static_cast<int16_t>(number));
  game.Reserved = reserved;
  ScanEntry entry = ExamineGame(number, game, Date{1, 1, 2026}, log);
  entry.DeleteMark = marked;
  return entry;
}

TEST(RenumberTest, KeptGamesAreTheUnmarkedInOrder) {
  KeptTable kept =
      KeptGames({Entry(1, true), Entry(2, false), Entry(3, true), Entry(4, true), Entry(5, false)});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].FileName, "MARVOLEN.002");
  EXPECT_EQ(kept[1].FileName, "MARVOLEN.005");
  std::vector<BulletinRow> rows = BulletinRowsFromKept(kept);
  ASSERT_EQ(rows.size(), 2u);
  // Rows get their new position, not their old file number: game 5 is the second one kept, so it
  // becomes number 2 with its player and moves unchanged.
  EXPECT_EQ(rows[1].number, 2);
  EXPECT_EQ(rows[1].player_one, "P5");
  EXPECT_EQ(rows[1].player_two, "**");
  EXPECT_EQ(rows[1].next_code, "---");
  EXPECT_EQ(rows[1].moves, 5);
}

TEST(RenumberTest, DrawnSideOfTheFirstEntryComesFromReserved) {
  SeededRandom random(3);
  // For entry 1 the side follows Reserved: 'Y' gives 1, while 'N' and a blank give 2.
  EXPECT_EQ(BuildGameTable({Entry(4, false, 'Y')}, random).entry(1).DrawnSide, 1);
  EXPECT_EQ(BuildGameTable({Entry(4, false, 'N')}, random).entry(1).DrawnSide, 2);
  EXPECT_EQ(BuildGameTable({Entry(4, false, ' ')}, random).entry(1).DrawnSide, 2);

  KeptTable many;
  for (int i = 1; i <= 60; ++i) many.push_back(Entry(i, false));
  GameTable table = BuildGameTable(many, random);
  ASSERT_EQ(table.count, 60);
  int ones = 0;
  // Starts at 2 because entry 1 takes its side from Reserved; entries are counted from 1.
  for (int game = 2; game <= 60; ++game) {
    ASSERT_TRUE(table.entry(game).DrawnSide == 1 || table.entry(game).DrawnSide == 2);
    ones += table.entry(game).DrawnSide == 1;
  }
  // There are 59 draws, so an even chance gives about 30 ones. The bounds allow 11 to 48, wide
  // enough for chance but not for a source stuck on one side, and the fixed seed makes the count
  // repeatable.
  EXPECT_GT(ones, 10);
  EXPECT_LT(ones, 49);
  EXPECT_EQ(table.entry(7).PlayerOne, "P7");
  EXPECT_EQ(table.entry(7).MoveText, " 7");
  EXPECT_TRUE(BuildGameTable({}, random).count == 0);
}

TEST(ErrorReportTest, HeadingAndTranslations) {
  // The doubled blanks belong to the expected text, since each number brings a blank before and
  // after it.
  EXPECT_EQ(ErrorReportHeading(61, 5), "Oops!  Error  61 Occurred! in line  5 ");
  // Numbers without a translation, here 62 and 58, give empty text.
  const std::pair<int, const char*> rows[] = {
      {25, "Translation:  Device Fault!"},
      {27, "Is Your Printer out ot Paper?"},
      {57, "Serious Hardware Problem has occurred!"},
      {61, "Your Disk is Full!"},
      {64, "Enter the correct name for your .CFG file!"},
      {71, "Is your Drive door open?"},
      {72, "Computer says your disk if faulty.."},
      {kMaxGamesNotNumber, "MaxGames in the configuration is not a number"},
      {62, ""},
      {58, ""},
  };
  for (const auto& [number, text] : rows) {
    SCOPED_TRACE(number);
    EXPECT_EQ(ErrorTranslation(number), text);
  }
}

}  // namespace
}  // namespace marvolen
