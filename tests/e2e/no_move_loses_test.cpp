// [rules] no_move_loses with the real marvo34: a move that leaves the opponent no legal move wins
// the game as taking his last piece does (the congratulation, the Hall of Fame line, W-1), one
// that leaves him a move (if only a capture) does not; a game already blocked is ended the first
// time the blocked side opens it; without the setting a blocked game goes on as it always has.
// The scoreboard and the index are checked byte for byte, the result through mvkill --pdn.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "tests/support/board_picture.h"
#include "tests/support/config_text.h"
#include "tests/support/door_call.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::CallAtPrompt;
using testing::TempDir;

std::string Today4() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

// JOHN DOE (WHITE, player 1) and JANE ROE in play on `rows`, `turn` to move, after 9 moves.
GameRecord Position(const std::vector<std::string>& rows, int16_t turn) {
  GameRecord game = testing::GameInPlayToday("JOHN DOE", "JANE ROE");
  game.board = testing::Picture(rows);
  game.Player1Pieces = 0;
  game.Player2Pieces = 0;
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      const int16_t piece = game.board.at(column, row);
      if (piece > 0) ++game.Player1Pieces;
      if (piece < 0) ++game.Player2Pieces;
    }
  }
  game.Turn = turn;
  game.MoveCount = 9;
  return game;
}

void WriteFolder(const TempDir& dir, bool setting, const GameRecord& game,
                 const std::string& code) {
  dir.Write("MARVOLEN.CFG", testing::ConfigText{}.Text());
  if (setting) dir.Write("MARVOLEN.INI", "[rules]\r\nno_move_loses = yes\r\n");
  testing::WriteGame(dir, 1, game);
  testing::WriteIndex(dir, {testing::Entry("JOHN DOE", "JANE ROE", code, " 9")});
}

const std::string kWon = "Congratulations!  You just beat JANE ROE!";

TEST(NoMoveLoses, AMoveThatLeavesTheOpponentNoLegalMoveWins) {
  struct Case {
    const char* name;
    bool setting;
    std::vector<std::string> rows;
    std::string keys;  // JOHN DOE's call: the move and what follows it
    bool ends;
  } cases[] = {
      // F2-D4 takes BLUE's last piece: the classic win, with or without the setting.
      {"no piece left",
       true,
       {"........", "........", "........", "........", "...b....", "..w.....", "........",
        "........"},
       "M\r1\rF2-D4\r\r\r\r",
       true},
      // E3-D2 fills the square both BLUE men could jump to: the man on B0 is held by the edge
      // and C1, the man on B4 by C3, C5 and the pieces behind them.
      {"every man blocked by the edge and by pieces",
       true,
       {"........", "b...b...", ".w.w.w..", "......w.", "...w....", "........", "........",
        "........"},
       "M\r1\rE3-D2\r\r\r",
       true},
      // G4-F5 closes the corner: BLUE's king on H7 can neither step to G6 nor jump it.
      {"a king boxed in",
       true,
       {"........", "........", "........", "........", "........", "........", "....w.w.",
        ".......B"},
       "M\r1\rG4-F5\r\r\r",
       true},
      // After G6-F7 BLUE's one move is the capture of C1: the game goes on.
      {"a side that can only capture",
       true,
       {"........", "b.......", ".w......", "........", "........", "........", "......w.",
        "........"},
       "M\r1\rG6-F7\r\r",
       false},
      // The classic door has no such ending: the blocked side is simply to move.
      {"blocked, without the setting",
       false,
       {"........", "b...b...", ".w.w.w..", "......w.", "...w....", "........", "........",
        "........"},
       "M\r1\rE3-D2\r\r",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFolder(dir, c.setting, Position(c.rows, kTurnPlayer1), "PL1");
    const std::string seen = CallAtPrompt(dir, "JOHN DOE", 1, c.keys);
    const GameRecord game = testing::GameOnDisk(dir, 1);
    EXPECT_EQ(game.MoveCount, 10);
    EXPECT_EQ(game.Turn, kTurnPlayer2);
    const std::string index = dir.Read(kIndexFileName);
    const std::string pdn =
        testing::RunToEnd(dir.path(), {testing::kMvkillProgram, "--pdn", "1"}).output;
    EXPECT_THAT(pdn, HasSubstr(c.ends ? "[Result \"2-0\"]" : "[Result \"*\"]")) << pdn;
    if (c.ends) {
      EXPECT_THAT(seen, HasSubstr(kWon)) << seen;
      EXPECT_EQ(game.GameOver, 1);
      EXPECT_EQ(index, testing::IndexBytes({testing::Entry("JOHN DOE", "JANE ROE", "W-1", " 10")}));
      EXPECT_EQ(dir.Read(kScoreboardFileName),
                "JOHN DOE beat JANE ROE on " + Today4() + " in 9 moves!\r\n-----\r\n");
      EXPECT_THAT(dir.Read(kLogFileName), HasSubstr("Caller just won the Game!"));
    } else {
      EXPECT_THAT(seen, Not(HasSubstr("Congratulations!"))) << seen;
      EXPECT_EQ(game.GameOver, 0);
      EXPECT_EQ(index, testing::IndexBytes({testing::Entry("JOHN DOE", "JANE ROE", "PL2", " 10")}));
      EXPECT_FALSE(dir.Exists(kScoreboardFileName));
    }
  }
}

// A game left blocked before the setting was turned on: nothing happens while the side that can
// move looks at it; the blocked side, on opening it, is told why and the game is the other's.
TEST(NoMoveLoses, AGameAlreadyBlockedIsEndedWhenTheBlockedSideOpensIt) {
  TempDir dir;
  const GameRecord blocked = Position({"........", "b...b...", ".w.w.w..", "..w...w.", "........",
                                       "........", "........", "........"},
                                      kTurnPlayer2);
  WriteFolder(dir, true, blocked, "PL2");
  const std::string looked = CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\r\r");
  EXPECT_THAT(looked, Not(HasSubstr("no legal move"))) << looked;
  EXPECT_EQ(testing::GameOnDisk(dir, 1), blocked) << "the winner's look changes nothing";

  const std::string seen = CallAtPrompt(dir, "JANE ROE", 2, "M\r1\r\r\r");
  const std::size_t told = seen.find("You have no legal move left, so JOHN DOE has won this game.");
  ASSERT_NE(told, std::string::npos) << seen;
  EXPECT_LT(told, seen.find("MOVES:", told)) << "told before the board";
  const GameRecord game = testing::GameOnDisk(dir, 1);
  EXPECT_EQ(game.GameOver, 1);
  EXPECT_EQ(game.Turn, kTurnPlayer2) << "the turn names the side that lost, as after a capture";
  EXPECT_EQ(game.board, blocked.board);
  EXPECT_EQ(dir.Read(kIndexFileName),
            testing::IndexBytes({testing::Entry("JOHN DOE", "JANE ROE", "W-1", " 9")}));
  EXPECT_EQ(dir.Read(kScoreboardFileName),
            "JOHN DOE beat JANE ROE on " + Today4() + " in 8 moves!\r\n-----\r\n");
  EXPECT_THAT(dir.Read(kLogFileName),
              HasSubstr("Caller has no legal move in Game 001: the game is JOHN DOE's"));
  const testing::Finished pdn =
      testing::RunToEnd(dir.path(), {testing::kMvkillProgram, "--pdn", "1"});
  EXPECT_EQ(pdn.status, 0);
  EXPECT_THAT(pdn.output, HasSubstr("[Result \"2-0\"]")) << pdn.output;

  // Over now: the loser's next move is History, and no second result is written.
  const std::string again = CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rB0-C1\r\r");
  EXPECT_THAT(again, HasSubstr("This game is History partner.")) << again;
  EXPECT_EQ(dir.Read(kScoreboardFileName),
            "JOHN DOE beat JANE ROE on " + Today4() + " in 8 moves!\r\n-----\r\n");
}

}  // namespace
}  // namespace marvolen
