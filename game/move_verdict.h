#pragma once
// The move rules' verdicts and their effect on a record, pure: what the move dialogue asks of
// every step a caller types, and what mvkill --toss asks of a league turn's path, so that both
// boards of a league game judge and play a move with the same rules.
//
// The rules of this system: a man steps one square diagonally forwards, a king in any diagonal
// direction; a jump takes an adjacent enemy piece onto the empty square behind it. Captures are
// never compulsory. In a chain of captures a man may also jump backwards, and a man that lands
// on the far row by a jump is crowned at once and may go on capturing as a king.
#include <cstdint>
#include <optional>
#include <vector>

#include "game/game_record.h"

namespace marvolen {

// The square named by a row letter ("A" top to "H" bottom, either case) and a column digit
// ("0" to "7"; a character that is not a digit counts as 0). Out of range: nullopt.
std::optional<Square> ParseSquare(char letter, char digit);

// Where a square entry named no square of the board; the verdicts below refuse it.
inline constexpr Square kNoSquare{-1, -1};

// The verdict of the rules on one step of a move, from a pure look at the board: kNone when the
// rules accept it, otherwise why they refuse it. The move dialogue shows the message that goes
// with each refusal; the computer's move generator makes exactly the moves these accept.
enum class Refusal {
  kNone,
  kBadSquare,      // off the board, onto a piece, not one or two squares diagonally
  kNotYours,       // the starting square holds no piece of the side
  kBackwards,      // a man moving towards its own home
  kJumpsOwnPiece,  // a jump over a piece of the side
  kJumpsNothing,   // a jump over an empty square
  kNotAJump,       // a further jump that does not land on an empty square two diagonals away
};

// The move entry from `from` to `to` for side `side` (1 WHITE, 2 BLUE), checked in the order the
// dialogue reports: the starting square, its piece, the landing square, the direction (men only
// forwards), the geometry (one square diagonally, or a jump of two), then the piece jumped.
Refusal JudgeMove(const Board& board, PlayerSide side, Square from, Square to);

// Whether `side` has any move the rules accept: a step or a jump of one of its pieces. False
// for a side with no piece left, or with every piece blocked.
bool HasLegalMove(const Board& board, PlayerSide side);

// A further jump after a jump, from `at` (where the piece stands) to `next`: in any diagonal
// direction for a man too. kNotAJump, kJumpsOwnPiece or kJumpsNothing when refused.
Refusal JudgeFurtherJump(const Board& board, PlayerSide side, Square at, Square next);

// One jump of `side` played on `game`: the piece moves, the jumped piece is taken, a piece
// landing on the far row is crowned, and the opponent's count goes down (never below 0, so a
// record is never saved with a count it could not be loaded with again). True when this jump
// took the opponent's last piece.
bool PlayJump(GameRecord& game, PlayerSide side, Square from, Square to);
// One step (not a jump) of `side` on the board.
void PlayStep(Board& board, Square from, Square to);
// The end of a turn whose piece stands on `at`: crowned on the far row, MoveCount counted, the
// turn passed.
void EndTurn(GameRecord& game, PlayerSide side, Square at);

// Ends a turn: Turn 1 becomes 2 and 2 becomes 1; any other Turn stays as it is.
void PassTurn(GameRecord& game);

// A whole turn of `side` from its path (where the piece stood, then every square it landed on),
// judged step by step as the dialogue judges a caller's entries and played as the dialogue plays
// them. On a refusal the game is left as it was. With `no_move_loses` ([rules] no_move_loses, a
// league game's home board's) a turn that leaves the opponent no legal move wins too, at the
// count the dialogue declares it (before the turn's count), as the capture of the last piece.
struct PathPlay {
  Refusal refusal = Refusal::kNone;
  bool won = false;      // the turn won: GameOver is now 1
  bool blocked = false;  // it won by leaving the opponent no legal move (his pieces remain)
  int16_t won_at = 0;    // the MoveCount when it did (before the turn's count), for the scoreboard
};
PathPlay PlayPath(GameRecord& game, PlayerSide side, const std::vector<Square>& path,
                  bool no_move_loses = false);

}  // namespace marvolen
