// Stored games against the computer ([computer] stored_games): the seat file makes a seat the
// computer's, never a name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/computer_player.h"
#include "game/computer_seat.h"
#include "game/game_history.h"
#include "game/move_verdict.h"
#include "lobby/begin_game.h"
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

// The game as the door should leave it after the caller's `moves`, each answered by the computer
// at `level`, played with the rules and the search themselves.
struct Expected {
  GameRecord game;
  std::vector<std::string> computer_moves;  // "C1-D0"
};
Expected PlayedOut(GameRecord game, const std::vector<std::vector<Square>>& moves, int level) {
  Expected expected;
  ComputerPlayer player(level);
  for (const std::vector<Square>& path : moves) {
    EXPECT_EQ(PlayPath(game, kPlayer1Side, path).refusal, Refusal::kNone);
    Move move;
    EXPECT_TRUE(player.Choose(game.board, kPlayer2Side, move));
    std::vector<Square> reply{Square{ColumnOf(move.from), RowOf(move.from)}};
    for (int i = 0; i < move.length; ++i) {
      reply.push_back(Square{ColumnOf(move.path[i]), RowOf(move.path[i])});
    }
    EXPECT_EQ(PlayPath(game, kPlayer2Side, reply).refusal, Refusal::kNone);
    expected.computer_moves.push_back(MovePathText(reply));
  }
  expected.game = game;
  return expected;
}

TEST(ComputerGameBegin, BeginAsksForTheComputerOnlyWithTheSettingAndYSeatsIt) {
  struct Case {
    bool setting;
    std::vector<std::string> keys;
    bool computer;
  } cases[] = {
      {false, {""}, false},
      {true, {"", ""}, false},
      {true, {"n", ""}, false},
      {true, {"y", ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    SessionFixture f;
    f.context.extensions.computer.stored_games = c.setting;
    f.context.extensions.computer.level = 3;
    for (const std::string& key : c.keys) f.door.Type(key);
    EXPECT_EQ(f.Run([&] { BeginGameCommand(f.context); }), -1) << f.door.Screen();
    const std::string screen = f.door.Screen();
    EXPECT_EQ(screen.find("Play it against the computer (y/N) ? ") != std::string::npos,
              c.setting);
    const GameRecord game = testing::GameOnDisk(f.dir, 1);
    EXPECT_EQ(f.dir.Exists("MARVOLEN.001.CMP"), c.computer);
    if (c.computer) {
      EXPECT_THAT(screen, HasSubstr("Your name has been added.  You play THE COMPUTER (level 3) "
                                    "and move first."));
      EXPECT_EQ(game.Player2Name, "THE COMPUTER");
      EXPECT_EQ(game.Turn, kTurnPlayer1);
      EXPECT_EQ(game.LastMoveTime, "12-20-26 10:00:00");
      EXPECT_EQ(f.dir.Read("MARVOLEN.001.CMP"),
                ComputerSeatText(ComputerSeat{kPlayer2Side, 3, "THE COMPUTER"}));
      EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1).PlayerTwo, "THE COMPUTER");
      EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1).NextCode, "PL1");
      EXPECT_THAT(f.dir.Read("MARVOLEN.LOG"),
                  HasSubstr("Game 001 is played against the computer at level 3"));
    } else {
      EXPECT_THAT(screen, HasSubstr("Now wait for another user to join your game."));
      EXPECT_EQ(game, testing::NewGame("JOHN DOE"));
      EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1).NextCode, "---");
    }
  }
}

// Three moves in one visit, each answered at once; the save on leaving keeps them all, with
// the computer's turns in the history; a second visit goes on from there.
TEST_F(ComputerGameTest, TheComputerAnswersEveryMoveOfTheVisitAndTheSaveKeepsThemAll) {
  f.context.extensions.history.keep = true;
  const std::vector<std::vector<Square>> moves = {
      {{0, 2}, {1, 3}}, {{1, 1}, {0, 2}}, {{2, 2}, {3, 3}}};
  const Expected expected = PlayedOut(GameInPlay("JOHN DOE", "THE COMPUTER"), moves, 4);
  EXPECT_EQ(Visit({"1", "F0-E1", "G1-F0", "F2-E3", ""}), Next::kMenu) << f.door.Screen();
  const std::string screen = f.door.Screen();
  for (const std::string& move : expected.computer_moves) {
    EXPECT_THAT(screen, HasSubstr("THE COMPUTER moves " + move + ".\n"));
  }
  GameRecord game = testing::GameOnDisk(f.dir, 1);
  EXPECT_EQ(game.MoveCount, 6);
  EXPECT_EQ(game.Turn, kTurnPlayer1);
  EXPECT_TRUE(SamePlay(game, expected.game));
  EXPECT_EQ(game.LastMoveTime, "12-20-26 10:00:00");
  EXPECT_EQ(testing::IndexEntryOnDisk(f.dir, 1), Entry("JOHN DOE", "THE COMPUTER", "PL1", " 6"));
  const std::string history = f.dir.Read("MARVOLEN.001.HIS");
  EXPECT_THAT(history, HasSubstr("1 WHITE 12-20-2026 10:00:00 F0-E1\r\n2 BLUE 12-20-2026 "
                                 "10:00:00 " +
                                 expected.computer_moves[0] + "\r\n"));
  EXPECT_THAT(history, HasSubstr("6 BLUE 12-20-2026 10:00:00 " + expected.computer_moves[2]));
  EXPECT_EQ(f.dir.Read("MARVOLEN.001.CMP"), ComputerSeatText(kSeat));
}

}  // namespace
}  // namespace marvolen
