#include "lobby/join_game.h"

#include "common/dates.h"
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "lobby/game_access.h"
#include "lobby/league_lobby.h"
#include "play/league_send.h"
#include "session/game_messages.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

// The game the caller accepts, 0 when none is chosen; -1 when the caller quits at once.
int ChooseGame(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  std::string caller = context.StoredCallerName();
  for (int number = 1; number <= context.table.count; ++number) {
    const IndexEntry& entry = context.table.entry(number);
    if (entry.NextCode != kWaitingCode) continue;
    const std::optional<LeagueGame> league = LeagueOfListing(context, number, entry.PlayerOne);
    if (!OpenToJoin(context, league)) continue;
    if ((entry.PlayerOne == caller && !RemoteSeat(league, kPlayer1Side)) ||
        entry.PlayerTwo == caller)
      continue;
    door.ShowLine();
    door.ShowPrompt("Join Game [ " + std::to_string(number) + " ] against (" +
                    SeatLabel(league, kPlayer1Side, entry.PlayerOne, kLeagueLabelWidth) +
                    ")  [Y]/N/Q ? ");
    door.ReadLine();
    std::string answer = state.Reply.substr(0, 1);
    DoorLibrary::UpperCase(answer);
    if (answer == "Q") return -1;
    if (answer == "N") continue;
    return number;
  }
  return 0;
}

// The seat is free only while the record still shows a game nobody has joined, begun by the
// player the caller was offered.
bool SeatIsFree(const GameRecord& game, const IndexEntry& offered) {
  return game.Turn == kTurnWaiting && game.Player2Name == kEmptySeat &&
         game.Player1Name == offered.PlayerOne;
}

// Opens and reads the chosen game for the join; false (the caller told) when it is busy, missing,
// cannot be read, or its seat is no more free.
bool LoadChosenGame(DoorContext& context, int number, GameFile& file) {
  context.door.ShowLine();
  context.door.ShowText("Loading Game information .");
  ResetGameRecord(context.game);
  GameOpen open = context.OpenGame(kSectionJoin, number, GamePurpose::kPlay, file);
  if (open == GameOpen::kBusy) {
    ShowGameBusy(context);
    return false;
  }
  if (open == GameOpen::kMissing) {
    ShowGameMissing(context);
    return false;
  }
  if (!LoadLobbyGame(context, kSectionJoin, file)) return false;

  IndexEntry& entry = context.table.entry(number);
  if (!SeatIsFree(context.game, entry)) {
    // Somebody joined (or the game changed) since the table was loaded.
    file.Close();
    entry = EntryFromRecord(context.game, entry);
    ShowGameBusy(context);
    return false;
  }
  return true;
}

// The league game the chosen game is, as its file says now under the game's lock, healed of a
// join, offer or move of an earlier visit cut off by a kill before this join takes the game's next
// seq; false (the caller told, the game closed) when its file is damaged or it is no more open to
// this board's callers.
bool ReadJoinedLeague(DoorContext& context, int number, GameFile& file,
                      std::optional<LeagueGame>& league) {
  if (!ReadLeagueOf(context, kSectionJoin, number, context.game.Player1Name, league)) {
    file.Close();
    ShowGameDamaged(context, LeagueFileName(number));
    context.door.WaitKey();
    return false;
  }
  if (league) HealLeague(context, number, *league);
  if (league && !OpenToJoin(context, league)) {
    file.Close();
    ShowGameBusy(context);
    return false;
  }
  return true;
}

// The caller in the second seat of the record and the entry, and told so.
void TakeSecondSeat(DoorContext& context, int number) {
  DoorLibrary& door = context.door;
  GameRecord& game = context.game;
  IndexEntry& entry = context.table.entry(number);
  game.Player2Name = context.CallerName;
  game.Turn = kTurnPlayer1;
  entry.NextCode = kPlayer1ToMoveCode;
  entry.PlayerTwo = context.CallerName;
  door.GetTime();
  game.LastMoveTime = LastMoveText(context.clock.Now().date, context.state.TimeText);

  door.ShowLine();
  door.ShowLine(kCyan, "Your name has been added.  Now wait for " + game.Player1Name + " to make");
  door.ShowLine(kCyan, "the first move.  Have you tried out Tovaline or Serrapin Door yet?");
  door.ShowLine();
  door.WaitKey();
  door.ShowLine();
  door.ShowLine();
  door.ShowText("Saving new game information .");
  context.WriteLog("User just (J)oined game " + GameNumberText(number));
}

// Saves the joined game and its index entry; a league game's `joined` takes its seq and is kept
// before the save and sent after it.
void SaveJoin(DoorContext& context, int number, GameFile& file, std::optional<LeagueGame>& league) {
  std::optional<Packet> kept;
  if (league) kept = KeepLocalJoin(context, *league);
  Status saved = context.trap.Run(kSectionJoin, [&] { return SaveGameRecord(file, context.game); });
  if (!saved) {
    file.Close();
    return;
  }
  // The entry is written while the game is still held, so player 1's first move (which waits
  // for the game) can never be overwritten by this join's older entry.
  context.state.RetryError = kPermissionDenied;
  context.trap.Run(kSectionJoin,
                   [&] { return WriteIndexEntry(context.files, context.table, number); });
  const bool announced = !league || AnnounceLocalJoin(context, number, *league, std::move(kept));
  file.Close();
  // With league play turned off only the log says that the league was not told.
  if (!announced && LeagueDoorOn(context.extensions.interbbs)) {
    TellLeagueSent(context, LeagueSaveReport{LeagueSent::kFailed, "join", ""});
  }
}

}  // namespace

Next JoinGameCommand(DoorContext& context) {
  int number = ChooseGame(context);
  if (number < 0) return Next::kMenu;
  if (number == 0) {
    context.door.ShowLine();
    context.door.ShowLine(kRed, "No more games left to choose from!");
    return Next::kPrompt;
  }
  context.GameNumber = number;

  GameFile file;
  if (!LoadChosenGame(context, number, file)) return Next::kMenu;
  std::optional<LeagueGame> league;
  if (!ReadJoinedLeague(context, number, file, league)) return Next::kMenu;
  if (league && league->state == LeagueState::kWaiting) {
    return JoinOtherBoardsGame(context, number, file, *league);
  }
  TakeSecondSeat(context, number);
  SaveJoin(context, number, file, league);
  return Next::kMenu;
}

}  // namespace marvolen
