/*
 * Tests the computer's draughts turn on small boards: scoring one candidate, choosing the best,
 * applying it and looking for further captures. ChooseComputerMove and FindContinuation leave
 * their answer in a BestMove, where a Score of kNoMove means there is none, and ApplyComputerStep
 * then changes the board. Its true result on a capture lets the turn go on, so RunTurn repeats
 * find and apply until a step returns false or nothing is found. Board pictures list row 7 first
 * and row 0 last, and blue men move towards row 0.
 */
#include "game/move_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/board_picture.h"

namespace marvolen {
namespace {

using testing::InitialBoard;
using testing::Picture;

// "C1-D0" for a move from column 1, row 5 to column 0, row 4.
std::string MoveText(const BestMove& best) {
  // The casts are needed because '0' plus a column is an int, and braces do not allow narrowing it
  // to char.
  return std::string{RowLetter(best.FromRow), static_cast<char>('0' + best.FromCol), '-',
                     RowLetter(best.ToRow), static_cast<char>('0' + best.ToCol)};
}

// A best score of 0 means no opening step comes out above zero, so the scan order picks the move:
// lowest column first, then direction (-1,-1).
TEST(ChooseComputerMove, InitialPositionStepsC1ToD0) {
  BestMove best;
  ChooseComputerMove(InitialBoard(), best);
  EXPECT_EQ(best.Score, 0);
  EXPECT_EQ(MoveText(best), "C1-D0");
}

struct ChoiceCase {
  const char* name;
  std::vector<std::string> rows;
  const char* move;
  int score;
};

// Scores are sums of the terms in TermTable. C3-E5 gets 5 for the capture and 1 for the man on F6
// that supports the landing, 6 in all. The king's capture worth 5 - 2 - 2 = 1 loses to G5-H4,
// worth 2 for crowning, so a capture has no priority beyond its points.
TEST(ChooseComputerMove, PositionTable) {
  // clang-format off
  const ChoiceCase cases[] = {
      {"equal scores: the lower column wins over the lower row",
       {"........", "..b.....", "........", "........", "........", "....b...", "........",
        "........"},
       "B2-C1", 0},
      {"equal scores in one column: the lower row wins",
       {"........", "..b.....", "........", "........", "........", "..b.....", "........",
        "........"},
       "F2-G1", 0},
      {"one man, equal scores: direction (-1,-1) before (+1,-1)",
       {"........", "........", "........", "........", "...b....", "........", "........",
        "........"},
       "E3-F2", 0},
      {"a king: (-1,+1) is tried before (+1,+1), both supported by the king's own square",
       {"........", "........", "........", "........", "...B....", "........", "........",
        "........"},
       "E3-D2", 1},
      {"a capture that would land off the board is no candidate",
       {"........", "........", ".b......", "w.......", "........", "........", "........",
        "........"},
       "C1-D2", 0},
      {"a capture beats every step",
       {"........", "........", "...b....", "....w...", "........", "......b.", "........",
        "........"},
       "C3-E5", 6},
      {"a capture scoring +1 loses to a crowning step",
       {"........", "........", "........", ".w.w....", "....B...", "........", ".....b..",
        "........"},
       "G5-H4", 2},
      {"crowning counts for a man: the step to row 0 wins",
       {"........", "b.......", "........", "........", "........", "........", "...b....",
        "........"},
       "G3-H2", 2},
      {"danger: a step that opens its start square to a jump loses to a safe one",
       {"........", "........", "...b....", "........", ".w......", "........", "........",
        "........"},
       "C3-D4", 0},
  };
  // clang-format on
  for (const ChoiceCase& row : cases) {
    SCOPED_TRACE(row.name);
    BestMove best;
    ChooseComputerMove(Picture(row.rows), best);
    EXPECT_EQ(MoveText(best), row.move);
    EXPECT_EQ(best.Score, row.score);
  }
}

// Three ways to have no move: a man whose step and jump squares are both taken, a board without
// pieces, and a man on row 0, which has no row ahead and may not jump back over the white men
// behind it.
TEST(ChooseComputerMove, AllPiecesBlockedLeavesNoMove) {
  const std::vector<std::string> blocked[] = {
      {"........", "........", "........", "........", "........", "b.......", ".w......",
       "..w....."},
      {"........", "........", "........", "........", "........", "........", "........",
       "........"},
      {"........", "........", "........", "........", "........", "........", ".....w.w",
       "......b."},
  };
  for (const auto& rows : blocked) {
    BestMove best;
    ChooseComputerMove(Picture(rows), best);
    EXPECT_EQ(best.Score, kNoMove);
  }
}

// c, r is the start and c2, r2 the landing square, column before row, the reverse of the order in
// move texts.
struct ScoreCase {
  const char* name;
  std::vector<std::string> rows;
  int c, r, c2, r2;
  int score;
};

// Support and danger come from the two diagonal squares one row below the landing. A blue piece
// there gives +1; a white one costs 2 if the square opposite, across the landing, is empty or is
// the start square. For 3,5 to 2,4 with white on 3,3 the jump would land on 1,5, so a blue man
// there removes the danger. A captured piece still counts as a danger: the king's capture over 3,4
// scores 5 - 2 - 2 = 1.
TEST(ScoreCandidate, TermTable) {
  // clang-format off
  const ScoreCase cases[] = {
      {"plain step", {"........", "........", "........", "........", "...b....", "........",
                      "........", "........"},
       3, 3, 2, 2, 0},
      {"crowning: a man stepping onto row 0",
       {"........", "........", "........", "........", "........", "........", "...b....",
        "........"},
       3, 1, 2, 0, 2},
      {"no crowning for a king stepping onto row 0",
       {"........", "........", "........", "........", "........", "........", "...B....",
        "........"},
       3, 1, 2, 0, 0},
      {"leaving row 7",
       {"...b....", "........", "........", "........", "........", "........", "........",
        "........"},
       3, 7, 2, 6, -2},
      {"edge: landing in column 7",
       {"........", "........", "........", "......b.", "........", "........", "........",
        "........"},
       6, 4, 7, 3, 1},
      {"edge: no points for landing in column 0",
       {"........", "........", "........", ".b......", "........", "........", "........",
        "........"},
       1, 4, 0, 3, 0},
      {"edge: a king starting on row 0 (and its own square supports the landing)",
       {"........", "........", "........", "........", "........", "........", "........",
        "..B....."},
       2, 0, 1, 1, 2},
      {"support on both sides",
       {"........", "........", "...b....", "........", ".b.b....", "........", "........",
        "........"},
       3, 5, 2, 4, 2},
      {"danger: the jump would land on the vacated start square",
       {"........", "........", "...b....", "........", ".w......", "........", "........",
        "........"},
       3, 5, 2, 4, -2},
      {"danger: the jump would land on an empty square",
       {"........", "........", "...b....", "........", "...w....", "........", "........",
        "........"},
       3, 5, 2, 4, -2},
      {"no danger when the square behind is taken",
       {"........", "........", ".b.b....", "........", "...w....", "........", "........",
        "........"},
       3, 5, 2, 4, 0},
      {"the lowest score: leaving row 7 with danger on both sides",
       {"...b....", "........", ".w.w....", "........", "........", "........", "........",
        "........"},
       3, 7, 2, 6, -6},
      {"a king's backward capture landing in danger on both sides scores +1",
       {"........", "........", "........", ".w.w....", "....B...", "........", "........",
        "........"},
       4, 3, 2, 5, 1},
      {"the highest capture: crowning, edge, capture",
       {"........", "........", "........", "........", "........", ".....b..", "......w.",
        "........"},
       5, 2, 7, 0, 8},
  };
  // clang-format on
  for (const ScoreCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row needs a fresh BestMove, since ScoreCandidate replaces only a lower score. The
    // starting score must lie below -6, or the lowest row would not be recorded.
    BestMove best;
    ScoreCandidate(Picture(row.rows), row.c, row.r, row.c2, row.r2, best);
    EXPECT_EQ(best.Score, row.score);
    EXPECT_EQ(best.FromCol, row.c);
    EXPECT_EQ(best.ToRow, row.r2);
  }
}

// Both steps score 0, and the second must not replace the first: the comparison is strict, so the
// order of the calls settles ties.
TEST(ScoreCandidate, KeepsTheFirstAmongEqualScores) {
  Board board = Picture({"........", "........", "........", "........", "...b....", "........",
                         "........", "........"});
  BestMove best;
  ScoreCandidate(board, 3, 3, 2, 2, best);
  ScoreCandidate(board, 3, 3, 4, 2, best);
  EXPECT_EQ(best.ToCol, 2);
}

TEST(ApplyComputerStep, StepCaptureAndCrowning) {
  Board board = Picture({"........", "........", "........", "........", "........", "...b....",
                         "..w.....", "........"});
  // The fields are score, start column, start row, landing column, landing row.
  BestMove step{0, 3, 2, 4, 1};
  EXPECT_FALSE(ApplyComputerStep(board, step));
  EXPECT_EQ(board.at(3, 2), kEmpty);
  EXPECT_EQ(board.at(4, 1), kBlueMan);

  BestMove capture{5, 4, 1, 2, 3};
  // The white man goes on the square just vacated, midway between 4,1 and 2,3. This jump runs back
  // up the board, which ChooseComputerMove does not offer a man; ApplyComputerStep carries it out
  // without judging the direction.
  board.at(3, 2) = kWhiteMan;
  EXPECT_TRUE(ApplyComputerStep(board, capture));
  EXPECT_EQ(board.at(3, 2), kEmpty);
  EXPECT_EQ(board.at(2, 3), kBlueMan);

  // A man stepping onto row 0 lands as a king.
  board.at(5, 1) = kBlueMan;
  EXPECT_FALSE(ApplyComputerStep(board, BestMove{2, 5, 1, 4, 0}));
  EXPECT_EQ(board.at(4, 0), kBlueKing);
  EXPECT_EQ(board.at(5, 1), kEmpty);
}

// The whole turn as the live game runs it; returns the squares landed on, as "D0 F2 ...".
std::string RunTurn(Board& board) {
  BestMove best;
  ChooseComputerMove(board, best);
  if (best.Score == kNoMove) return "none";
  std::string landed = MoveText(best);
  bool capture = ApplyComputerStep(board, best);
  while (capture) {
    // The search starts from the square just landed on, after the step is applied, so a man
    // crowned by its capture is already a king here: F1-H3 can go on to F5.
    FindContinuation(board, best.ToCol, best.ToRow, best);
    if (best.Score == kNoMove) break;
    landed += std::string(" +") + RowLetter(best.ToRow) + static_cast<char>('0' + best.ToCol);
    capture = ApplyComputerStep(board, best);
  }
  return landed;
}

struct TurnCase {
  const char* name;
  std::vector<std::string> rows;
  const char* turn;
};

TEST(FindContinuation, TurnTable) {
  const TurnCase cases[] = {
      {"a man captures twice forward",
       {"........", "..b.....", "...w....", "........", "...w....", "........", "........",
        "........"},
       "B2-D4 +F2"},
      {"a man never continues backwards",
       {"........", "..b.....", "...w....", "........", "........", "........", "........",
        "........"},
       "B2-D4"},
      {"a king continues backwards",
       {"........", "........", "........", "....B...", ".w.w....", "........", "........",
        "........"},
       "D4-F2 +D0"},
      {"a man crowned by its capture continues backwards as a king",
       {"........", "........", "........", "........", "........", ".b......", "..w.w...",
        "........"},
       "F1-H3 +F5"},
      {"two equal continuations: (-2,-2) is tried first",
       {"........", "..b.....", "...w....", "........", "...w.w..", "........", "........",
        "........"},
       "B2-D4 +F2"},
  };
  for (const TurnCase& row : cases) {
    SCOPED_TRACE(row.name);
    Board board = Picture(row.rows);
    EXPECT_EQ(RunTurn(board), row.turn);
  }
}

TEST(FindContinuation, NoneFoundLeavesNoMove) {
  Board board = Picture({"........", "........", "........", "........", "...b....", "..w.....",
                         ".b......", "........"});
  // The stale score of 5 must be overwritten with kNoMove, or RunTurn would take the old move for
  // a new one. The jump from 3,3 over 2,2 is closed by the blue man on 1,1.
  BestMove best{5, 0, 0, 3, 3};
  FindContinuation(board, 3, 3, best);
  EXPECT_EQ(best.Score, kNoMove);
}

}  // namespace
}  // namespace marvolen
