// The option prompt and the win procedure as the live game against the computer uses them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "play/make_move.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::SessionFixture;

// Puts the context straight into a live game with the caller as player 1 and Turn at 1, so
// OptionPrompt can be tested without the page or a computer move before it.
struct LiveOptionPromptTest : ::testing::Test {
  LiveOptionPromptTest() {
    GameRecord& game = f.context.game;
    ResetGameRecord(game);
    game.Player1Name = "JOHN DOE";
    game.Player2Name = "SYSOP SMITH";
    game.Turn = 1;
    SetInitialPosition(game);
    f.context.LiveGame = 1;
    f.context.CallerSide = kPlayer1Side;
  }
  // Run gives -1 when the body returned by itself, and Unread must be 0, so a script has to hold
  // exactly the replies the prompt reads. The outcome starts as kPrompt, which no test here
  // expects, so a call cut short cannot pass as a result.
  OptionOutcome Prompt(std::initializer_list<std::string> script) {
    f.door.Type(script);
    OptionOutcome outcome = OptionOutcome::kPrompt;
    EXPECT_EQ(f.Run([&] { outcome = OptionPrompt(f.context); }), -1);
    EXPECT_EQ(f.door.Unread(), 0u);
    return outcome;
  }
  std::string Log() { return f.dir.Read("MARVOLEN.LOG"); }
  void ExpectNothingStored() {
    EXPECT_FALSE(f.dir.Exists("MARVOLEN.SCR"));
    EXPECT_FALSE(f.dir.Exists("MARVOLEN.NDX"));
    EXPECT_THAT(f.door.Screen(), Not(HasSubstr("Saving")));
  }
  SessionFixture f;
};

TEST_F(LiveOptionPromptTest, EnterEndsTheGame) {
  EXPECT_EQ(Prompt({""}), OptionOutcome::kMenu);
  EXPECT_EQ(Log(), "Node 1: User Gave Up on game. Tsk Tsk.\r\n");
  ExpectNothingStored();
}

TEST_F(LiveOptionPromptTest, ConfirmedGiveUpThanksTheCaller) {
  EXPECT_EQ(Prompt({"g", ""}), OptionOutcome::kMenu);
  EXPECT_THAT(f.door.Screen(), HasSubstr("Are you sure [Y/n] ?\nOkay... thanks for playing!\n"));
  EXPECT_EQ(Log(), "Node 1: User Gave Up on game. Tsk Tsk.\r\n");
  EXPECT_EQ(f.context.game.GameOver, 0);
  ExpectNothingStored();
}

TEST_F(LiveOptionPromptTest, MessagesAreRefusedAndAMoveGoesBackToTheComputer) {
  // One call reads all three replies: the refused message and the redraw each lead back to the
  // prompt, and only the move returns.
  EXPECT_EQ(Prompt({"L", "r", "F2-E3"}), OptionOutcome::kMoveMade);
  EXPECT_THAT(
      f.door.Transcript(),
      HasSubstr("L\n\n{magenta}You can't leave a message when you're playing the Sysop!\n"));
  EXPECT_EQ(f.door.Count(EventKind::kClear), 1u);  // the redraw only: the computer draws next
  EXPECT_EQ(f.context.game.Turn, 2);
  EXPECT_EQ(f.context.game.MoveCount, 1);
  ExpectNothingStored();
}

TEST_F(LiveOptionPromptTest, NoTurnCheckInTheLiveGame) {
  // CallerSide stays player 1 while Turn says 2, yet the move is made and Turn flips to 1.
  f.context.game.Turn = 2;
  EXPECT_EQ(Prompt({"F2-E3"}), OptionOutcome::kMoveMade);
  EXPECT_EQ(f.context.game.Turn, 1);
}

TEST_F(LiveOptionPromptTest, WinningWritesNoScoreboardAndRefusesFurtherMoves) {
  GameRecord& game = f.context.game;
  // White on F2 jumps E3 and lands on D4, taking Player2Pieces from 1 to 0, which wins. MoveCount
  // goes from 9 to 10, the number the screen must show.
  game.board = Board{};
  game.board.at(2, 2) = kWhiteMan;  // F2
  game.board.at(3, 3) = kBlueMan;   // E3
  game.Player2Pieces = 1;
  game.MoveCount = 9;
  EXPECT_EQ(Prompt({"F2-D4", "<key>", "", "D4-C5", "<key>"}), OptionOutcome::kMenu);
  EXPECT_THAT(f.door.Screen(), HasSubstr("Congratulations!  You just beat SYSOP SMITH!\n"));
  EXPECT_THAT(f.door.Screen(), HasSubstr("MOVES:  10\n"));
  EXPECT_THAT(f.door.Screen(), HasSubstr("D4-C5\n\nThis game is History partner.\n"));
  EXPECT_EQ(Log(), "Node 1: Caller just won the Game!\r\n");
  // The win is marked in the record in memory only; no game file may appear.
  EXPECT_EQ(game.GameOver, 1);
  ExpectNothingStored();
}

TEST_F(LiveOptionPromptTest, GiveUpAfterTheWinStillEndsTheGame) {
  f.context.game.GameOver = 1;
  // The answer "y" confirms just as the empty reply does in the earlier test.
  EXPECT_EQ(Prompt({"G", "y"}), OptionOutcome::kMenu);
  EXPECT_THAT(f.door.Screen(), HasSubstr("Okay... thanks for playing!"));
  ExpectNothingStored();
}

}  // namespace
}  // namespace marvolen
