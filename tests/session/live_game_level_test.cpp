#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "computer/live_game.h"
#include "door/sysop_page.h"
#include "game/computer_player.h"
#include "tests/support/board_picture.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::Picture;

using testing::SessionFixture;

std::string SquareName(int square) {
  return std::string{RowLetter(RowOf(square)), static_cast<char>('0' + ColumnOf(square))};
}

// A whole live game worked out beforehand: the computer at `level` against a caller who plays
// the classic player's moves for WHITE, until one side cannot move (or `max_turns` computer
// moves). `replies` is what the caller types; `typed` what the computer's turns must show.
struct PlannedGame {
  std::vector<std::string> replies;
  std::vector<std::string> typed;  // one per computer move, with the pauses as the transcript shows
  Board final_board;
  bool computer_stuck = false;
  bool caller_stuck = false;
};

std::string Pause(double seconds) {
  std::ostringstream text;
  text << "<pause " << seconds << ">";
  return text.str();
}

PlannedGame Plan(int level, int max_turns) {
  PlannedGame plan;
  GameRecord start;
  SetInitialPosition(start);
  Board board = start.board;
  ComputerPlayer computer(level), caller(1);
  for (int turn = 0; turn < max_turns; ++turn) {
    Move move;
    if (!computer.Choose(board, kPlayer2Side, move)) {
      plan.computer_stuck = true;
      break;
    }
    std::string from = SquareName(move.from), to = SquareName(move.path[0]);
    std::string typed = std::string(1, from[0]) + Pause(1) + from[1] + Pause(2) + "-" + Pause(0.5) +
                        to[0] + Pause(2) + to[1] + Pause(1) + "\n";
    for (int i = 1; i < move.length; ++i) {
      std::string next = SquareName(move.path[i]);
      typed += "\n +TO " + Pause(1) + next[0] + Pause(2) + next[1] + Pause(0.5);
    }
    plan.typed.push_back(typed);
    ApplyMove(board, move);

    Move reply;
    if (!caller.Choose(board, kPlayer1Side, reply)) {
      plan.caller_stuck = true;
      break;
    }
    plan.replies.push_back(SquareName(reply.from) + "-" + SquareName(reply.path[0]));
    for (int i = 1; i < reply.length; ++i) plan.replies.push_back(SquareName(reply.path[i]));
    if (reply.jump) plan.replies.push_back("");  // no further jump
    ApplyMove(board, reply);
    bool blue_left = false;
    for (int square = 0; square < 64; ++square) blue_left |= Cell(board, square) < 0;
    if (!blue_left) {
      // The win's key wait comes before the last " +TO ", which the empty reply answers.
      plan.replies.insert(plan.replies.end() - 1, "");
      break;
    }
  }
  plan.replies.push_back("");  // the caller leaves (or, after a win, leaves the board)
  plan.final_board = board;
  return plan;
}

struct LevelGame {
  explicit LevelGame(const PlannedGame& plan, uint64_t seed) : f({}, seed) {
    f.config.ChatLines = {"Hello there!"};
    f.context.extensions.computer.level = 4;
    f.context.extensions.computer.answer_pages = true;
    for (const std::string& reply : plan.replies) f.door.Type(reply);
    f.Run([&] { next = PageSysopCommand(f.context); });
  }
  SessionFixture f;
  Next next = Next::kPrompt;
};

TEST(LiveGameLevels, LevelFourPlaysALegalGameToItsEndAndTheSameSeedGivesTheSameGame) {
  const PlannedGame plan = Plan(4, 200);
  ASSERT_TRUE(plan.computer_stuck || plan.caller_stuck);
  std::cout << "level 4 against the classic player as the caller: " << plan.typed.size()
            << " computer moves, then the " << (plan.caller_stuck ? "caller" : "computer")
            << " cannot move\n";
  LevelGame first(plan, 7);
  EXPECT_EQ(first.next, Next::kMenu);
  EXPECT_EQ(first.f.door.Unread(), 0u);  // every reply was asked for
  const std::string screen = first.f.door.Screen();
  for (const char* refusal : {"Invalid Guess", "You can't", "Quit cheatin", "When that turns",
                              "Sorry - incorrect", "Just enter two digits"}) {
    EXPECT_THAT(screen, Not(HasSubstr(refusal))) << refusal;
  }
  EXPECT_EQ(first.f.context.game.board, plan.final_board);
  EXPECT_EQ(first.f.context.game.MoveCount,
            static_cast<int>(plan.typed.size() + plan.typed.size() - (plan.caller_stuck ? 1 : 0)));
  // Each computer move typed with today's pauses, in order, after the option prompt.
  const std::string transcript = first.f.door.Transcript();
  std::size_t at = transcript.find("Sysop CHAT ended at ");
  ASSERT_NE(at, std::string::npos);
  for (std::size_t i = 0; i < plan.typed.size(); ++i) {
    std::size_t move = transcript.find(plan.typed[i], at);
    ASSERT_NE(move, std::string::npos) << "move " << i << ": " << plan.typed[i];
    // Straight after the option prompt (and the colour of the move's first character).
    std::size_t prompt = transcript.rfind("(ENTER)=Quit ? ", move);
    EXPECT_LE(move - prompt, std::string("(ENTER)=Quit ? {cyan}").size()) << "move " << i;
    at = move + plan.typed[i].size();
  }
  EXPECT_EQ(first.f.dir.Read("MARVOLEN.LOG"),
            "Node 1: User selected (P)age Sysop for a game and you Played\r\n" +
                std::string(plan.computer_stuck ? "Node 1: You lost! Ha!\r\n"
                                                : "Node 1: User Gave Up on game. Tsk Tsk.\r\n"));

  LevelGame second(plan, 7);
  EXPECT_EQ(second.f.door.Transcript(), transcript);
}

// The live game at `level` on a position of the test's own, the computer to move.
struct PositionGame {
  PositionGame(int level, const std::vector<std::string>& rows) {
    GameRecord& game = f.context.game;
    ResetGameRecord(game);
    f.context.LiveGame = 1;
    f.context.CallerSide = kPlayer1Side;
    game.Player1Name = "JOHN DOE";
    game.Player2Name = "SYSOP SMITH";
    game.Turn = kTurnPlayer2;
    game.board = Picture(rows);
    live.level = level;
    f.door.Type("");  // the caller leaves at the first option prompt
    f.Run([&] { next = PlayLiveGame(f.context, live); });
  }
  SessionFixture f;
  LiveGameState live;
  Next next = Next::kPrompt;
};

TEST(LiveGameLevels, EverySearchingLevelTypesFurtherCapturesAndEndsWhenItCannotMove) {
  for (int level = 2; level <= kHighestLevel; ++level) {
    SCOPED_TRACE(level);
    // Three captures in a row, the last one crowning: each further one on its " +TO " line.
    PositionGame chain(level, {"........", "....b...", "...w....", "........", "...w....",
                               "........", ".....w..", "........"});
    EXPECT_NE(chain.f.door.Transcript().find(
                  "B<pause 1>4<pause 2>-<pause 0.5>D<pause 2>2<pause 1>\n\n +TO <pause 1>F<pause "
                  "2>4<pause 0.5>\n +TO <pause 1>H<pause 2>6<pause 0.5>"),
              std::string::npos);
    EXPECT_EQ(chain.f.context.game.board.at(6, 0), kBlueKing);
    EXPECT_EQ(chain.f.context.game.MoveCount, 1);
    EXPECT_EQ(chain.f.context.game.Player1Pieces, 12);  // as the classic player leaves it
    EXPECT_DOUBLE_EQ(chain.live.LastPause, 0.5);

    // Every blue piece blocked: the sysop's thanks, as at level 1.
    PositionGame blocked(level, {"........", "........", "........", "........", "........",
                                 "b.......", ".w......", "..w....."});
    EXPECT_EQ(blocked.next, Next::kMenu);
    EXPECT_NE(
        blocked.f.door.Screen().find(
            "Thanks alot for the game - and here I thought I could win!\nSysop CHAT ended at "),
        std::string::npos);
    EXPECT_EQ(blocked.f.dir.Read("MARVOLEN.LOG"), "Node 1: You lost! Ha!\r\n");
    EXPECT_EQ(blocked.f.door.Unread(), 1u);  // no option prompt was asked
  }
}

TEST(SysopPage, AnsweringEveryPageDrawsAChatLine) {
  const struct {
    double uniform;
    std::size_t lines;
    int draw;
  } cases[] = {{0.0, 3, 1},     {0.34, 3, 2},  {0.99999, 3, 3},   {1.0, 3, 3},       {-0.2, 3, 1},
               {0.99999, 1, 1}, {0.5, 25, 13}, {0.99999, 25, 25}, {0.99999, 30, 25}, {0.5, 0, 1}};
  for (const auto& row : cases) {
    SCOPED_TRACE(std::to_string(row.uniform) + " of " + std::to_string(row.lines));
    struct : RandomSource {
      double value;
      double NextUniform() override { return value; }
    } source;
    source.value = row.uniform;
    EXPECT_EQ(DrawAnsweredPage(source, row.lines), row.draw);
  }
}

TEST(SysopPage, AnsweringEveryPageAnswersADrawThatWouldGoUnanswered) {
  // A source whose first number would draw 30 on the classic page: with three chat lines it is
  // answered after 3 dots with the third line, then the live game, which ENTER leaves.
  struct : RandomSource {
    double NextUniform() override { return 0.99; }
  } source;
  SessionFixture f;
  DoorContext context(f.door, f.trap, *f.files, f.clock, source, f.config);
  context.CallerName = f.context.CallerName;
  context.extensions.computer.answer_pages = true;
  f.config.ChatLines = {"Hi", "Hello", "Ready"};
  f.door.Type("");
  Next next = Next::kPrompt;
  f.Run([&] { next = PageSysopCommand(context); });
  EXPECT_EQ(next, Next::kMenu);
  EXPECT_EQ(f.door.Screen().rfind("\nPage ends in 30 Seconds.  (K) Aborts ...."
                                  "\n\nSysop CHAT active at 10:00:03\nReady\nSysop CHAT ended at ",
                                  0),
            0u);
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
            "Node 1: User selected (P)age Sysop for a game and you Played\r\n"
            "Node 1: User Gave Up on game. Tsk Tsk.\r\n");
}

}  // namespace
}  // namespace marvolen
