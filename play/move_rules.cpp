#include "play/move_rules.h"

#include <cstdlib>

#include "play/make_move_steps.h"

namespace marvolen {
namespace {

constexpr int kRefusalColor = kRed;

constexpr const char* kBadSquare = "Invalid Guess, please enter co-ordinates again, ";
constexpr const char* kNotYours = "You can't move that chip!  It's not yours, ";
constexpr const char* kBackwards = "When that turns into a King I'll let you move Backwards, ";
constexpr const char* kOwnPiece = "Quit cheatin!  You can't jump YOUR man, ";
constexpr const char* kNothingThere = "You can't jump if nothing is in the way, ";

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

// Moves the piece, takes the jumped piece, crowns on the far row and counts the loss. Calls
// `declare_win` when this capture took the opponent's last piece.
void ApplyJump(DoorContext& context, PlayerSide caller_side, Square from, Square to,
               const std::function<void()>& declare_win) {
  if (PlayJump(context.game, caller_side, from, to)) declare_win();
}

// The continuation prompt after a jump, until the caller ends the chain with an empty reply.
// Returns the square the piece finally stands on.
Square ContinueCaptures(DoorContext& context, PlayerSide caller_side, Square at,
                        const std::function<void()>& declare_win) {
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
    ApplyJump(context, caller_side, at, next, declare_win);
    at = next;
    context.TurnPath.push_back(at);
  }
}

}  // namespace

MoveOutcome PlayMove(DoorContext& context, std::string reply,
                     const std::function<void()>& declare_win) {
  DoorLibrary& door = context.door;
  GameRecord& game = context.game;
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
  try {
    if (std::abs(to.column - from.column) == 2) {
      ApplyJump(context, context.CallerSide, from, to, declare_win);
      to = ContinueCaptures(context, context.CallerSide, to, declare_win);
    } else {
      PlayStep(game.board, from, to);
    }
    // With [rules] no_move_loses a turn that leaves the opponent no legal move wins, at the same
    // point as the capture of his last piece (before the move is counted). The crowning at the
    // end of the turn changes no square the opponent could move to or jump over.
    const PlayerSide opponent = OtherSide(context.CallerSide);
    if (NoMoveLoses(context) && game.GameOver == 0 && !HasLegalMove(game.board, opponent)) {
      declare_win();
    }
  } catch (const DoorExit& exit) {
    // With [rules] keep_move_on_hangup a turn cut off by the end of the call ends where the piece
    // stands, as an empty reply at " +TO " ends it, and is counted, for the save to keep. (A
    // blocked opponent is then ended when he next opens the game.)
    if (!KeepsMoveOnHangUp(context, exit)) throw;
    EndTurn(game, context.CallerSide, context.TurnPath.back());
    CountStoredTurn(context);
    throw;
  }
  EndTurn(game, context.CallerSide, to);
  if (context.state.WordsMode != 0) {
    context.LastMove = LastMoveFacts{context.CallerSide, context.TurnPath, false, "",
                                     context.Date4(),    context.Time()};
  }
  return MoveOutcome::kMoveMade;
}

}  // namespace marvolen
