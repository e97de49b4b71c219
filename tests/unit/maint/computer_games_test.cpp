// The daily run and games against the computer: the computer's seat file goes with its game, and
// its turn never runs out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/computer_seat.h"
#include "game/game_index.h"
#include "tests/unit/maint/maintenance_fixture.h"

namespace marvolen {
namespace {

using testing::MaintenanceFixture;

constexpr const char* kRecent = "12-19-26 09:00:00";

// Games 1, 3 and 4 are finished and go; 2 and 5, against the computer, become 1 and 2 with
// their seat files, and a finished computer game's seat file goes with it.
TEST(ComputerGames, RenumberingTakesTheSeatFileWithItsGameAndDeletingDeletesIt) {
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  for (int n = 1; n <= 5; ++n) {
    const bool kept = n == 2 || n == 5;
    GameRecord game =
        MaintenanceFixture::Game("ONE" + std::to_string(n), "THE COMPUTER", kept ? 1 : 4, kRecent);
    game.GameOver = kept ? 0 : 1;
    run.WriteGame(n, game);
    ASSERT_TRUE(
        SaveComputerSeat(*run.files, n, ComputerSeat{kPlayer2Side, n % 4 + 1, "THE COMPUTER"}));
  }
  EXPECT_EQ(run.Run(), kRunCompleted) << run.Console();
  for (int n = 1; n <= 2; ++n) {
    const int old = n == 1 ? 2 : 5;
    Result<GameRecord> game = UnpackGameRecord(run.dir.Read(GameFileName(n)));
    ASSERT_TRUE(game);
    EXPECT_EQ(game->Player1Name, "ONE" + std::to_string(old));
    Result<std::optional<ComputerSeat>> seat = LoadComputerSeat(*run.files, n, SeatNamesOf(*game));
    ASSERT_TRUE(seat);
    EXPECT_EQ(*seat, (ComputerSeat{kPlayer2Side, old % 4 + 1, "THE COMPUTER"}));
  }
  for (int n = 3; n <= 5; ++n) EXPECT_FALSE(run.dir.Exists(GameSideFileName(n, kComputerSuffix)));
}

// With a deadline of 3 days: the caller's turn runs out as in every game, the computer's (a visit
// cut off before its move) never does; the 45 days count from the caller's last visit either way.
TEST(ComputerGames, OnlyTheCallersTurnRunsOutAndTheIdleLimitCountsForHim) {
  struct Row {
    int16_t turn;
    const char* last_move;
    const char* code_after;  // nullptr: deleted
  } rows[] = {
      {1, "12-16-26 09:00:00", "W-2"},    // 4 days, the caller to move: lost on time
      {2, "12-16-26 09:00:00", "PL2"},    // 4 days, the computer to move: waits for the caller
      {2, "11-05-26 09:00:00", nullptr},  // 45 days since the caller was there: deleted
  };
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  run.dir.Write("MARVOLEN.INI", "[rules]\ndays_per_move = 3\n[computer]\nstored_games = yes\n");
  int number = 0;
  for (const Row& row : rows) {
    ++number;
    run.WriteGame(number, MaintenanceFixture::Game("ONE" + std::to_string(number), "THE COMPUTER",
                                                   row.turn, row.last_move, 12));
    ASSERT_TRUE(
        SaveComputerSeat(*run.files, number, ComputerSeat{kPlayer2Side, 4, "THE COMPUTER"}));
  }
  EXPECT_EQ(run.Run(), kRunCompleted) << run.Console();
  std::vector<std::string> codes;
  const std::string index = run.dir.Read("MARVOLEN.NDX");
  for (std::size_t at = 0; at + kIndexEntrySize <= index.size(); at += kIndexEntrySize) {
    codes.push_back(UnpackIndexEntry(index.substr(at, kIndexEntrySize)).NextCode);
  }
  std::vector<std::string> expected;
  for (const Row& row : rows) {
    if (row.code_after != nullptr) expected.emplace_back(row.code_after);
  }
  EXPECT_EQ(codes, expected);
  EXPECT_THAT(run.dir.Read("MARVOLEN.SCR"),
              ::testing::HasSubstr("THE COMPUTER (level 4) beat ONE1 on time"));
  EXPECT_THAT(run.dir.Read("MARVOLEN.SCR"), ::testing::Not(::testing::HasSubstr("ONE2")));
}

}  // namespace
}  // namespace marvolen
