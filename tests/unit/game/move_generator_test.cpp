#include "game/move_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "play/move_rules.h"
#include "tests/support/board_picture.h"

namespace marvolen {
namespace {

using testing::InitialBoard;
using testing::Picture;

Square SquareAt(int square) { return Square{ColumnOf(square), RowOf(square)}; }

// What a move does to the board: where the piece starts and ends, what it takes, what it is
// when the turn ends. Two moves with the same outcome leave the same board.
using Outcome = std::tuple<int, int, uint64_t, int>;

Outcome OutcomeOf(const Move& move) { return {move.from, move.to(), move.captured, move.piece}; }

int FarRow(PlayerSide side) { return side == kPlayer1Side ? 7 : 0; }
int16_t KingOf(PlayerSide side) { return side == kPlayer1Side ? kWhiteKing : kBlueKing; }

// The move dialogue's own handling of a jump the rules accepted: the piece moves, a man landing
// on the far row is crowned at once, the jumped piece goes.
void JumpOnBoard(Board& board, PlayerSide side, Square from, Square to) {
  board.at(to.column, to.row) = board.at(from.column, from.row);
  board.at(from.column, from.row) = kEmpty;
  if (to.row == FarRow(side)) board.at(to.column, to.row) = KingOf(side);
  board.at((from.column + to.column) / 2, (from.row + to.row) / 2) = kEmpty;
}

// Brute force through the verdicts: every further jump JudgeFurtherJump accepts from `at`, to
// the end of every chain. Each stop is a move of its own.
void ChainsByVerdict(const Board& board, PlayerSide side, int from, int at, uint64_t captured,
                     std::set<Outcome>& moves, std::vector<Board>* boards) {
  for (int next = 0; next < 64; ++next) {
    if (JudgeFurtherJump(board, side, SquareAt(at), SquareAt(next)) != Refusal::kNone) continue;
    Board after = board;
    JumpOnBoard(after, side, SquareAt(at), SquareAt(next));
    uint64_t taken = captured | uint64_t{1} << ((at + next) / 2);
    if (moves.insert({from, next, taken, Cell(after, next)}).second && boards) {
      boards->push_back(after);
    }
    ChainsByVerdict(after, side, from, next, taken, moves, boards);
  }
}

// Every move the rules accept from `board` for `side`: all 64 x 64 entries through JudgeMove,
// and the chains after every accepted jump. `boards` receives the board after each distinct
// outcome.
std::set<Outcome> MovesByVerdict(const Board& board, PlayerSide side, std::vector<Board>* boards) {
  std::set<Outcome> moves;
  for (int from = 0; from < 64; ++from) {
    for (int to = 0; to < 64; ++to) {
      if (JudgeMove(board, side, SquareAt(from), SquareAt(to)) != Refusal::kNone) continue;
      Board after = board;
      if (std::abs(ColumnOf(to) - ColumnOf(from)) == 2) {
        JumpOnBoard(after, side, SquareAt(from), SquareAt(to));
        uint64_t taken = uint64_t{1} << ((from + to) / 2);
        if (moves.insert({from, to, taken, Cell(after, to)}).second && boards) {
          boards->push_back(after);
        }
        ChainsByVerdict(after, side, from, to, taken, moves, boards);
      } else {
        Cell(after, to) = Cell(after, from);
        Cell(after, from) = kEmpty;
        if (RowOf(to) == FarRow(side)) Cell(after, to) = KingOf(side);
        if (moves.insert({from, to, 0, Cell(after, to)}).second && boards) {
          boards->push_back(after);
        }
      }
    }
  }
  return moves;
}

// Replays a generated move through the verdicts, entry then further jumps, as a caller would
// type it; the board it leaves must be the one ApplyMove leaves.
void ExpectAcceptedStepByStep(const Board& board, PlayerSide side, const Move& move) {
  Board replay = board;
  Square at = SquareAt(move.from);
  Square to = SquareAt(move.path[0]);
  ASSERT_EQ(JudgeMove(replay, side, at, to), Refusal::kNone);
  if (!move.jump) {
    Cell(replay, move.path[0]) = Cell(replay, move.from);
    Cell(replay, move.from) = kEmpty;
  } else {
    JumpOnBoard(replay, side, at, to);
    for (int i = 1; i < move.length; ++i) {
      at = to;
      to = SquareAt(move.path[i]);
      ASSERT_EQ(JudgeFurtherJump(replay, side, at, to), Refusal::kNone) << "landing " << i;
      JumpOnBoard(replay, side, at, to);
    }
  }
  if (to.row == FarRow(side)) replay.at(to.column, to.row) = KingOf(side);  // end of the turn
  Board applied = board;
  ApplyMove(applied, move);
  EXPECT_EQ(applied, replay);
}

// The generator's moves for `side` on `board` match the verdicts' exactly, with no outcome
// twice, and each is accepted entry by entry.
void ExpectSameAsVerdict(const Board& board, PlayerSide side) {
  GeneratedMoves list;
  GenerateMoves(board, side, list);
  ASSERT_FALSE(list.overflowed);
  std::set<Outcome> generated;
  for (int i = 0; i < list.count; ++i) {
    EXPECT_TRUE(generated.insert(OutcomeOf(list.moves[i])).second) << "outcome twice: " << i;
    ExpectAcceptedStepByStep(board, side, list.moves[i]);
  }
  EXPECT_EQ(generated, MovesByVerdict(board, side, nullptr));

  GeneratedMoves jumps;
  GenerateMoves(board, side, jumps, true);
  int expected_jumps = 0;
  for (int i = 0; i < list.count; ++i) expected_jumps += list.moves[i].jump ? 1 : 0;
  EXPECT_EQ(jumps.count, expected_jumps);
  for (int i = 0; i < jumps.count; ++i) EXPECT_TRUE(jumps.moves[i].jump);
}

struct PositionCase {
  const char* name;
  std::vector<std::string> rows;
  int moves_for_white;  // how many distinct moves WHITE has (-1: not counted here)
};

TEST(MoveGenerator, MatchesTheVerdictsOnATableOfPositions) {
  const PositionCase cases[] = {
      {"the start",
       {".b.b.b.b", "b.b.b.b.", ".b.b.b.b", "........", "........", "w.w.w.w.", ".w.w.w.w",
        "w.w.w.w."},
       7},
      {"a man jumps only forwards, then on backwards in the chain",
       {"........", "........", "........", "....b.b.", "...w....", "....b...", "........",
        "........"},
       3},
      {"a man crowned by a jump goes on as a king",
       {"........", ".b.b....", "w.......", "........", "........", "........", "........",
        "........"},
       2},
      {"a king takes a ring of four either way round, back onto its own square",
       {"........", "........", "........", "..b.b...", "........", "..b.b...", "...W....",
        "........"},
       9},
      {"a man on the far row, blocked men, jumps that would leave the board",
       {"w.......", ".b......", "b.......", ".w......", "........", ".......b", "......w.",
        ".....b.."},
       2},
      {"no white piece",
       {"........", "..b.....", "........", "........", "........", "........", "........",
        "........"},
       0},
      {"kings and men of both sides in a crowd",
       {".B.b....", "..w.W...", ".b.B.b..", "W.w.....", ".b.W.b..", "..w...B.", ".b.B.w..",
        "w......."},
       -1},
  };
  for (const PositionCase& row : cases) {
    SCOPED_TRACE(row.name);
    Board board = Picture(row.rows);
    ExpectSameAsVerdict(board, kPlayer1Side);
    ExpectSameAsVerdict(board, kPlayer2Side);
    if (row.moves_for_white >= 0) {
      EXPECT_EQ(MovesByVerdict(board, kPlayer1Side, nullptr).size(),
                static_cast<std::size_t>(row.moves_for_white));
    }
  }
}

// A perft-style count: the distinct move outcomes after 1 to `depth` plies from `board`, BLUE
// (the computer in the live game) first. At every node of the tree the generator's moves must
// be the verdicts' (a node where they differ spoils its ply's count).
void CountByVerdict(const Board& board, PlayerSide side, int depth, std::vector<long>& counts,
                    std::vector<long>& generated, int ply = 0) {
  std::vector<Board> boards;
  std::set<Outcome> moves = MovesByVerdict(board, side, &boards);
  GeneratedMoves list;
  GenerateMoves(board, side, list);
  std::set<Outcome> outcomes;
  for (int i = 0; i < list.count; ++i) outcomes.insert(OutcomeOf(list.moves[i]));
  counts[ply] += static_cast<long>(moves.size());
  generated[ply] += outcomes == moves ? list.count : -1000000;
  if (ply + 1 == depth) return;
  for (const Board& after : boards) {
    CountByVerdict(after, side == kPlayer1Side ? kPlayer2Side : kPlayer1Side, depth, counts,
                   generated, ply + 1);
  }
}

long CountByGenerator(const Board& board, PlayerSide side, int depth) {
  GeneratedMoves list;
  GenerateMoves(board, side, list);
  if (depth == 1) return list.count;
  long total = 0;
  for (int i = 0; i < list.count; ++i) {
    Board after = board;
    ApplyMove(after, list.moves[i]);
    total += CountByGenerator(after, side == kPlayer1Side ? kPlayer2Side : kPlayer1Side, depth - 1);
  }
  return total;
}

TEST(MoveGenerator, PerftFromTheStartMatchesTheVerdicts) {
  constexpr int kDepth = 6;
  std::vector<long> counts(kDepth), generated(kDepth);
  CountByVerdict(InitialBoard(), kPlayer2Side, kDepth, counts, generated);
  EXPECT_EQ(generated, counts);
  for (int depth = 1; depth <= kDepth; ++depth) {
    EXPECT_EQ(CountByGenerator(InitialBoard(), kPlayer2Side, depth), counts[depth - 1]) << depth;
  }
  // The counts themselves, so that a change of the rules or the generator shows here.
  EXPECT_EQ(counts, (std::vector<long>{7, 49, 379, 2900, 24000, 196858}));
}

}  // namespace
}  // namespace marvolen
