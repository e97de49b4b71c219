#pragma once
// The moves of one side under this door's own rules, as the move dialogue applies them to a
// caller: a man steps one square diagonally forwards and a king in any direction; a jump takes an
// enemy piece next to the piece onto the empty square behind it, a man jumping only forwards; after
// a jump further jumps may follow in any direction (a man too) or the turn may end; a man that
// lands on the far row is crowned at once and goes on as a king. Captures are never compulsory.
// So every step, every first jump and every longer chain is a move of its own. Two chains that
// start on one square, end on one square, take the same pieces and leave the same piece behind
// leave the same board: they are one move, and the first found is kept.
//
// Generating works on a copy of the board in a fixed list: no allocation.
#include <cstdint>

#include "game/game_record.h"

namespace marvolen {

// Squares are numbered column by column like the board's grid: square (c, r) is 8c + r.
constexpr int SquareOf(int column, int row) { return column * 8 + row; }
constexpr int ColumnOf(int square) { return square / 8; }
constexpr int RowOf(int square) { return square % 8; }
inline int16_t& Cell(Board& board, int square) { return board.squares[square / 8][square % 8]; }
inline int16_t Cell(const Board& board, int square) {
  return board.squares[square / 8][square % 8];
}

// The longest chain: a jumped piece can never stand on an edge, and the 6 x 6 inner squares of
// one colour are 18.
inline constexpr int kMaxJumps = 18;
// More moves than any position of a game can have; a list that fills up keeps its first ones and
// says so.
inline constexpr int kMaxMoves = 256;

struct Move {
  uint64_t captured = 0;  // bit 8c + r for every square jumped
  uint8_t from = 0;       // the starting square
  uint8_t length = 0;     // landing squares in `path`: 1 for a step, one per jump
  bool jump = false;
  int16_t piece = 0;          // what stands on the last landing square when the turn ends
  uint8_t path[kMaxJumps]{};  // the landing squares in order
  int to() const { return path[length - 1]; }
  int Jumps() const { return jump ? length : 0; }
};

struct GeneratedMoves {
  int count = 0;
  bool overflowed = false;  // more moves than kMaxMoves: the first ones are kept
  Move moves[kMaxMoves];
};

// The moves of `side` (player 1 WHITE, positive pieces, crowned on row 7; player 2 BLUE,
// negative, crowned on row 0) on `board`, square by square in the board's order (column 0 row 0
// first), each piece's steps before its jumps. With `jumps_only`, only the moves that take
// something.
void GenerateMoves(const Board& board, PlayerSide side, GeneratedMoves& list,
                   bool jumps_only = false);

// Plays `move` on `board`: the starting square empties, the jumped pieces go, and the piece on
// the last landing square is move.piece.
void ApplyMove(Board& board, const Move& move);

}  // namespace marvolen
