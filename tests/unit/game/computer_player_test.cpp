/*
 * Sets ComputerPlayer's choices on small hand-drawn boards against independent references. Level
 * one must leave the same board as the classic step functions, whatever any level picks must be
 * among the generator's moves, and from level two the player must avoid a bad exchange. Other
 * tests require a blocked or empty side to get no move, repeated searches to agree, and level four
 * to search deeper than level three within its node budget. Moves are compared as text, by outcome
 * or through the board they leave, depending on how much of the route matters.
 */
#include "game/computer_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/move_choice.h"
#include "tests/support/board_picture.h"

namespace marvolen {
namespace {

using testing::InitialBoard;
using testing::Picture;

// "C3-E5 G7" as the live game types it: the first step, then each further landing.
std::string MoveText(const Move& move) {
  // A square is its row letter and a column digit counted from 0, so the second 'b' of "..b.b..."
  // in row C is C4.
  auto name = [](int square) {
    return std::string{RowLetter(RowOf(square)), static_cast<char>('0' + ColumnOf(square))};
  };
  // path[0] is read without a check, so the move must have at least one landing; the loop adds
  // those after it.
  std::string text = name(move.from) + "-" + name(move.path[0]);
  for (int i = 1; i < move.length; ++i) text += " " + name(move.path[i]);
  return text;
}

// The landings in between are left out on purpose: two chains that take the same pieces and end on
// the same square by different routes leave the same board.
bool SameOutcome(const Move& a, const Move& b) {
  return a.from == b.from && a.to() == b.to() && a.captured == b.captured && a.piece == b.piece;
}

// Whether the generator makes `move` for `side`: the rules would accept it from a caller.
bool Generated(const Board& board, PlayerSide side, const Move& move) {
  GeneratedMoves list;
  GenerateMoves(board, side, list);
  for (int i = 0; i < list.count; ++i) {
    if (SameOutcome(list.moves[i], move)) return true;
  }
  return false;
}

// The strings run from row A at the top to row H; blue men move down the picture and white men up
// it.
const std::vector<std::string> kMiddleGame = {".b.b...b", "b...b.b.", "...b.b.b", "..b.....",
                                              "...w.w..", "w...w...", ".w.w...w", "w.w.w..."};
// A blue capture (C2-E4) that lands where a white man takes two; the other capture (C4-E2) is
// safe. Both score alike in the classic player, and the first found is the bad one.
const std::vector<std::string> kTwoForOne = {"........", "........", "..b.b...", "...w....",
                                             "........", ".....w..", "......w.", "........"};

TEST(ComputerPlayer, LevelOneIsTheClassicChoiceWithItsFurtherCaptures) {
  // Blue on B4 takes C3 and lands on D2, takes E3 to F4, then G5 to H6: three captures in one
  // move.
  const std::vector<std::string> chain = {"........", "....b...", "...w....", "........",
                                          "...w....", "........", ".....w..", "........"};
  struct Case {
    std::vector<std::string> rows;
    const char* move;
  };
  const Case cases[] = {
      {{".b.b.b.b", "b.b.b.b.", ".b.b.b.b", "........", "........", "w.w.w.w.", ".w.w.w.w",
        "w.w.w.w."},
       "C1-D0"},
      {chain, "B4-D2 F4 H6"},
      {kTwoForOne, "C2-E4"},
  };
  ComputerPlayer player(1);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.move);
    Board board = Picture(row.rows);
    Move move;
    ASSERT_TRUE(player.Choose(board, kPlayer2Side, move));
    EXPECT_EQ(MoveText(move), row.move);
    // The board the classic steps leave.
    Board classic = board;
    // The classic functions work one step at a time, so the chain is rebuilt here: after each
    // capture the search goes on from the landing square, until a step captures nothing or no
    // continuation is found.
    BestMove best;
    ChooseComputerMove(classic, best);
    bool capture = ApplyComputerStep(classic, best);
    while (capture) {
      FindContinuation(classic, best.ToCol, best.ToRow, best);
      if (best.Score == kNoMove) break;
      capture = ApplyComputerStep(classic, best);
    }
    // Comparing whole boards also checks the captured men and the piece left on H6, blue's far
    // row, which the move's text does not show.
    Board applied = board;
    ApplyMove(applied, move);
    EXPECT_EQ(applied, classic);
  }
}

TEST(ComputerPlayer, EveryLevelPlaysBothSidesWithinTheRules) {
  const std::vector<std::string> boards[] = {
      {".b.b.b.b", "b.b.b.b.", ".b.b.b.b", "........", "........", "w.w.w.w.", ".w.w.w.w",
       "w.w.w.w."},
      kMiddleGame,
      kTwoForOne,
      {"........", "..B.....", "........", "....w...", "...W....", "........", "..b.....",
       "........"},
  };
  for (int level = kLowestLevel; level <= kHighestLevel; ++level) {
    // One player serves every board and both sides in turn, so anything it keeps from an earlier
    // search must not lead it to a move the next board does not allow.
    ComputerPlayer player(level);
    for (const auto& rows : boards) {
      for (PlayerSide side : {kPlayer1Side, kPlayer2Side}) {
        SCOPED_TRACE("level " + std::to_string(level) + ", side " + std::to_string(side));
        Board board = Picture(rows);
        Move move;
        ASSERT_TRUE(player.Choose(board, side, move));
        EXPECT_TRUE(Generated(board, side, move)) << MoveText(move);
      }
    }
  }
}

TEST(ComputerPlayer, NoMoveAtAnyLevelWhenEveryPieceIsBlockedOrGone) {
  // On the first board the blue man on F0 has one forward diagonal: G1 is taken by a white man,
  // and the jump over it would land on H2, also taken. The second board has no pieces.
  const std::vector<std::string> blocked[] = {
      {"........", "........", "........", "........", "........", "b.......", ".w......",
       "..w....."},
      {"........", "........", "........", "........", "........", "........", "........",
       "........"},
  };
  for (int level = kLowestLevel; level <= kHighestLevel; ++level) {
    ComputerPlayer player(level);
    for (const auto& rows : blocked) {
      Move move;
      EXPECT_FALSE(player.Choose(Picture(rows), kPlayer2Side, move)) << "level " << level;
    }
  }
}

TEST(ComputerPlayer, LevelOnePlaysWhiteAsItPlaysBlueOnTheBoardTurnedRound) {
  Board board = Picture(kMiddleGame);
  ComputerPlayer player(1);
  Move white, blue;
  ASSERT_TRUE(player.Choose(board, kPlayer1Side, white));
  ASSERT_TRUE(player.Choose(TurnedRound(board), kPlayer2Side, blue));
  // The two moves are named on boards of opposite orientation, so their squares cannot be compared
  // directly; turning the result of white's move round makes the boards comparable.
  Board after_white = board;
  ApplyMove(after_white, white);
  Board after_blue = TurnedRound(board);
  ApplyMove(after_blue, blue);
  EXPECT_EQ(TurnedRound(after_white), after_blue);
}

TEST(ComputerPlayer, FromLevelTwoTheCallersCaptureReplyIsSeen) {
  Board board = Picture(kTwoForOne);
  for (int level = 2; level <= kHighestLevel; ++level) {
    ComputerPlayer player(level);
    Move move;
    ASSERT_TRUE(player.Choose(board, kPlayer2Side, move));
    // After C2-E4, white's F5 takes E4, lands on D3 and goes on over C4 to B5, two men for one. A
    // search that sees this reply prefers C4-E2, which takes the same man on D3.
    EXPECT_EQ(MoveText(move), "C4-E2") << "level " << level;
  }
}

TEST(ComputerPlayer, TheSameBoardAndLevelAlwaysGiveTheSameMove) {
  for (int level = kLowestLevel; level <= kHighestLevel; ++level) {
    ComputerPlayer first(level), second(level);
    Move a, b, c;
    ASSERT_TRUE(first.Choose(Picture(kMiddleGame), kPlayer2Side, a));
    ASSERT_TRUE(
        second.Choose(InitialBoard(), kPlayer2Side, c));  // a player that has searched before
    ASSERT_TRUE(second.Choose(Picture(kMiddleGame), kPlayer2Side, b));
    EXPECT_TRUE(SameOutcome(a, b)) << "level " << level;
    // Equal node counts show that the earlier search neither shortens this one nor is added to its
    // figures.
    EXPECT_EQ(first.figures().nodes, second.figures().nodes);
  }
}

TEST(ComputerPlayer, LevelFourDeepensWithinItsNodeBudget) {
  ComputerPlayer three(3), four(4);
  Move move;
  ASSERT_TRUE(three.Choose(Picture(kMiddleGame), kPlayer2Side, move));
  ASSERT_TRUE(four.Choose(Picture(kMiddleGame), kPlayer2Side, move));
  EXPECT_EQ(three.figures().depth, kLevelThreeDepth);
  // Both players get the same board, so the extra depth comes from the level alone. The node bound
  // allows one node past the budget.
  EXPECT_GT(four.figures().depth, kLevelThreeDepth);
  EXPECT_LE(four.figures().nodes, kLevelFourNodes + 1);
}

}  // namespace
}  // namespace marvolen
