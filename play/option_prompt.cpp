#include <optional>
#include <string>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "play/board_display.h"
#include "play/computer_move.h"
#include "play/league_send.h"
#include "play/make_move.h"
#include "play/make_move_steps.h"
#include "play/move_rules.h"
#include "publish/scoreboard.h"
#include "session/computer_seats.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

constexpr int kRulerCode = 250;
constexpr std::size_t kRulerDots = 76;
constexpr const char* kHistory = "This game is History partner.";
constexpr const char* kGaveUpLog = "User Gave Up on game. Tsk Tsk.";
constexpr const char* kOptionPrompt =
    "(L)eave Message, (R)edraw, (G)ive up, Move  [i.e. A5-B6] (ENTER)=Quit ? ";
constexpr const char* kDrawOptionPrompt =
    "(L)eave Message, (R)edraw, (G)ive up, (D)raw, Move  [i.e. A5-B6] (ENTER)=Quit ? ";

bool IsCallersTurn(const DoorContext& context) {
  const GameRecord& game = context.game;
  if (game.Turn == kTurnWaiting) return false;
  std::string caller = context.StoredCallerName();
  if (caller == game.Player1Name && game.Turn == kTurnPlayer2) return false;
  if (caller == game.Player2Name && game.Turn == kTurnPlayer1) return false;
  return true;
}

// Only on the caller's own turn in a game in play, under the game's rules (a league game's are
// its home board's).
bool DrawOffered(const DoorContext& context) {
  return GameDrawOffers(context) && context.LiveGame == 0 && context.game.GameOver == 0 &&
         IsCallersTurn(context);
}

// The give-up question; true when the caller confirms (Enter counts as yes).
bool ConfirmGiveUp(DoorContext& context) {
  DoorLibrary& door = context.door;
  door.ShowPrompt(kCyan,
                  "[G]ive up - this will end the game and declare your oppenent the winner.");
  door.ShowLine();
  // Read in words, a prompt ends with a blank as every other does.
  door.ShowPrompt(context.state.WordsMode != 0 ? "Are you sure [Y/n] ? " : "Are you sure [Y/n] ?");
  door.ReadLine();
  std::string answer = context.state.Reply.substr(0, 1);
  DoorLibrary::UpperCase(answer);
  if (answer.empty() || answer == "Y") return true;
  door.ShowLine("That's good!  We'd prefer you stuck around and finished the game.");
  return false;
}

// With [history] keep: the turn the caller has just taken, for the save to add to the history.
void KeepTurn(DoorContext& context, TurnKind kind) {
  if (!context.extensions.history.keep) return;
  HistoryTurn turn;
  turn.Number = context.game.MoveCount;
  turn.Side = context.CallerSide;
  turn.Date = context.Date4();
  turn.Time = context.Time();
  turn.Kind = kind;
  if (kind == TurnKind::kMove) turn.Path = context.TurnPath;
  context.VisitTurns.push_back(std::move(turn));
}

// A confirmed give-up in a stored game: the game is over, the opponent has won.
void GiveUp(DoorContext& context) {
  GameRecord& game = context.game;
  game.GameOver = 1;
  game.Turn = kTurnGivenUp;
  context.GameChanged = 1;
  KeepTurn(context, TurnKind::kGiveUp);
  KeepLeagueGiveUp(context);
  if (OpponentName(context) != kEmptyField) {
    // Written by the save, after the game's ending file has it (game/game_result.h); counted
    // from the record as loaded, with the move of this visit if there was one.
    context.EndingBeforeSave = MakeEndingLine(context, EndingWord::kGaveUp, context.CallerSide);
    context.EndingBeforeSave->Moves = context.GameAsLoaded.MoveCount;
  }
  // The save records the side that won.
  context.CallerSide = context.CallerSide == kPlayer1Side ? kPlayer2Side : kPlayer1Side;
}

void LeaveMessage(DoorContext& context) {
  context.door.ShowLine();
  AskPrivateMessage(context, 2);
}

}  // namespace

const std::string& OpponentName(const DoorContext& context) {
  return context.CallerSide == kPlayer1Side ? context.game.Player2Name : context.game.Player1Name;
}

const std::string& IncomingMessage(const DoorContext& context) {
  return context.CallerSide == kPlayer1Side ? context.game.Player2Message
                                            : context.game.Player1Message;
}

std::string OpponentLabel(const DoorContext& context) {
  const PlayerSide side = OtherSide(context.CallerSide);
  return ShownSeatName(context, side, OpponentName(context), kLeagueLabelWidth);
}

std::string SeatResultName(const DoorContext& context, PlayerSide side) {
  if (RemoteSeat(context.League, side)) {
    return RemoteName(context.League->remote_player, context.League->remote_board);
  }
  return side == kPlayer1Side ? context.game.Player1Name : context.game.Player2Name;
}

std::string OpponentResultName(const DoorContext& context) {
  return SeatResultName(context, OtherSide(context.CallerSide));
}

bool GameDrawOffers(const DoorContext& context) {
  return context.League ? context.League->draw_offers : context.extensions.rules.draw_offers;
}

int GameDaysPerMove(const DoorContext& context) {
  return context.League ? context.League->days_per_move : context.extensions.rules.days_per_move;
}

bool GameEndingsMayTell(const DoorContext& context) {
  return context.extensions.rules.EndingsMayTell() || GameDrawOffers(context) ||
         GameDaysPerMove(context) > 0;
}

std::string& OwnMessage(DoorContext& context) {
  return context.CallerSide == kPlayer1Side ? context.game.Player1Message
                                            : context.game.Player2Message;
}

std::string RuleLine(int code, std::size_t count) {
  return std::string(count, static_cast<char>(static_cast<unsigned char>(code)));
}

std::string AskPrivateMessage(DoorContext& context, int name_color) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  if (name_color == 4) {
    door.ShowLine(kBlue, "This will be a Private one-line message for " + OpponentLabel(context));
  } else {
    door.ShowText(kBlue, "This will be a Private one-line message for ");
    door.ShowLine(name_color, OpponentLabel(context));
  }
  if (state.WordsMode != 0) {
    // The ruler shows how long a message may be; in words it is said.
    door.ShowLine(kMagenta,
                  "One line of at most " + std::to_string(kRulerDots + 2) + " characters.");
  } else {
    door.ShowLine(kMagenta, "[" + RuleLine(kRulerCode, kRulerDots) + "]");
  }
  door.ShowPrompt(" ");
  state.InputMode = 0;
  door.ReadLine();
  std::string reply = state.Reply;
  // Kept before the closing note's key wait, so a save after a dropped line has it.
  OwnMessage(context) = reply.empty() ? kEmptyField : reply;
  context.GameChanged = 1;
  door.ShowLine();
  door.ShowLine(kGreen, "Your message will be seen by your opponent when he/she plays next.");
  door.WaitKey();
  return reply;
}

void DeclareWin(DoorContext& context) {
  GameRecord& game = context.game;
  game.GameOver = 1;
  context.door.ShowText("Congratulations!  You just beat ");
  context.door.ShowLine(kCyan, OpponentLabel(context) + "!");
  context.WriteLog("Caller just won the Game!");
  if (context.LiveGame == 0) {
    // The win is written when the caller leaves the game, in the save (game/game_result.h):
    // decided in the game's ending file, then its scoreboard line, then the record. Its move
    // count is the moves made before the winning one.
    context.EndingBeforeSave = MakeEndingLine(context, EndingWord::kWon, context.CallerSide);
  }
  context.door.WaitKey();
}

void CountStoredTurn(DoorContext& context) {
  context.GameChanged = 1;
  context.table.entry(context.GameNumber).MoveText = " " + std::to_string(context.game.MoveCount);
  KeepTurn(context, TurnKind::kMove);
  KeepLeagueTurn(context);
}

void ShowOptionPrompt(DoorContext& context) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowLine(kCyan, "Select an Option:");
  ShowWrappedPrompt(context, context.state.TextColor,
                    DrawOffered(context) ? kDrawOptionPrompt : kOptionPrompt);
}

namespace {

// What the option prompt keeps across its replies: whether this is the live game against the
// computer, and the stored game as the visit began, for the leave step's save.
struct PromptVisit {
  bool live;
  VisitStart start;
};

// What a reply leads to: the prompt again (none), or the end of the prompt.
using ReplyOutcome = std::optional<OptionOutcome>;

OptionOutcome Leave(DoorContext& context, const PromptVisit& visit) {
  LeaveGame(context, visit.start);
  return OptionOutcome::kMenu;
}

// G: give up, once confirmed; a finished game stays as it ended (no second result, no new
// winner).
ReplyOutcome AnswerGiveUp(DoorContext& context, const PromptVisit& visit) {
  DoorLibrary& door = context.door;
  if (!visit.live && context.game.GameOver != 0) {
    door.ShowLine();
    door.ShowLine(kHistory);
    return std::nullopt;
  }
  if (!ConfirmGiveUp(context)) return std::nullopt;
  if (context.Computer) SaveBeforeResult(context, context.game, context.VisitTurns.size());
  if (visit.live) {
    door.ShowLine("Okay... thanks for playing!");
    context.WriteLog(kGaveUpLog);
    return OptionOutcome::kMenu;
  }
  GiveUp(context);
  return Leave(context, visit);
}

// L: a message for the opponent of a stored game.
void AnswerMessage(DoorContext& context, const PromptVisit& visit) {
  if (visit.live) {
    context.door.ShowLine();
    context.door.ShowLine(kMagenta, "You can't leave a message when you're playing the Sysop!");
  } else {
    LeaveMessage(context);
  }
}

// Enter alone: the live game is given up, a stored game is left.
OptionOutcome AnswerQuit(DoorContext& context, const PromptVisit& visit) {
  if (visit.live) {
    context.WriteLog(kGaveUpLog);
    return OptionOutcome::kMenu;
  }
  return Leave(context, visit);
}

// Anything else: a draw offer (D alone, where offers are made) or a move, on the caller's turn
// of a game in play.
ReplyOutcome AnswerMove(DoorContext& context, const PromptVisit& visit, const std::string& reply) {
  DoorLibrary& door = context.door;
  GameRecord& game = context.game;
  // D alone: a move always names its squares (D2-E3).
  const bool draw = reply == "D" && DrawOffered(context);
  // A drawn game is over for both sides, whoever was to move when it ended.
  if (!visit.live && !IsCallersTurn(context) && !context.GameDrawn) {
    door.ShowLine();
    context.state.AlertFlag = 1;
    door.ShowLine("Sorry bud..but it's not your turn!");
    return std::nullopt;
  }
  if (game.GameOver != 0) {
    door.ShowLine();
    door.ShowLine(kHistory);
    door.WaitKey();
    // What the caller did before (a message read or left) is still saved.
    if (!visit.live) return Leave(context, visit);
    return OptionOutcome::kMenu;
  }
  if (draw) {
    OfferDraw(context);
    return std::nullopt;
  }
  // In a game against the computer the game before this move, for a win's save.
  const GameRecord before = game;
  const std::size_t turns_before = context.VisitTurns.size();
  MoveOutcome outcome = PlayMove(context, reply, [&] {
    if (context.Computer) SaveBeforeResult(context, before, turns_before);
    DeclareWin(context);
  });
  if (outcome == MoveOutcome::kBackToOptions) return std::nullopt;
  if (visit.live && game.GameOver == 0) return OptionOutcome::kMoveMade;
  context.GameChanged = 1;
  if (!visit.live) CountStoredTurn(context);
  if (ComputerToMove(context)) {
    ComputerMoves(context);  // the board drawn with its move
  } else {
    DrawBoard(context);
  }
  return std::nullopt;
}

ReplyOutcome Answer(DoorContext& context, const PromptVisit& visit, const std::string& reply) {
  if (reply == "G") return AnswerGiveUp(context, visit);
  if (!reply.empty() && reply[0] == 'L') {
    AnswerMessage(context, visit);
    return std::nullopt;
  }
  if (!reply.empty() && reply[0] == 'R') {
    context.door.ForgetScreen();  // R is what a caller whose screen is garbled types
    DrawBoard(context);
    return std::nullopt;
  }
  if (reply.empty()) return AnswerQuit(context, visit);
  return AnswerMove(context, visit, reply);
}

}  // namespace

OptionOutcome OptionPrompt(DoorContext& context) {
  const PromptVisit visit{context.LiveGame == 1, {context.game.GameOver, context.game.MoveCount}};
  // A game against the computer opened with the computer to move: it moves at once.
  if (ComputerToMove(context)) ComputerMoves(context);
  for (;;) {
    ShowOptionPrompt(context);
    context.door.ReadLine();
    std::string reply = context.state.Reply;
    DoorLibrary::UpperCase(reply);
    if (ReplyOutcome outcome = Answer(context, visit, reply)) return *outcome;
  }
}

}  // namespace marvolen
