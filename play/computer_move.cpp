#include "play/computer_move.h"

#include <string>
#include <vector>

#include "common/fields.h"
#include "common/game_file_name.h"
#include "game/computer_player.h"
#include "game/move_verdict.h"
#include "play/board_display.h"
#include "play/make_move_steps.h"

namespace marvolen {
namespace {

constexpr int kComputerColor = kCyan;

const ComputerSeat& SeatOf(const DoorContext& context) { return *context.Computer; }

// With [history] keep: the computer's turn, for the save to add to the history.
void KeepComputerTurn(DoorContext& context, TurnKind kind) {
  if (!context.extensions.history.keep) return;
  HistoryTurn turn;
  turn.Number = context.game.MoveCount;
  turn.Side = SeatOf(context).side;
  turn.Date = context.Date4();
  turn.Time = context.Time();
  turn.Kind = kind;
  if (kind == TurnKind::kMove) turn.Path = context.TurnPath;
  context.VisitTurns.push_back(std::move(turn));
}

std::string GameName(const DoorContext& context) {
  return "Game " + GameNumberText(context.GameNumber);
}

// No move at all: the computer gives the game up, and the caller has won it by default.
void GiveUp(DoorContext& context) {
  GameRecord& game = context.game;
  SaveBeforeResult(context, game, context.VisitTurns.size());
  game.GameOver = 1;
  game.Turn = kTurnGivenUp;
  context.GameChanged = 1;
  KeepComputerTurn(context, TurnKind::kGiveUp);
  context.EndingBeforeSave = MakeEndingLine(context, EndingWord::kGaveUp, SeatOf(context).side);
  DrawBoard(context);
  context.door.ShowLine(kComputerColor,
                        SeatOf(context).name + " cannot move and gives the game up.");
  context.WriteLog("The computer cannot move in " + GameName(context) + " and gave it up");
}

void Wins(DoorContext& context) {
  context.door.ShowLine();
  context.door.ShowLine(kComputerColor, OpponentLabel(context) + " wins this one, " +
                                            context.state.CallerFirstName + "!");
  context.WriteLog("The computer won " + GameName(context));
  context.door.WaitKey();
}

// The value of the position for the computer, to move: its search's score of its best move (at
// level 1 the evaluation); a computer that cannot move has lost.
int ComputerScore(const DoorContext& context) {
  const ComputerSeat& seat = SeatOf(context);
  if (seat.level <= kLowestLevel) return EvaluatePosition(context.game.board, seat.side);
  ComputerPlayer player(seat.level);
  Move move;
  if (!player.Choose(context.game.board, seat.side, move)) return -1;
  return player.figures().score;
}

}  // namespace

std::vector<Square> PathOf(const Move& move) {
  std::vector<Square> path{Square{ColumnOf(move.from), RowOf(move.from)}};
  for (int i = 0; i < move.length; ++i) {
    path.push_back(Square{ColumnOf(move.path[i]), RowOf(move.path[i])});
  }
  return path;
}

bool ComputerToMove(const DoorContext& context) {
  return context.Computer && context.LiveGame == 0 && context.game.GameOver == 0 &&
         !context.GameDrawn && context.game.Turn == context.Computer->side;
}

void ComputerMoves(DoorContext& context) {
  const ComputerSeat& seat = SeatOf(context);
  GameRecord& game = context.game;
  const GameRecord before = game;
  const std::size_t turns_before = context.VisitTurns.size();
  ComputerPlayer player(seat.level);
  Move move;
  if (!player.Choose(game.board, seat.side, move)) {
    GiveUp(context);
    return;
  }
  const std::vector<Square> path = PathOf(move);
  const PathPlay play = PlayPath(game, seat.side, path, NoMoveLoses(context));
  if (play.refusal != Refusal::kNone) {
    // The search plays only what the rules accept: a refusal here is a fault of this program.
    context.WriteLog("The computer's move " + MovePathText(path) + " in " + GameName(context) +
                     " was refused by the rules");
    GiveUp(context);
    return;
  }
  context.TurnPath = path;
  context.GameChanged = 1;
  context.table.entry(context.GameNumber).MoveText = " " + std::to_string(game.MoveCount);
  KeepComputerTurn(context, TurnKind::kMove);
  if (play.won) {
    // Decided by the save, from the record as it stood before this move.
    SaveBeforeResult(context, before, turns_before);
    context.EndingBeforeSave = MakeEndingLine(context, EndingWord::kWon, seat.side);
    context.EndingBeforeSave->Moves = play.won_at;
  }
  if (context.state.WordsMode != 0) {
    // The board in words names the computer's move as the last one.
    context.LastMove = LastMoveFacts{seat.side, path, false, "", context.Date4(), context.Time()};
  }
  DrawBoard(context);
  context.door.ShowLine(kComputerColor, seat.name + " moves " + MovePathText(path) + ".");
  if (play.won) Wins(context);
}

void ComputerAnswersDraw(DoorContext& context) {
  const ComputerSeat& seat = SeatOf(context);
  GameRecord& game = context.game;
  DoorLibrary& door = context.door;
  // The offer is answered at once: no OFFER line is kept for a later visit.
  context.EndingBeforeSave.reset();
  if (ComputerScore(context) > 0) {
    game.Turn = static_cast<int16_t>(OtherSide(seat.side));
    door.ShowLine(kGreen, seat.name + " declines the draw.  It's your move again.");
    context.WriteLog("The computer declined the draw offer");
    return;
  }
  SaveBeforeResult(context, game, context.VisitTurns.size());
  game.GameOver = 1;
  context.GameChanged = 1;
  context.GameDrawn = true;
  context.EndingBeforeSave = MakeEndingLine(context, EndingWord::kDrawn, seat.side);
  door.ShowLine(kGreen, seat.name + " accepts the draw.  The game is drawn by agreement.");
  context.WriteLog("The computer accepted the draw offer: the game is drawn");
  door.WaitKey();
}

}  // namespace marvolen
