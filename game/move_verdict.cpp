/*
 * Judges moves against a board and plays accepted ones on a game record. The judging functions
 * only read the board, while PlayJump and PlayStep do not check the move they are given, so it
 * must be judged first. PlayPath shows the full order: it copies the record, judges and plays each
 * step on the copy, ends the turn and only then writes the copy back. Ownership rests on the sign
 * of a square's value.
 */
#include "game/move_verdict.h"

#include <cstdlib>

namespace marvolen {
namespace {

// A side as seen on the board.
struct Side {
  int sign;      // +1 for player 1 (WHITE), -1 for player 2 (BLUE)
  int far_row;   // where a man is crowned
  int forwards;  // the row direction of a man's step
  // A man is stored as the sign itself and a king as twice it, so BLUE's are -1 and -2; JudgeMove
  // tells them apart by this.
  int16_t king() const { return static_cast<int16_t>(2 * sign); }
  bool Owns(int16_t value) const { return value * sign > 0; }
};

Side SideOf(PlayerSide side) { return side == kPlayer2Side ? Side{-1, 0, -1} : Side{1, 7, 1}; }

bool OnBoard(Square square) { return Board::OnBoard(square.column, square.row); }

// A jump from `from` to `to` (two squares diagonally, `to` empty): an enemy piece must stand
// between.
Refusal JudgeJumped(const Board& board, const Side& side, Square from, Square to) {
  // Halving is exact because both callers have already made sure of a two-square diagonal: from
  // column 2, row 1 to column 4, row 3 gives column 3, row 2.
  int16_t jumped = board.at((from.column + to.column) / 2, (from.row + to.row) / 2);
  if (side.Owns(jumped)) return Refusal::kJumpsOwnPiece;
  if (jumped == kEmpty) return Refusal::kJumpsNothing;
  return Refusal::kNone;
}

}  // namespace

std::optional<Square> ParseSquare(char letter, char digit) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  // 72 is the code of 'H', so A gives row 7 and H row 0; other characters fall outside the board
  // and fail the test below.
  int row = 72 - static_cast<unsigned char>(letter);
  int column = digit >= '0' && digit <= '9' ? digit - '0' : 0;
  if (!Board::OnBoard(column, row)) return std::nullopt;
  return Square{column, row};
}

Refusal JudgeMove(const Board& board, PlayerSide caller_side, Square from, Square to) {
  const Side side = SideOf(caller_side);
  if (!OnBoard(from)) return Refusal::kBadSquare;
  int16_t piece = board.at(from.column, from.row);
  if (!side.Owns(piece)) return Refusal::kNotYours;
  if (!OnBoard(to)) return Refusal::kBadSquare;
  bool man = piece == side.sign;
  if (man && (to.row - from.row) * side.forwards < 0) return Refusal::kBackwards;
  int columns = std::abs(to.column - from.column);
  int rows = std::abs(to.row - from.row);
  // A piece's own square counts as occupied, so a move to where it stands is refused here; what
  // passes has a distance of exactly 1 or 2.
  if (board.at(to.column, to.row) != kEmpty || columns > 2 || rows != columns) {
    return Refusal::kBadSquare;
  }
  if (columns == 2) return JudgeJumped(board, side, from, to);
  return Refusal::kNone;
}

// Tries eight targets around each square and leaves off-board, occupied and backward ones to
// JudgeMove, so it cannot disagree with the verdict a player gets.
bool HasLegalMove(const Board& board, PlayerSide side) {
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      for (int distance = 1; distance <= 2; ++distance) {
        for (int columns : {-distance, distance}) {
          for (int rows : {-distance, distance}) {
            const Square from{column, row};
            const Square to{column + columns, row + rows};
            if (JudgeMove(board, side, from, to) == Refusal::kNone) return true;
          }
        }
      }
    }
  }
  return false;
}

// Neither the piece on `at` nor the direction is checked: the caller must have just landed this
// side's piece there.
Refusal JudgeFurtherJump(const Board& board, PlayerSide caller_side, Square at, Square next) {
  if (!OnBoard(at) || !OnBoard(next) || board.at(next.column, next.row) != kEmpty ||
      std::abs(next.column - at.column) != 2 || std::abs(next.row - at.row) != 2) {
    return Refusal::kNotAJump;
  }
  return JudgeJumped(board, SideOf(caller_side), at, next);
}

bool PlayJump(GameRecord& game, PlayerSide caller_side, Square from, Square to) {
  const Side side = SideOf(caller_side);
  Board& board = game.board;
  board.at(to.column, to.row) = board.at(from.column, from.row);
  board.at(from.column, from.row) = kEmpty;
  if (to.row == side.far_row) board.at(to.column, to.row) = side.king();
  board.at((from.column + to.column) / 2, (from.row + to.row) / 2) = kEmpty;
  int16_t& pieces = side.sign > 0 ? game.Player2Pieces : game.Player1Pieces;
  // A count already at 0 is left alone and reports no win; true comes only from the change from 1
  // to 0.
  if (pieces <= 0) return false;
  --pieces;
  return pieces == 0;
}

// No crowning here: EndTurn does it, after PlayPath has looked for the opponent's moves.
void PlayStep(Board& board, Square from, Square to) {
  board.at(to.column, to.row) = board.at(from.column, from.row);
  board.at(from.column, from.row) = kEmpty;
}

void EndTurn(GameRecord& game, PlayerSide caller_side, Square at) {
  const Side side = SideOf(caller_side);
  if (at.row == side.far_row) game.board.at(at.column, at.row) = side.king();
  ++game.MoveCount;
  PassTurn(game);
}

void PassTurn(GameRecord& game) {
  if (game.Turn == kTurnPlayer1) {
    game.Turn = kTurnPlayer2;
  } else if (game.Turn == kTurnPlayer2) {
    game.Turn = kTurnPlayer1;
  }
}

PathPlay PlayPath(GameRecord& game, PlayerSide side, const std::vector<Square>& path,
                  bool no_move_loses) {
  PathPlay play;
  if (path.size() < 2) {
    play.refusal = Refusal::kBadSquare;
    return play;
  }
  GameRecord after = game;
  const Square from = path[0];
  Square at = path[1];
  play.refusal = JudgeMove(after.board, side, from, at);
  if (play.refusal != Refusal::kNone) return play;
  const auto jump = [&](Square a, Square b) {
    if (PlayJump(after, side, a, b) && !play.won) {
      play.won = true;
      play.won_at = after.MoveCount;
      after.GameOver = 1;
    }
  };
  if (std::abs(at.column - from.column) == 2) {
    jump(from, at);
    for (std::size_t i = 2; i < path.size(); ++i) {
      play.refusal = JudgeFurtherJump(after.board, side, at, path[i]);
      if (play.refusal != Refusal::kNone) {
        // An earlier jump may have taken the last piece; refusing the path withdraws that win.
        play.won = false;
        return play;
      }
      jump(at, path[i]);
      at = path[i];
    }
  } else if (path.size() != 2) {
    play.refusal = Refusal::kNotAJump;
    return play;
  } else {
    PlayStep(after.board, from, at);
  }
  // As the dialogue judges it: before the crowning, which changes no square the opponent could
  // move to or jump over.
  if (no_move_loses && !play.won && !HasLegalMove(after.board, OtherSide(side))) {
    play.won = true;
    play.blocked = true;
    play.won_at = after.MoveCount;
    after.GameOver = 1;
  }
  // The turn passes even after a win, so Turn then names the loser, which PdnResult relies on.
  EndTurn(after, side, at);
  game = after;
  return play;
}

}  // namespace marvolen
