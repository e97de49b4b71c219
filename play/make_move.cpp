#include "play/make_move.h"

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "common/number_text.h"
#include "game/game_index.h"
#include "game/move_verdict.h"
#include "play/board_display.h"
#include "play/league_send.h"
#include "play/make_move_steps.h"
#include "publish/scoreboard.h"
#include "session/computer_seats.h"
#include "session/game_messages.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

constexpr int kFrameCode = 205;
constexpr std::size_t kFrameWidth = 79;

// Closes the game file on every way out of the command, a dropped call included.
struct GameFileCloser {
  DoorContext& context;
  ~GameFileCloser() { context.game_file.Close(); }
};

// Step 1: the game number, or 0 for Enter.
int ChooseGame(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  for (;;) {
    door.ShowPrompt("Make a move in which game (enter the number) [ENTER]=none ? ");
    door.ReadLine();
    if (state.Reply.empty()) return 0;
    int number = ReadWholeNumber(state.Reply, 1, context.table.count, 0);
    if (number != 0) return number;
    state.AlertFlag = 1;
    state.EntryErrorFlag = 1;
    door.ShowText(kRed, "Oh nice one!  ");
    door.ShowText(kRed, "That's an invalid game number, ");
    door.ShowLine(kCyan, state.CallerFirstName);
  }
}

// Step 4: the opponent's message, and perhaps the caller's answer.
void ShowIncomingMessage(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  const std::string incoming = IncomingMessage(context);
  std::string outgoing = incoming;
  if (incoming.size() > 2) {
    door.ShowLine();
    door.ShowText(kCyan, "Here is a message from ");
    door.ShowLine(kGreen, OpponentLabel(context));
    // In words the message is its own line, without the frame around it.
    const bool framed = state.WordsMode == 0;
    std::string frame = RuleLine(kFrameCode, kFrameWidth);
    if (framed) door.ShowLine(kMagenta, frame);
    door.ShowLine(incoming);
    if (framed) door.ShowLine(frame);
    outgoing = kEmptyField;
    context.GameChanged = 1;
    OwnMessage(context) = outgoing;  // read: a save from here on clears the caller's own slot
    door.ShowPrompt(kCyan, "Would you like to reply to this now (Y/n) ? ");
    door.ReadLine();
    std::string answer = state.Reply.substr(0, 1);
    DoorLibrary::UpperCase(answer);
    if (answer.empty() || answer == "Y") {
      door.ShowLine();
      std::string reply = AskPrivateMessage(context, 4);
      if (!reply.empty()) outgoing = reply;
    }
  }
  OwnMessage(context) = outgoing;
}

// The seat of the current game that is the caller's, kNoSide when none is. A seat of a caller of
// another board, or the computer's, is never this board's caller's, whatever his name; a league
// game this board has no part in any more is nobody's here.
PlayerSide CallersSeat(const DoorContext& context) {
  const std::optional<LeagueGame>& league = context.League;
  if (league && !league->Listed()) return kNoSide;
  const std::string caller = context.StoredCallerName();
  const auto callers = [&](PlayerSide side, const std::string& name) {
    return caller == name && !RemoteSeat(league, side) && !IsComputerSeat(context.Computer, side);
  };
  if (callers(kPlayer1Side, context.game.Player1Name)) return kPlayer1Side;
  if (callers(kPlayer2Side, context.game.Player2Name)) return kPlayer2Side;
  return kNoSide;
}

}  // namespace

bool EndBlockedGame(DoorContext& context) {
  GameRecord& game = context.game;
  if (!NoMoveLoses(context) || game.GameOver != 0 || game.Turn != context.CallerSide) {
    return false;
  }
  if (HasLegalMove(game.board, context.CallerSide)) return false;
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowLine(
      kCyan, "You have no legal move left, so " + OpponentLabel(context) + " has won this game.");
  door.WaitKey();
  game.GameOver = 1;
  context.GameChanged = 1;
  context.WriteLog("Caller has no legal move in Game " + GameNumberText(context.GameNumber) +
                   ": the game is " + OpponentResultName(context) + "'s");
  // Written by the save as every result is (game/game_result.h): decided in the ending file, then
  // its scoreboard line, then the record; a league game's `giveup` tells the other board.
  context.EndingBeforeSave = MakeEndingLine(context, EndingWord::kBlocked, context.CallerSide);
  KeepLeagueGiveUp(context);
  // The save records the side that won.
  context.CallerSide = context.CallerSide == kPlayer1Side ? kPlayer2Side : kPlayer1Side;
  LeaveGame(context, VisitStart{0, game.MoveCount});
  DrawBoard(context);
  door.WaitKey();
  return true;
}

namespace {

// The record of the game just opened for play into context.game; false, with the damaged-game
// notice and the game let go, when it cannot be read.
bool LoadOpenedGame(DoorContext& context) {
  Status loaded = context.trap.Run(context.section, [&]() -> Status {
    Result<GameRecord> game = LoadGameRecord(context.game_file);
    if (!game) return game.status();
    context.game = std::move(game).value();
    return Status::Ok();
  });
  if (loaded) return true;
  ResetGameRecord(context.game);
  const std::string name = context.game_file.name();
  context.game_file.Close();  // not held while the caller reads the notice
  ShowGameDamaged(context, name);
  context.door.WaitKey();
  return false;
}

}  // namespace

Next MakeMoveCommand(DoorContext& context) {
  DoorLibrary& door = context.door;
  context.section = kSectionMakeMove;
  // The current index, so the number is tested against the games that exist now.
  context.LoadIndex(context.section, context.table);
  int number = ChooseGame(context);
  if (number == 0) return Next::kMenu;

  door.ShowText(kGreen, "Loading Game information ");
  ResetGameRecord(context.game);
  context.GameNumber = number;
  context.WriteLog("Caller selected (M)ake Move in Game " + GameNumberText(number));

  GameFileCloser closer{context};
  GameOpen opened =
      context.OpenGame(context.section, number, GamePurpose::kPlay, context.game_file);
  if (opened == GameOpen::kMissing) {
    context.trap.NotFoundFlag = 0;
    ShowGameMissing(context);
    return Next::kMenu;
  }
  if (opened == GameOpen::kBusy) {
    ShowGameBusy(context);
    return Next::kMenu;
  }

  if (!LoadOpenedGame(context)) return Next::kMenu;

  if (!LoadCurrentLeague(context, number) || !LoadCurrentComputer(context, number)) {
    context.game_file.Close();
    context.door.WaitKey();
    return Next::kMenu;
  }
  const GameRecord& game = context.game;
  const std::optional<LeagueGame>& league = context.League;
  const PlayerSide seat = CallersSeat(context);
  if (seat == kNoSide) {
    door.ShowLine(kRed, "You are not a player in this game!");
    return Next::kPrompt;
  }
  if (league && league->state == LeagueState::kJoinSent) {
    door.ShowLine(kCyan, "Your join waits for the answer of " +
                             SeatLabel(league, kPlayer1Side, game.Player1Name, kLeagueLabelWidth) +
                             "'s board.");
    return Next::kPrompt;
  }
  context.CallerSide = seat;
  FinishCutOffResult(context);
  context.GameChanged = 0;
  context.LeagueOwnMessage = OwnMessage(context);
  context.GameAsLoaded = context.game;

  try {
    ShowIncomingMessage(context);
    FaceDrawOffer(context);
    if (EndBlockedGame(context)) return Next::kMenu;
    DrawBoard(context);
    return OptionPrompt(context) == OptionOutcome::kPrompt ? Next::kPrompt : Next::kMenu;
  } catch (const DoorExit& exit) {
    KeepVisitOnHangUp(context, exit);
    throw;
  }
}

}  // namespace marvolen
