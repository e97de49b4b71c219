#include "computer/live_game.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/dates.h"
#include "computer/sysop_chat.h"
#include "game/game_history.h"
#include "game/move_verdict.h"
#include "play/board_display.h"
#include "play/computer_move.h"
#include "play/make_move.h"
#include "play/move_rules.h"

namespace marvolen {
namespace {

// The pauses after the five typed characters of a move: from-letter, from-digit, "-",
// to-letter, to-digit.
constexpr double kMovePauses[] = {1, 2, 0.5, 2, 1};
// A further capture: " +TO ", the letter, the digit.
constexpr double kContinuationPauses[] = {1, 2, 0.5};

constexpr char kThanks[] = "Thanks alot for the game - and here I thought I could win!";

char ColumnDigit(int column) { return static_cast<char>('0' + column); }

void TypeCharacter(DoorLibrary& door, char typed, double pause) {
  door.ShowText(kCyan, std::string(1, typed));
  door.Pause(pause);
}

// The pause after character `position` (1-based) of the typed thanks.
double ThanksPause(int position, double last_pause) {
  if (position <= 3) return last_pause;
  if (position <= 11) return 0.75;
  if (position <= 17) return 1;
  if (position <= 23) return 0.5;
  return 1.1;
}

// Every computer piece is blocked: the sysop "chats" his thanks and the caller has won.
// With [rules] no_move_loses: the computer's move has left the caller no legal move (no piece,
// or every piece blocked), and the computer has won.
bool CallerCannotMove(const DoorContext& context) {
  return context.extensions.rules.no_move_loses && !HasLegalMove(context.game.board, kPlayer1Side);
}

void ComputerWinsEnding(DoorContext& context) {
  context.door.ShowLine();
  context.door.ShowLine(kCyan,
                        "The computer wins this one, " + context.state.CallerFirstName + "!");
  context.WriteLog("Computer won the live game");
  context.door.WaitKey();
}

void CannotMoveEnding(DoorContext& context, const LiveGameState& live) {
  DoorLibrary& door = context.door;
  OpenSysopChat(context);
  int position = 0;
  if (context.state.WordsMode != 0) {
    door.ShowText(kWhite, kThanks);  // read as one line, not a character at a time
    position = static_cast<int>(std::string_view(kThanks).size());
  }
  for (char typed : std::string_view(kThanks).substr(static_cast<std::size_t>(position))) {
    door.ShowText(kWhite, std::string(1, typed));
    door.Pause(ThanksPause(++position, live.LastPause));
  }
  CloseSysopChat(context, 0.5);
  // The log is the sysop's: his side has lost.
  context.WriteLog("You lost! Ha!");
}

// Counts the move and stamps its time, as every level does before typing it.
void CountMove(DoorContext& context) {
  GameRecord& game = context.game;
  ++game.MoveCount;
  context.door.GetTime();
  game.LastMoveTime = LastMoveText(context.clock.Now().date, context.state.TimeText);
}

bool InWords(const DoorContext& context) { return context.state.WordsMode != 0; }

// For a caller who reads in words: the computer's whole move as one line, which the board then
// names as the last move.
void SayComputerMove(DoorContext& context, const std::vector<Square>& path) {
  context.door.ShowLine();
  context.door.ShowLine(kCyan, "The computer moves " + MovePathText(path) + ".");
  context.LastMove = LastMoveFacts{kPlayer2Side, path, false, "", context.Date4(), context.Time()};
}

// The turn of levels 2-4: the search chooses the whole move, which is typed like the classic
// player's, step and further captures, and then made. The caller's piece count stays as it is,
// as it does for the classic player's captures.
ComputerTurnOutcome SearchingTurn(DoorContext& context, LiveGameState& live) {
  DoorLibrary& door = context.door;
  GameRecord& game = context.game;
  if (!live.player) live.player = std::make_unique<ComputerPlayer>(live.level);
  Move move;
  if (!live.player->Choose(game.board, kPlayer2Side, move)) {
    CannotMoveEnding(context, live);
    return ComputerTurnOutcome::kCannotMove;
  }
  CountMove(context);
  if (InWords(context)) {
    SayComputerMove(context, PathOf(move));
    ApplyMove(game.board, move);
    PassTurn(game);
    DrawBoard(context);
    return ComputerTurnOutcome::kMoved;
  }
  const int to = move.path[0];
  const char typed[] = {RowLetter(RowOf(move.from)), ColumnDigit(ColumnOf(move.from)), '-',
                        RowLetter(RowOf(to)), ColumnDigit(ColumnOf(to))};
  for (int i = 0; i < 5; ++i) TypeCharacter(door, typed[i], kMovePauses[i]);
  door.ShowLine();
  live.LastPause = kMovePauses[4];
  for (int i = 1; i < move.length; ++i) {
    door.ShowLine();  // the first time an empty line, then the end of the last " +TO " line
    door.ShowText(" +TO ");
    door.Pause(kContinuationPauses[0]);
    TypeCharacter(door, RowLetter(RowOf(move.path[i])), kContinuationPauses[1]);
    TypeCharacter(door, ColumnDigit(ColumnOf(move.path[i])), kContinuationPauses[2]);
    live.LastPause = kContinuationPauses[2];
  }
  ApplyMove(game.board, move);
  PassTurn(game);
  DrawBoard(context);
  return ComputerTurnOutcome::kMoved;
}

}  // namespace

ComputerTurnOutcome ComputerTurn(DoorContext& context, LiveGameState& live) {
  DoorLibrary& door = context.door;
  GameRecord& game = context.game;
  BestMove& best = live.best;

  DrawBoard(context);
  // The classic door types the computer's move at an option prompt, as if the sysop did; read in
  // words, no prompt is shown that waits for nothing.
  if (!InWords(context)) ShowOptionPrompt(context);

  if (live.level > 1) return SearchingTurn(context, live);

  // The search is the whole "thinking": no idle delay is added, the typed pauses pace the move.
  ChooseComputerMove(game.board, best);
  if (best.Score == kNoMove) {
    CannotMoveEnding(context, live);
    return ComputerTurnOutcome::kCannotMove;
  }

  CountMove(context);
  best.Score = kNoMove;

  const bool words = InWords(context);
  std::vector<Square> path{Square{best.FromCol, best.FromRow}, Square{best.ToCol, best.ToRow}};
  if (!words) {
    const char typed[] = {RowLetter(best.FromRow), ColumnDigit(best.FromCol), '-',
                          RowLetter(best.ToRow), ColumnDigit(best.ToCol)};
    for (int i = 0; i < 5; ++i) TypeCharacter(door, typed[i], kMovePauses[i]);
    door.ShowLine();
    live.LastPause = kMovePauses[4];
  }

  bool capture = ApplyComputerStep(game.board, best);
  while (capture) {
    FindContinuation(game.board, best.ToCol, best.ToRow, best);
    if (best.Score == kNoMove) break;
    path.push_back(Square{best.ToCol, best.ToRow});
    if (!words) {
      door.ShowLine();  // the first time an empty line, then the end of the last " +TO " line
      door.ShowText(" +TO ");
      door.Pause(kContinuationPauses[0]);
      TypeCharacter(door, RowLetter(best.ToRow), kContinuationPauses[1]);
      TypeCharacter(door, ColumnDigit(best.ToCol), kContinuationPauses[2]);
      live.LastPause = kContinuationPauses[2];
    }
    best.Score = kNoMove;
    capture = ApplyComputerStep(game.board, best);
  }
  if (words) SayComputerMove(context, path);

  PassTurn(game);
  DrawBoard(context);
  return ComputerTurnOutcome::kMoved;
}

Next StartLiveGame(DoorContext& context) {
  GameRecord& game = context.game;
  context.section = kSectionLiveGame;
  ResetGameRecord(game);
  context.LiveGame = 1;
  game.Player1Name = context.CallerName;
  game.Player2Name = context.state.SysopFirstName + " " + context.state.SysopLastName;
  DoorLibrary::UpperCase(game.Player2Name);
  context.CallerSide = kPlayer1Side;
  game.Turn = kTurnPlayer2;
  SetInitialPosition(game);
  LiveGameState live;
  live.level = context.extensions.computer.level;
  return PlayLiveGame(context, live);
}

Next PlayLiveGame(DoorContext& context, LiveGameState& live) {
  GameRecord& game = context.game;
  for (;;) {
    if (ComputerTurn(context, live) == ComputerTurnOutcome::kCannotMove) return Next::kMenu;
    if (CallerCannotMove(context)) {
      ComputerWinsEnding(context);
      return Next::kMenu;
    }
    // The caller's turn: the option prompt handles the live game's own answers, and returns
    // kMoveMade only after a move that leaves the game going.
    OptionOutcome outcome = OptionPrompt(context);
    while (outcome == OptionOutcome::kMoveMade && game.GameOver != 0) {
      DrawBoard(context);
      outcome = OptionPrompt(context);
    }
    if (outcome != OptionOutcome::kMoveMade) return Next::kMenu;
  }
}

}  // namespace marvolen
