// Stored games against the computer with the real marvo34 and mvkill: a caller begins one with
// B, plays three moves in one call, each answered at once, and leaves; the record, the index, the
// history and the daily run's bulletin say so; his next call goes on from there; a caller named
// as the computer's seat cannot play it; and a whole game at level 1, the caller's moves
// scripted, ends with its Hall of Fame line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_names.h"
#include "game/computer_player.h"
#include "game/computer_seat.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "game/move_generator.h"
#include "game/move_verdict.h"
#include "tests/support/config_text.h"
#include "tests/support/door_call.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/todays_date.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::CallAtPrompt;
using testing::TempDir;
using testing::TodaysDate4;

std::vector<Square> PathOf(const Move& move) {
  std::vector<Square> path{Square{ColumnOf(move.from), RowOf(move.from)}};
  for (int i = 0; i < move.length; ++i) {
    path.push_back(Square{ColumnOf(move.path[i]), RowOf(move.path[i])});
  }
  return path;
}

// The scripted caller: his longest capture, else the first move the rules allow him.
std::vector<Square> CallersMove(const Board& board) {
  GeneratedMoves list;
  GenerateMoves(board, kPlayer1Side, list);
  EXPECT_GT(list.count, 0);
  int best = 0;
  for (int i = 1; i < list.count; ++i) {
    if (list.moves[i].Jumps() > list.moves[best].Jumps()) best = i;
  }
  return PathOf(list.moves[best]);
}

// What the caller types for `path`: the first step, then each further landing square at " +TO ",
// and Enter to end a chain of captures.
std::string KeysOf(const std::vector<Square>& path) {
  std::string keys = SquareName(path[0]) + "-" + SquareName(path[1]) + "\r";
  if (std::abs(path[1].column - path[0].column) != 2) return keys;
  for (std::size_t i = 2; i < path.size(); ++i) keys += SquareName(path[i]) + "\r";
  return keys + "\r";
}

// A game played out with the rules and the search themselves, as the door should play it.
struct Model {
  Model(GameRecord start, int computer_level, bool blocked_loses)
      : game(std::move(start)), level(computer_level), no_move_loses(blocked_loses) {}
  GameRecord game;
  int level;
  bool no_move_loses;
  bool over = false;
  PlayerSide winner = kNoSide;
  int won_at = 0;
  std::vector<std::string> computer_moves;  // "C1-D0"

  // The caller's move and the computer's answer; the keys the caller types for it.
  std::string Exchange() {
    const std::vector<Square> path = CallersMove(game.board);
    std::string keys = KeysOf(path);
    PathPlay play = PlayPath(game, kPlayer1Side, path, no_move_loses);
    EXPECT_EQ(play.refusal, Refusal::kNone);
    if (play.won) return Ended(kPlayer1Side, play.won_at, keys + "\r");  // the win's key wait
    ComputerPlayer player(level);
    Move move;
    EXPECT_TRUE(player.Choose(game.board, kPlayer2Side, move));
    const std::vector<Square> reply = PathOf(move);
    computer_moves.push_back(MovePathText(reply));
    play = PlayPath(game, kPlayer2Side, reply, no_move_loses);
    EXPECT_EQ(play.refusal, Refusal::kNone);
    if (play.won) return Ended(kPlayer2Side, play.won_at, keys + "\r");
    return keys;
  }
  std::string Ended(PlayerSide side, int at, std::string keys) {
    over = true;
    winner = side;
    won_at = at;
    return keys;
  }
};

void WriteFolder(const TempDir& dir, int level, bool no_move_loses) {
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.ascii_bulletin = "MVBULL.ASC"}.Text());
  dir.Write("MARVOLEN.INI",
            "[history]\r\nkeep = yes\r\n[computer]\r\nstored_games = yes\r\nlevel = " +
                std::to_string(level) +
                "\r\n[rules]\r\nno_move_loses = " + (no_move_loses ? "yes" : "no") + "\r\n");
}

TEST(ComputerGameEndToEnd, BegunPlayedThreeMovesLeftAndGoneOnWith) {
  TempDir dir;
  WriteFolder(dir, 2, false);
  std::string seen = CallAtPrompt(dir, "JOHN DOE", 1, "B\rY\r\r");
  EXPECT_THAT(seen, HasSubstr("Play it against the computer (y/N) ? "));
  EXPECT_THAT(seen, HasSubstr("You play THE COMPUTER (level 2) and move first."));
  ASSERT_EQ(dir.Read("MARVOLEN.001.CMP"),
            ComputerSeatText(ComputerSeat{kPlayer2Side, 2, "THE COMPUTER"}));

  Model model(testing::GameOnDisk(dir, 1), 2, false);
  std::string keys = "M\r1\r";
  for (int i = 0; i < 3; ++i) keys += model.Exchange();
  ASSERT_FALSE(model.over);
  seen = CallAtPrompt(dir, "JOHN DOE", 1, keys + "\r");
  for (const std::string& move : model.computer_moves) {
    EXPECT_THAT(seen, HasSubstr("THE COMPUTER moves " + move + "."));
  }
  GameRecord game = testing::GameOnDisk(dir, 1);
  EXPECT_EQ(game.MoveCount, 6);
  EXPECT_TRUE(SamePlay(game, model.game));
  EXPECT_EQ(testing::IndexEntryOnDisk(dir, 1),
            testing::Entry("JOHN DOE", "THE COMPUTER", "PL1", " 6", 2));
  const std::string history = dir.Read("MARVOLEN.001.HIS");
  EXPECT_THAT(history, HasSubstr("MARVOLEN HISTORY JOHN DOE vs THE COMPUTER\r\n1 WHITE "));
  EXPECT_THAT(history, HasSubstr("6 BLUE " + TodaysDate4()));
  EXPECT_THAT(history, HasSubstr(" " + model.computer_moves[2] + "\r\n"));

  // The daily run keeps the game, with its seat file, and names the seat in its bulletin.
  ASSERT_EQ(testing::RunToEnd(dir.path(), {testing::kMvkillProgram}).status, 0);
  EXPECT_THAT(dir.Read("MVBULL.ASC"), HasSubstr("THE COMPUTER (level 2)"));
  EXPECT_TRUE(dir.Exists("MARVOLEN.001.CMP"));

  // A caller whose name is the seat's cannot play it.
  seen = CallAtPrompt(dir, "THE COMPUTER", 2, "M\r1\r");
  EXPECT_THAT(seen, HasSubstr("You are not a player in this game!"));
  EXPECT_TRUE(SamePlay(testing::GameOnDisk(dir, 1), model.game));

  // The next call goes on from there.
  keys = "M\r1\r" + model.Exchange();
  ASSERT_FALSE(model.over);
  seen = CallAtPrompt(dir, "JOHN DOE", 1, keys + "\r");
  EXPECT_THAT(seen, HasSubstr("THE COMPUTER moves " + model.computer_moves[3] + "."));
  game = testing::GameOnDisk(dir, 1);
  EXPECT_EQ(game.MoveCount, 8);
  EXPECT_TRUE(SamePlay(game, model.game));
  EXPECT_EQ(testing::IndexEntryOnDisk(dir, 1).MoveText, " 8");
}

// A whole game at level 1 in one call, the caller's moves scripted: it ends with the winner's
// Hall of Fame line and the winner's next code, as every game does.
TEST(ComputerGameEndToEnd, AGameAtLevelOnePlayedToTheEndHasItsScoreboardLine) {
  TempDir dir;
  WriteFolder(dir, 1, true);
  CallAtPrompt(dir, "JOHN DOE", 1, "B\rY\r\r");
  Model model(testing::GameOnDisk(dir, 1), 1, true);
  std::string keys = "M\r1\r";
  for (int i = 0; i < 200 && !model.over; ++i) keys += model.Exchange();
  ASSERT_TRUE(model.over);
  const std::string seen = CallAtPrompt(dir, "JOHN DOE", 1, keys + "\r");
  const bool caller_won = model.winner == kPlayer1Side;
  EXPECT_THAT(seen, HasSubstr(caller_won ? "Congratulations!  You just beat THE COMPUTER (level 1)!"
                                         : "THE COMPUTER (level 1) wins this one, JOHN!"));
  const std::string line = std::string(caller_won ? "JOHN DOE beat THE COMPUTER (level 1)"
                                                  : "THE COMPUTER (level 1) beat JOHN DOE") +
                           " on " + TodaysDate4() + " in " + std::to_string(model.won_at) +
                           " moves!";
  EXPECT_EQ(dir.Read("MARVOLEN.SCR"), line + "\r\n-----\r\n");
  EXPECT_EQ(testing::IndexEntryOnDisk(dir, 1).NextCode, caller_won ? "W-1" : "W-2");
  EXPECT_EQ(testing::GameOnDisk(dir, 1).GameOver, 1);
  EXPECT_FALSE(dir.Exists("MARVOLEN.001.END"));
}

}  // namespace
}  // namespace marvolen
