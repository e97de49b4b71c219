// [rules] days_per_move in the daily run: a game in play whose side to move has let the deadline
// pass goes to the other side and is kept like any finished game; games waiting for an opponent
// keep the 45-day rule; a drawn game keeps "DRW"; a second run on the same day changes nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/game_ending.h"
#include "game/game_index.h"
#include "maint/renumber.h"
#include "publish/scoreboard.h"
#include "tests/support/league_games.h"
#include "tests/unit/maint/maintenance_fixture.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::MaintenanceFixture;

struct Row {
  const char* one;
  const char* two;
  int16_t turn;
  const char* last_move;
  int16_t game_over;
  const char* code_after;  // the rebuilt index's next code; nullptr: deleted
};

// 12-20-2026 is the run's day; the deadline is 3 days.
const Row kRows[] = {
    {"ALPHA", "BRAVO", 1, "12-18-26 23:00:00", 0, "PL1"},    // 2 days: in time
    {"CHARLIE", "DELTA", 2, "12-17-26 09:00:00", 0, "PL2"},  // 3 days: the last day
    {"ECHO", "FOXTROT", 1, "12-16-26 09:00:00", 0, "W-2"},   // 4 days: ECHO lost on time
    {"GOLF", "**", 0, "11-10-26 09:00:00", 0, "---"},        // waiting, 40 days: kept
    {"HOTEL", "**", 0, "11-05-26 09:00:00", 0, nullptr},     // waiting, 45 days: deleted
    {"INDIA", "JULIET", 2, "12-10-26 09:00:00", 1, "DRW"},   // drawn ten days ago
    {"KILO", "LIMA", 2, "12-10-26 09:00:00", 1, "PL2"},      // won by capture: as always
    {"MIKE", "NOVEMBER", 2, "10-20-26 09:00:00", 0, "W-1"},  // 61 days: lost on time, kept
};

class DeadlineTest : public ::testing::Test {
 protected:
  DeadlineTest() {
    run.WriteConfig(10, "NULL", "NULL");
    run.dir.Write("MARVOLEN.INI", "[rules]\ndays_per_move = 3\ndraw_offers = yes\n");
    int number = 0;
    for (const Row& row : kRows) {
      GameRecord game = MaintenanceFixture::Game(row.one, row.two, row.turn, row.last_move, 12);
      game.GameOver = row.game_over;
      run.WriteGame(++number, game);
      if (std::string(row.code_after ? row.code_after : "") == kDrawnCode) {
        run.dir.Write(GameSideFileName(number, kEndingSuffix),
                      EndingHeader(game) + "\r\nOFFER 1 12 12-09-2026 10:00:00\r\n" +
                          "DRAWN 2 12 12-10-2026 09:00:00\r\n");
      }
    }
  }
  std::vector<std::string> Codes() {
    const std::string bytes = run.dir.Read(kIndexFileName);
    std::vector<std::string> codes;
    for (std::size_t at = 0; at + kIndexEntrySize <= bytes.size(); at += kIndexEntrySize) {
      codes.push_back(UnpackIndexEntry(bytes.substr(at, kIndexEntrySize)).NextCode);
    }
    return codes;
  }
  GameRecord GameOnDisk(int number) {
    return *UnpackGameRecord(run.dir.Read(GameFileName(number)));
  }

  MaintenanceFixture run;
};

TEST_F(DeadlineTest, EachGameGetsItsOutcomeOnceAndASecondRunChangesNothing) {
  ASSERT_EQ(run.Run(), kRunCompleted) << run.Console();
  std::vector<std::string> expected;
  for (const Row& row : kRows) {
    if (row.code_after) expected.push_back(row.code_after);
  }
  EXPECT_EQ(Codes(), expected);

  // ECHO's game is game 3 still, MIKE's has become game 7 (HOTEL's was deleted).
  const GameRecord echo = GameOnDisk(3);
  EXPECT_EQ(echo.GameOver, 1);
  EXPECT_EQ(echo.Turn, 1);
  EXPECT_EQ(echo.LastMoveTime, "12-20-26 04:30:00");
  EXPECT_EQ(GameOnDisk(7).Player1Name, "MIKE");
  EXPECT_EQ(GameOnDisk(7).GameOver, 1);
  EXPECT_EQ(GameOnDisk(2).GameOver, 0);
  EXPECT_EQ(run.dir.Read(GameSideFileName(3, kEndingSuffix)),
            "MARVOLEN ENDING ECHO vs FOXTROT\r\nTIME 1 12 12-20-2026 04:30:00 0\r\n");
  EXPECT_EQ(run.dir.Read(GameSideFileName(7, kEndingSuffix)),
            "MARVOLEN ENDING MIKE vs NOVEMBER\r\nTIME 2 12 12-20-2026 04:30:00 64\r\n");
  EXPECT_TRUE(run.dir.Exists(GameSideFileName(5, kEndingSuffix))) << "renamed with its game";

  const std::string scoreboard =
      "FOXTROT beat ECHO on time on 12-20-2026 after 12 moves!\r\n-----\r\n"
      "MIKE beat NOVEMBER on time on 12-20-2026 after 12 moves!\r\n-----\r\n";
  EXPECT_EQ(run.dir.Read(kScoreboardFileName), scoreboard);
  const std::string log = run.Log();
  EXPECT_THAT(log, HasSubstr("MARVOLEN.003 lost on time by ECHO: 4 Days since 12-16-26.\r\n"))
      << log;
  EXPECT_THAT(log, HasSubstr("MARVOLEN.008 lost on time by NOVEMBER: 61 Days since 10-20-26.\r\n"));
  EXPECT_THAT(log, HasSubstr("MARVOLEN.005 toggled for deletion: 45 Days since 11-05-26."));
  EXPECT_THAT(log, Not(HasSubstr("MARVOLEN.008 toggled"))) << "lost on time, not idle";
  EXPECT_THAT(log, Not(HasSubstr("MARVOLEN.004 toggled")));

  // The same day again: the same index, no new result, no game changed.
  std::vector<std::string> records;
  for (int n = 1; n <= 7; ++n) records.push_back(run.dir.Read(GameFileName(n)));
  ASSERT_EQ(run.Run(), kRunCompleted) << run.Console();
  EXPECT_EQ(Codes(), expected);
  EXPECT_EQ(run.dir.Read(kScoreboardFileName), scoreboard);
  for (int n = 1; n <= 7; ++n) EXPECT_EQ(run.dir.Read(GameFileName(n)), records[n - 1]) << n;
  const std::string second = run.Log().substr(log.size());
  EXPECT_THAT(second, Not(HasSubstr("lost on time"))) << second;
}

// The index made anew from the files after a run stopped by an error keeps a drawn game's "DRW".
TEST(Deadline, TheIndexRebuiltAfterAnErrorKeepsADrawnGamesCode) {
  MaintenanceFixture fixture;
  GameRecord game = MaintenanceFixture::Game("INDIA", "JULIET", 2, "12-10-26 09:00:00", 12);
  game.GameOver = 1;
  fixture.WriteGame(1, game);
  fixture.dir.Write(GameSideFileName(1, kEndingSuffix),
                    EndingHeader(game) + "\r\nDRAWN 2 12 12-10-2026 09:00:00\r\n");
  MaintenanceRun run(fixture.context);
  run.settings.MaxGames = 10;
  run.extensions.rules.draw_offers = true;
  ASSERT_TRUE(RebuildIndexFromFiles(run).ok());
  EXPECT_EQ(UnpackIndexEntry(fixture.dir.Read(kIndexFileName)).NextCode, kDrawnCode);
}

TEST(Deadline, WithoutTheSettingAnOverdueGameIsOnlyIdle) {
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  run.WriteGame(1, MaintenanceFixture::Game("ECHO", "FOXTROT", 1, "12-16-26 09:00:00"));
  run.WriteGame(2, MaintenanceFixture::Game("MIKE", "NOVEMBER", 2, "10-20-26 09:00:00"));
  ASSERT_EQ(run.Run(), kRunCompleted);
  EXPECT_EQ(UnpackGameRecord(run.dir.Read(GameFileName(1)))->GameOver, 0);
  EXPECT_FALSE(run.dir.Exists(GameFileName(2)));
  EXPECT_FALSE(run.dir.Exists(kScoreboardFileName));
  EXPECT_FALSE(run.dir.Exists(GameSideFileName(1, kEndingSuffix)));
}

// A league game has no deadline: the other board counts from another moment and would never hear
// of a loss on time. It stays in play, as the same game of this board alone would not.
TEST(Deadline, ALeagueGamePastTheDeadlineStaysInPlay) {
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  run.dir.Write("MARVOLEN.INI", "[rules]\ndays_per_move = 3\n");
  const GameRecord game = MaintenanceFixture::Game("ECHO", "FOXTROT", 1, "12-16-26 09:00:00");
  run.WriteGame(1, game);
  run.WriteGame(2, game);
  const LeagueGame league = testing::PlayingLeagueGame("ECHO", "FOXTROT");
  run.dir.Write(LeagueFileName(1), FormatLeagueGame(league));
  ASSERT_EQ(run.Run(), kRunCompleted) << run.Console();
  EXPECT_EQ(UnpackGameRecord(run.dir.Read(GameFileName(1)))->GameOver, 0);
  EXPECT_EQ(UnpackGameRecord(run.dir.Read(GameFileName(2)))->GameOver, 1) << "the control";
  EXPECT_THAT(run.Log(), Not(HasSubstr("MARVOLEN.001 lost on time")));
  EXPECT_EQ(run.dir.Read(kScoreboardFileName),
            "FOXTROT beat ECHO on time on 12-20-2026 after 3 moves!\r\n-----\r\n");
}

}  // namespace
}  // namespace marvolen
