#include "publish/bulletin_rows.h"

#include <gtest/gtest.h>

#include "game/computer_seat.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

// The computer's seat is named with its level only with stored games on, and only where its seat
// file says so; the rows to read the games by keep the record's names.
TEST(BulletinRows, TheComputersSeatIsNamedWithItsLevelWhereItsFileSaysSo) {
  testing::TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  ASSERT_TRUE(SaveComputerSeat(*files, 1, ComputerSeat{kPlayer2Side, 2, "THE COMPUTER"}));
  dir.Write("MARVOLEN.003.CMP", "MARVOLEN COMPUTER THE CO");  // damaged: named as it is
  const std::vector<BulletinRow> rows = {
      {1, "ALICE", "THE COMPUTER", "PL1", 4},
      {2, "THE COMPUTER", "BOB", "PL2", 1},  // a caller of that name
      {3, "CAROL", "THE COMPUTER", "PL1", 2},
  };
  for (bool computer_games : {false, true}) {
    SCOPED_TRACE(computer_games);
    const ShownRows shown =
        ShownBulletinRows(*files, rows, {.league_play = false, .computer_games = computer_games});
    ASSERT_EQ(shown.named.size(), 3u);
    EXPECT_EQ(shown.named[0].player_two,
              computer_games ? "THE COMPUTER (level 2)" : "THE COMPUTER");
    EXPECT_EQ(shown.named[0].player_one, "ALICE");
    EXPECT_EQ(shown.named[1].player_one, "THE COMPUTER");
    EXPECT_EQ(shown.named[2].player_two, "THE COMPUTER");
    EXPECT_EQ(shown.plain[0].player_two, "THE COMPUTER");
  }
}

}  // namespace
}  // namespace marvolen
