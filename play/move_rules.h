#pragma once
// The move dialogue: reads a move typed by the caller, checks it against the rules, applies it
// to the current game's board, handles captures, further captures in the same turn, crowning and
// the piece counts, and ends the turn.
//
// The rules of this system: a man steps one square diagonally forwards, a king in any diagonal
// direction; a jump takes an adjacent enemy piece onto the empty square behind it. Captures are
// never compulsory. In a chain of captures a man may also jump backwards, and a man that lands
// on the far row by a jump is crowned at once and may go on capturing as a king.
#include <functional>
#include <optional>
#include <string>

#include "session/door_context.h"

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
Refusal JudgeMove(const Board& board, int side, Square from, Square to);

// A further jump after a jump, from `at` (where the piece stands) to `next`: in any diagonal
// direction for a man too. kNotAJump, kJumpsOwnPiece or kJumpsNothing when refused.
Refusal JudgeFurtherJump(const Board& board, int side, Square at, Square next);

enum class MoveOutcome {
  kMoveMade,       // the turn is complete: board, counts and MoveCount updated, Turn passed on
  kBackToOptions,  // the entry had the wrong length; nothing changed
};

// Runs the dialogue for `reply` (the option prompt's reply, upper-cased) for context.CallerSide.
// A refused entry is answered and asked again (" Re-enter Move ? "); after a jump the caller is
// asked for further jumps (" +TO "), where a refused jump is answered and asked again from the
// square the piece stands on, and an empty reply ends the turn. `declare_win` runs the moment a
// capture takes the opponent's last piece; the dialogue then goes on.
MoveOutcome PlayMove(DoorContext& context, std::string reply,
                     const std::function<void()>& declare_win);

// Ends a turn: Turn 1 becomes 2 and 2 becomes 1; any other Turn stays as it is.
void PassTurn(GameRecord& game);

}  // namespace marvolen
