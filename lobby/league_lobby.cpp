#include "lobby/league_lobby.h"

#include "common/dates.h"
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "lobby/game_access.h"
#include "play/league_send.h"
#include "session/game_messages.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

constexpr int kQuestionColor = kCyan;
constexpr int kDoneColor = kGreen;
constexpr int kLostColor = kRed;

// Only the first letter counts, in either case: "yes please" is a yes, "nope" a no. An empty reply
// takes the default, yes, and any other letter is a no.
bool AnsweredYes(DoorContext& context) {
  context.door.ReadLine();
  std::string answer = context.state.Reply.substr(0, 1);
  DoorLibrary::UpperCase(answer);
  return answer.empty() || answer == "Y";
}

void TellNotSent(DoorContext& context, const char* what) {
  TellLeagueSent(context, LeagueSaveReport{LeagueSent::kFailed, what, ""});
}

}  // namespace

// A game without league data is a plain local one and open. Of the league states only kOffered and
// kWaiting can pass, so recording kJoinSent or kPlaying takes a game off the lists of the join and
// status commands.
bool OpenToJoin(const DoorContext& context, const std::optional<LeagueGame>& league) {
  if (!league) return true;
  // A game offered here stays this board's callers' to join when league play is turned off;
  // another board's offer needs the league to reach its home.
  if (league->state == LeagueState::kOffered) return true;
  return league->state == LeagueState::kWaiting && LeagueDoorOn(context.extensions.interbbs);
}

namespace {

// The new game, opened again for the offer; false (the caller told) when it is busy or missing,
// or a caller of this board took the seat meanwhile: the game is his and this caller's now.
bool OpenGameToOffer(DoorContext& context, int number, GameFile& file) {
  DoorLibrary& door = context.door;
  const GameOpen open = context.OpenGame(kSectionBegin, number, GamePurpose::kPlay, file);
  if (open == GameOpen::kBusy) {
    ShowGameBusy(context);
    return false;
  }
  if (open == GameOpen::kMissing) {
    context.trap.NotFoundFlag = 0;
    ShowGameMissing(context);
    return false;
  }
  if (!LoadLobbyGame(context, kSectionBegin, file)) return false;
  const GameRecord& game = context.game;
  door.ShowLine();
  if (game.Turn != kTurnWaiting || game.Player2Name != kEmptySeat ||
      game.Player1Name != context.StoredCallerName() ||
      context.files.Exists(LeagueFileName(number))) {
    file.Close();
    door.ShowLine(kDoneColor, "Too late: somebody has joined it already.");
    door.WaitKey();
    return false;
  }
  return true;
}

// The league game that game `number` becomes, with the board's next serial; none (the game
// closed, the log and the caller told) when no serial can be taken. Another node holding the
// index is waited for, as every index access is.
std::optional<LeagueGame> NewLeagueGame(DoorContext& context, int number, GameFile& file) {
  const InterBbsSettings& settings = context.extensions.interbbs;
  Result<std::uint32_t> serial = Error{kPermissionDenied, kLeagueSerialFileName};
  context.state.RetryError = kPermissionDenied;
  context.trap.Run(kSectionBegin, [&]() -> Status {
    serial = TakeLeagueSerial(context.files, *settings.address);
    return !serial && serial.number() == kPermissionDenied ? serial.status() : Status::Ok();
  });
  if (!serial) {
    file.Close();
    context.WriteLog(std::string(kLeagueSerialFileName) + ": no serial for game " +
                     GameNumberText(number) + " (error " + std::to_string(serial.number()) + ")");
    TellNotSent(context, "game");
    return std::nullopt;
  }
  LeagueGame league;
  league.id = LeagueGameId{*settings.address, *serial};
  league.player1 = context.game.Player1Name;
  league.state = LeagueState::kOffered;
  // The game is played under this board's rules (draw offers, deadline, a blocked side's loss),
  // on every board.
  league.draw_offers = context.extensions.rules.draw_offers;
  league.days_per_move = context.extensions.rules.days_per_move;
  league.no_move_loses = context.extensions.rules.no_move_loses;
  return league;
}

// The offer takes its seq and is kept in interbbs/sent/ first; then the league file, with the
// offer's seq still its next, is the save the offer tells of (on the disk before the offer
// leaves, so a toss always knows the game a join names): a kill from here on leaves a kept offer
// that the next heal writes into the boxes. True when the offer went and the league file
// records it.
bool SendOffer(DoorContext& context, int number, LeagueGame& league) {
  Packet offer;
  offer.op = PacketOp::kOffer;
  offer.player = PacketPlayerName(context.game.Player1Name);
  offer.board = PacketBoardName(context);
  offer.draw_offers = league.draw_offers;
  offer.days_per_move = league.days_per_move;
  offer.no_move_loses = league.no_move_loses;
  std::optional<Packet> kept = KeepLeaguePacket(context, league, std::move(offer));
  if (!kept) {
    (void)RecordLeague(context, number, league);
    return false;
  }
  LeagueGame ahead = league;
  ahead.next_seq = kept->seq;
  if (!RecordLeague(context, number, ahead)) return false;
  const bool sent = PublishLeaguePacket(context, league, std::move(*kept));
  return RecordLeague(context, number, league) && sent;
}

}  // namespace

void OfferToLeague(DoorContext& context, int number) {
  const InterBbsSettings& settings = context.extensions.interbbs;
  if (!LeagueDoorOn(settings)) return;
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowLine();
  door.ShowPrompt(kQuestionColor, "Offer it to the other boards of the " + settings.league +
                                      " league as well (Y/n) ? ");
  if (!AnsweredYes(context)) return;

  GameFile file;
  if (!OpenGameToOffer(context, number, file)) return;
  std::optional<LeagueGame> league = NewLeagueGame(context, number, file);
  if (!league) return;
  const bool sent = SendOffer(context, number, *league);
  file.Close();
  context.WriteLog("Caller offered game " + GameNumberText(number) + " to the league as " +
                   LeagueGameIdText(league->id));
  if (!sent) {
    TellNotSent(context, "game");
    return;
  }
  door.ShowLine(kDoneColor, "Your game has been offered to the league.");
  door.WaitKey();
}

Next JoinOtherBoardsGame(DoorContext& context, int number, GameFile& file, LeagueGame league) {
  DoorLibrary& door = context.door;
  GameRecord& game = context.game;
  IndexEntry& entry = context.table.entry(number);
  const std::optional<LeagueGame> shown = league;
  const std::string home = SeatLabel(shown, kPlayer1Side, game.Player1Name, kLeagueLabelWidth);

  // The seat is taken on this board while the game still waits: player 1 cannot move before the
  // home board answers, so nothing happens in the game until then.
  game.Player2Name = context.CallerName;
  door.GetTime();
  game.LastMoveTime = LastMoveText(context.clock.Now().date, context.state.TimeText);
  entry.PlayerTwo = context.CallerName;

  door.ShowLine();
  door.ShowLine(kCyan, "Your join has been sent to the home board of " + home + ".");
  door.ShowLine(kCyan, "The seat is yours when it answers; then wait for the first move.");
  door.ShowLine();
  door.WaitKey();
  door.ShowLine();
  door.ShowLine();
  door.ShowText("Saving new game information .");
  context.WriteLog("User just (J)oined game " + GameNumberText(number) + " of " +
                   LeagueGameIdText(league.id) + " - waiting for its home board");

  // The join takes its seq and is kept before the save, as a visit's packets are (a kill after
  // the save is healed: the join written again, the league file moved on to join-sent).
  Packet join;
  join.op = PacketOp::kJoin;
  join.dest = league.id.home;
  join.player = PacketPlayerName(game.Player2Name);
  join.board = PacketBoardName(context);
  std::optional<Packet> kept = KeepLeaguePacket(context, league, std::move(join));
  Status saved = context.trap.Run(kSectionJoin, [&] { return SaveGameRecord(file, game); });
  if (!saved) {
    file.Close();
    return Next::kMenu;
  }
  context.state.RetryError = kPermissionDenied;
  context.trap.Run(kSectionJoin,
                   [&] { return WriteIndexEntry(context.files, context.table, number); });
  league.state = LeagueState::kJoinSent;
  bool sent = kept && PublishLeaguePacket(context, league, std::move(*kept));
  sent = RecordLeague(context, number, league) && sent;
  file.Close();
  if (!sent) TellNotSent(context, "join");
  return Next::kMenu;
}

std::optional<Packet> KeepLocalJoin(DoorContext& context, LeagueGame& league) {
  if (league.state != LeagueState::kOffered) return std::nullopt;
  Packet joined;
  joined.op = PacketOp::kJoined;
  joined.player = PacketPlayerName(context.game.Player2Name);
  joined.board = PacketBoardName(context);
  joined.address = context.extensions.interbbs.address;
  return KeepLeaguePacket(context, league, std::move(joined));
}

bool AnnounceLocalJoin(DoorContext& context, int number, LeagueGame league,
                       std::optional<Packet> kept) {
  if (league.state != LeagueState::kOffered) return true;
  // Both seats are this board's now: nothing more is sent for the game after this.
  league.state = LeagueState::kPlaying;
  const bool sent = kept && PublishLeaguePacket(context, league, std::move(*kept));
  return RecordLeague(context, number, league) && sent;
}

void TellLostJoins(DoorContext& context) {
  DoorLibrary& door = context.door;
  const std::string caller = context.StoredCallerName();
  for (int number = 1; number <= context.table.count; ++number) {
    const IndexEntry& entry = context.table.entry(number);
    const std::optional<LeagueGame> league = LeagueOfListing(context, number, entry.PlayerOne);
    if (!league || league->state != LeagueState::kLost || league->lost_player != caller) continue;
    context.state.AlertFlag = 1;
    door.ShowLine(kLostColor,
                  "Sorry!  Another caller got the seat first in the game of " +
                      SeatLabel(league, kPlayer1Side, entry.PlayerOne, kLeagueLabelWidth) + ".");
    // Told once: the game is dropped from this board, under its lock.
    GameFile file;
    const GameOpen open = context.OpenGame(kSectionStatus, number, GamePurpose::kPlay, file);
    if (open == GameOpen::kMissing) context.trap.NotFoundFlag = 0;
    if (open != GameOpen::kOpen) continue;
    std::optional<LeagueGame> held;
    if (ReadLeagueOf(context, kSectionStatus, number, entry.PlayerOne, held) && held &&
        held->state == LeagueState::kLost) {
      LeagueGame dropped = *held;
      dropped.state = LeagueState::kDropped;
      dropped.lost_player.clear();
      RecordLeague(context, number, dropped);
    }
    file.Close();
  }
}

}  // namespace marvolen
