#include "play/move_rules.h"

#include <cstdlib>

namespace marvolen {
namespace {

constexpr int kRefusalColor = kRed;

constexpr const char* kBadSquare = "Invalid Guess, please enter co-ordinates again, ";
constexpr const char* kNotYours = "You can't move that chip!  It's not yours, ";
constexpr const char* kBackwards = "When that turns into a King I'll let you move Backwards, ";
constexpr const char* kOwnPiece = "Quit cheatin!  You can't jump YOUR man, ";
constexpr const char* kNothingThere = "You can't jump if nothing is in the way, ";

// The caller's side as seen on the board.
struct Side {
  int sign;      // +1 for player 1 (WHITE), -1 for player 2 (BLUE)
  int far_row;   // where a man is crowned
  int forwards;  // the row direction of a man's step
  int16_t king() const { return static_cast<int16_t>(2 * sign); }
  bool Owns(int16_t value) const { return value * sign > 0; }
  bool IsEnemy(int16_t value) const { return value * sign < 0; }
};

Side SideOf(int caller_side) { return caller_side == 2 ? Side{-1, 0, -1} : Side{1, 7, 1}; }

void ShowAlert(DoorContext& context, const std::string& text) {
  context.state.AlertFlag = 1;
  context.door.ShowLine(kRefusalColor, text);
}

void ShowRefusal(DoorContext& context, const char* message) {
  ShowAlert(context, std::string(message) + context.state.CallerFirstName);
}

// The message the dialogue shows for a refusal.
const char* RefusalMessage(Refusal refusal) {
  switch (refusal) {
    case Refusal::kNotYours: return kNotYours;
    case Refusal::kBackwards: return kBackwards;
    case Refusal::kJumpsOwnPiece: return kOwnPiece;
    case Refusal::kJumpsNothing: return kNothingThere;
    default: return kBadSquare;
  }
}

// A jump from `from` to `to` (two squares diagonally, `to` empty): an enemy piece must stand
// between.
Refusal JudgeJumped(const Board& board, const Side& side, Square from, Square to) {
  int16_t jumped = board.at((from.column + to.column) / 2, (from.row + to.row) / 2);
  if (side.Owns(jumped)) return Refusal::kJumpsOwnPiece;
  if (jumped == kEmpty) return Refusal::kJumpsNothing;
  return Refusal::kNone;
}

bool OnBoard(Square square) { return Board::OnBoard(square.column, square.row); }

// Moves the piece, takes the jumped piece, crowns on the far row and counts the loss. Calls
// `declare_win` when this capture took the opponent's last piece.
void ApplyJump(DoorContext& context, const Side& side, Square from, Square to,
               const std::function<void()>& declare_win) {
  GameRecord& game = context.game;
  Board& board = game.board;
  board.at(to.column, to.row) = board.at(from.column, from.row);
  board.at(from.column, from.row) = kEmpty;
  if (to.row == side.far_row) board.at(to.column, to.row) = side.king();
  board.at((from.column + to.column) / 2, (from.row + to.row) / 2) = kEmpty;
  int16_t& pieces = side.sign > 0 ? game.Player2Pieces : game.Player1Pieces;
  // A count that is already 0 (a board holding more pieces than its count) stays 0, so a
  // record is never saved with a count it could not be loaded with again.
  if (pieces > 0) {
    --pieces;
    if (pieces == 0) declare_win();
  }
}

// The continuation prompt after a jump, until the caller ends the chain with an empty reply.
// Returns the square the piece finally stands on.
Square ContinueCaptures(DoorContext& context, int caller_side, Square at,
                        const std::function<void()>& declare_win) {
  const Side side = SideOf(caller_side);
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  for (;;) {
    door.ShowPrompt(" +TO ");
    door.ReadLine();
    const std::string reply = state.Reply;
    if (reply.empty()) return at;
    if (reply.size() != 2) {
      state.AlertFlag = 1;
      door.ShowPrompt(kRefusalColor, "Just enter two digits here like B2! (ENTER)=No more");
      door.ShowLine();
      continue;
    }
    Square next = ParseSquare(reply[0], reply[1]).value_or(kNoSquare);
    Refusal refusal = JudgeFurtherJump(context.game.board, caller_side, at, next);
    if (refusal == Refusal::kNotAJump) continue;
    if (refusal != Refusal::kNone) {
      ShowRefusal(context, RefusalMessage(refusal));
      continue;
    }
    ApplyJump(context, side, at, next, declare_win);
    at = next;
    context.TurnPath.push_back(at);
  }
}

}  // namespace

std::optional<Square> ParseSquare(char letter, char digit) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  int row = 72 - static_cast<unsigned char>(letter);
  int column = digit >= '0' && digit <= '9' ? digit - '0' : 0;
  if (!Board::OnBoard(column, row)) return std::nullopt;
  return Square{column, row};
}

Refusal JudgeMove(const Board& board, int caller_side, Square from, Square to) {
  const Side side = SideOf(caller_side);
  if (!OnBoard(from)) return Refusal::kBadSquare;
  int16_t piece = board.at(from.column, from.row);
  if (!side.Owns(piece)) return Refusal::kNotYours;
  if (!OnBoard(to)) return Refusal::kBadSquare;
  bool man = piece == side.sign;
  if (man && (to.row - from.row) * side.forwards < 0) return Refusal::kBackwards;
  int columns = std::abs(to.column - from.column);
  int rows = std::abs(to.row - from.row);
  if (board.at(to.column, to.row) != kEmpty || columns > 2 || rows != columns) {
    return Refusal::kBadSquare;
  }
  if (columns == 2) return JudgeJumped(board, side, from, to);
  return Refusal::kNone;
}

Refusal JudgeFurtherJump(const Board& board, int caller_side, Square at, Square next) {
  if (!OnBoard(at) || !OnBoard(next) || board.at(next.column, next.row) != kEmpty ||
      std::abs(next.column - at.column) != 2 || std::abs(next.row - at.row) != 2) {
    return Refusal::kNotAJump;
  }
  return JudgeJumped(board, SideOf(caller_side), at, next);
}

MoveOutcome PlayMove(DoorContext& context, std::string reply,
                     const std::function<void()>& declare_win) {
  DoorLibrary& door = context.door;
  GameRecord& game = context.game;
  const Side side = SideOf(context.CallerSide);
  Square from{0, 0};
  Square to{0, 0};
  for (;;) {
    if (reply.size() != 5) {
      ShowAlert(context, "Sorry - incorrect entry.  Must be like A5-B6 . .");
      door.ShowLine();
      return MoveOutcome::kBackToOptions;
    }
    from = ParseSquare(reply[0], reply[1]).value_or(kNoSquare);
    to = ParseSquare(reply[3], reply[4]).value_or(kNoSquare);
    Refusal refusal = JudgeMove(game.board, context.CallerSide, from, to);
    if (refusal == Refusal::kNone) break;
    ShowRefusal(context, RefusalMessage(refusal));
    door.ShowPrompt(" Re-enter Move ? ");
    door.ReadLine();
    reply = context.state.Reply;
  }

  context.TurnPath = {from, to};
  if (std::abs(to.column - from.column) == 2) {
    ApplyJump(context, side, from, to, declare_win);
    to = ContinueCaptures(context, context.CallerSide, to, declare_win);
  } else {
    game.board.at(to.column, to.row) = game.board.at(from.column, from.row);
    game.board.at(from.column, from.row) = kEmpty;
  }

  if (to.row == side.far_row) game.board.at(to.column, to.row) = side.king();
  ++game.MoveCount;
  PassTurn(game);
  return MoveOutcome::kMoveMade;
}

void PassTurn(GameRecord& game) {
  if (game.Turn == kTurnPlayer1) {
    game.Turn = kTurnPlayer2;
  } else if (game.Turn == kTurnPlayer2) {
    game.Turn = kTurnPlayer1;
  }
}

}  // namespace marvolen
