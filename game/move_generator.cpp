#include "game/move_generator.h"

#include <array>
#include <bit>

namespace marvolen {
namespace {

// The four diagonals in the order the computer has always tried a king's: (-1,-1), (-1,+1),
// (+1,-1), (+1,+1) as (column, row) steps.
constexpr int kDirections = 4;
constexpr int kColumnStep[kDirections] = {-1, -1, +1, +1};
constexpr int kRowStep[kDirections] = {-1, +1, -1, +1};

struct Neighbours {
  // For each square and direction: the next square and the one after it, -1 off the board.
  std::array<std::array<int, kDirections>, 64> next{};
  std::array<std::array<int, kDirections>, 64> beyond{};
};

constexpr bool Inside(int column, int row) {
  return column >= 0 && column < 8 && row >= 0 && row < 8;
}

constexpr Neighbours MakeNeighbours() {
  Neighbours n;
  for (int square = 0; square < 64; ++square) {
    for (int d = 0; d < kDirections; ++d) {
      int c = ColumnOf(square) + kColumnStep[d];
      int r = RowOf(square) + kRowStep[d];
      n.next[square][d] = Inside(c, r) ? SquareOf(c, r) : -1;
      c += kColumnStep[d];
      r += kRowStep[d];
      n.beyond[square][d] = Inside(c, r) ? SquareOf(c, r) : -1;
    }
  }
  return n;
}

constexpr Neighbours kNeighbours = MakeNeighbours();

struct SideRules {
  int sign;     // +1 WHITE, -1 BLUE
  int far_row;  // where a man is crowned
  int16_t King() const { return static_cast<int16_t>(2 * sign); }
  bool Owns(int16_t value) const { return value * sign > 0; }
  bool IsEnemy(int16_t value) const { return value * sign < 0; }
  // A man goes forwards only: towards row 7 for WHITE, row 0 for BLUE.
  bool MayGo(int16_t piece, int direction) const {
    return piece != sign || kRowStep[direction] == sign;
  }
};

SideRules RulesOf(PlayerSide side) {
  return side == kPlayer2Side ? SideRules{-1, 0} : SideRules{+1, 7};
}

class Generator {
 public:
  Generator(const Board& board, PlayerSide side, GeneratedMoves& list)
      : board_(board), rules_(RulesOf(side)), list_(list) {}

  void Run(bool jumps_only) {
    list_.count = 0;
    list_.overflowed = false;
    for (int square = 0; square < 64; ++square) {
      int16_t piece = Cell(board_, square);
      if (!rules_.Owns(piece)) continue;
      first_of_square_ = list_.count;
      if (!jumps_only) Steps(square, piece);
      Jumps(square, piece);
    }
  }

 private:
  void Steps(int square, int16_t piece) {
    for (int d = 0; d < kDirections; ++d) {
      int to = kNeighbours.next[square][d];
      if (to < 0 || !rules_.MayGo(piece, d) || Cell(board_, to) != kEmpty) continue;
      Move move;
      move.from = static_cast<uint8_t>(square);
      move.length = 1;
      move.path[0] = static_cast<uint8_t>(to);
      move.piece = RowOf(to) == rules_.far_row ? rules_.King() : piece;
      Add(move);
    }
  }

  void Jumps(int square, int16_t piece) {
    Move move;
    move.from = static_cast<uint8_t>(square);
    move.jump = true;
    for (int d = 0; d < kDirections; ++d) {
      if (rules_.MayGo(piece, d)) Jump(square, d, move);
    }
  }

  // One jump from `square` in `direction`, if the rules allow it, then every further jump.
  void Jump(int square, int direction, Move& move) {
    int over = kNeighbours.next[square][direction];
    int to = kNeighbours.beyond[square][direction];
    if (to < 0 || !rules_.IsEnemy(Cell(board_, over)) || Cell(board_, to) != kEmpty) return;
    if (move.length == kMaxJumps) return;
    int16_t piece = Cell(board_, square);
    int16_t taken = Cell(board_, over);
    Cell(board_, square) = kEmpty;
    Cell(board_, over) = kEmpty;
    Cell(board_, to) = RowOf(to) == rules_.far_row ? rules_.King() : piece;
    move.path[move.length++] = static_cast<uint8_t>(to);
    move.captured |= uint64_t{1} << over;
    move.piece = Cell(board_, to);
    // A chain already found leaves this same board, and its further jumps were followed then.
    if (Add(move)) {
      for (int d = 0; d < kDirections; ++d) Jump(to, d, move);
    }
    --move.length;
    move.captured &= ~(uint64_t{1} << over);
    Cell(board_, to) = kEmpty;
    Cell(board_, over) = taken;
    Cell(board_, square) = piece;
  }

  // Adds `move` unless a move of the same square with the same outcome is there already.
  bool Add(const Move& move) {
    if (move.jump) {
      for (int i = first_of_square_; i < list_.count; ++i) {
        const Move& known = list_.moves[i];
        if (known.captured == move.captured && known.to() == move.to() &&
            known.piece == move.piece) {
          return false;
        }
      }
    }
    if (list_.count == kMaxMoves) {
      list_.overflowed = true;
      return false;
    }
    list_.moves[list_.count++] = move;
    return true;
  }

  Board board_;
  SideRules rules_;
  GeneratedMoves& list_;
  int first_of_square_ = 0;
};

}  // namespace

void GenerateMoves(const Board& board, PlayerSide side, GeneratedMoves& list, bool jumps_only) {
  Generator(board, side, list).Run(jumps_only);
}

void ApplyMove(Board& board, const Move& move) {
  Cell(board, move.from) = kEmpty;
  for (uint64_t taken = move.captured; taken != 0; taken &= taken - 1) {
    Cell(board, std::countr_zero(taken)) = kEmpty;
  }
  Cell(board, move.to()) = move.piece;
}

}  // namespace marvolen
