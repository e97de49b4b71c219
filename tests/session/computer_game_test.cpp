// Stored games against the computer ([computer] stored_games): the seat file makes a seat the
// computer's, never a name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/computer_seat.h"
#include "play/make_move.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::Entry;
using testing::GameInPlay;
using testing::SessionFixture;

constexpr ComputerSeat kSeat{kPlayer2Side, 4, "THE COMPUTER"};

class ComputerGameTest : public ::testing::Test {
 protected:
  ComputerGameTest() {
    testing::WriteIndex(f.dir, {Entry("JOHN DOE", "THE COMPUTER", "PL1"),
                                Entry("THE COMPUTER", "JANE ROE", "PL1")});
    testing::WriteGame(f.dir, 1, GameInPlay("JOHN DOE", "THE COMPUTER"));
    testing::WriteGame(f.dir, 2, GameInPlay("THE COMPUTER", "JANE ROE"));
    f.dir.Write("MARVOLEN.001.CMP", ComputerSeatText(kSeat));
  }

  Next Visit(std::initializer_list<std::string> keys) {
    f.door.Type(keys);
    Next next = Next::kMenu;
    f.Run([&] { next = MakeMoveCommand(f.context); });
    return next;
  }
  void BecomeTheComputer() {
    f.context.CallerName = "THE COMPUTER";
    f.state.CallerFirstName = "THE";
  }

  SessionFixture f;
};

// A caller whose name is the computer's seat name plays his own game (he is player 1 of game 2,
// which has no seat file) but is never seated in the computer's.
TEST_F(ComputerGameTest, ACallerNamedAsTheComputerNeverPlaysItsSide) {
  BecomeTheComputer();
  EXPECT_EQ(Visit({"1"}), Next::kPrompt);
  EXPECT_THAT(f.door.Screen(), HasSubstr("You are not a player in this game!\n"));
  EXPECT_EQ(testing::GameOnDisk(f.dir, 1), GameInPlay("JOHN DOE", "THE COMPUTER"));

  EXPECT_EQ(Visit({"2", "f2-e3", ""}), Next::kMenu);
  EXPECT_EQ(testing::GameOnDisk(f.dir, 2).MoveCount, 1);
}

TEST_F(ComputerGameTest, TheBoardNamesTheComputersSeatWithItsLevel) {
  EXPECT_EQ(Visit({"1", ""}), Next::kMenu);
  EXPECT_THAT(f.door.Screen(), HasSubstr("BLUE: THE COMPUTER (level 4) Home=Top\n"));
  EXPECT_THAT(f.door.Screen(), HasSubstr("WHITE: JOHN DOE Home=Bottom\n"));
}

TEST_F(ComputerGameTest, ADamagedSeatFileKeepsEverybodyOutOfTheGame) {
  f.dir.Write("MARVOLEN.001.CMP", "MARVOLEN COMPUTER THE COMP");
  EXPECT_EQ(Visit({"1", ""}), Next::kMenu);
  EXPECT_THAT(f.door.Screen(), HasSubstr("That game file is damaged, please tell your Sysop!"));
  EXPECT_THAT(f.dir.Read("MARVOLEN.LOG"), HasSubstr("MARVOLEN.001.CMP"));
  EXPECT_EQ(testing::GameOnDisk(f.dir, 1), GameInPlay("JOHN DOE", "THE COMPUTER"));
}

}  // namespace
}  // namespace marvolen
