// The daily run and games against the computer: the computer's seat file goes with its game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/computer_seat.h"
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

}  // namespace
}  // namespace marvolen
