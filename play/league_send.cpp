#include "play/league_send.h"

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "interbbs/league_heal.h"
#include "interbbs/league_results.h"
#include "interbbs/outbound.h"
#include "play/make_move_steps.h"
#include "session/game_messages.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

constexpr int kSentColor = kGreen;
constexpr int kNotSentColor = kRed;

// All three are needed before a packet can be addressed to one opponent. An offered game fails
// here and is handled by its own branch in KeepVisitPackets.
bool RemoteOpponent(const LeagueGame& league) {
  return league.state == LeagueState::kPlaying && league.remote_side != 0 &&
         league.remote_address.has_value();
}

// Keeps a packet of the caller's side for the visit's end, with the record as it stands now (its
// digest is taken from it then).
Packet& KeepVisitPacket(DoorContext& context, PacketOp op) {
  Packet packet;
  packet.op = op;
  packet.side = context.CallerSide;
  context.LeagueSends.push_back(std::move(packet));
  context.LeagueSendRecords.push_back(context.game);
  return context.LeagueSends.back();
}

// A game of this board's home that the visit ended: its result goes to every board with the
// visit's packets, the game's last one (its seq is taken with theirs). `caller` is the caller's
// side, `gave_up` whether he gave up (or, left with no legal move, lost).
void AddLeagueResult(DoorContext& context, bool gave_up, PlayerSide caller,
                     std::vector<Packet>& sends) {
  const GameRecord& game = context.game;
  const LeagueGame& league = *context.League;
  const std::optional<FtnAddress>& self = context.extensions.interbbs.address;
  if (game.GameOver != 1 || !self || league.id.home != *self) return;
  LeagueEnding ending = LeagueEnding::kWin;
  // A win keeps the loser's turn, a blocked side's loss too.
  PlayerSide winner = OtherSide(SideFromNumber(game.Turn));
  if (DrawAgreed(context)) {
    ending = LeagueEnding::kDraw;
  } else if (gave_up && game.Turn == kTurnGivenUp) {
    ending = LeagueEnding::kDefault;
    winner = OtherSide(caller);
  }
  // The seq is taken with the others' when they are kept: a placeholder here.
  LeagueGame numbering = league;
  const LeagueResult result = HomeResultOf(game, numbering, PacketBoardName(context), ending,
                                           winner, context.clock.Now().date, game.MoveCount);
  sends.push_back(ResultPacketOf(result, context.extensions.interbbs.league));
}

}  // namespace

namespace {

std::string AboutPacket(const LeagueGame& league, const Packet& packet) {
  return std::string("League ") + std::string(OpRuleOf(packet.op).name) + " of game " +
         LeagueGameIdText(league.id);
}

}  // namespace

std::optional<Packet> KeepLeaguePacket(DoorContext& context, LeagueGame& league, Packet packet) {
  const InterBbsSettings& settings = context.extensions.interbbs;
  const std::string about = AboutPacket(league, packet);
  // Tested before TakeSeq, so a packet refused because league play is off uses up no seq.
  if (!LeagueDoorOn(settings)) {
    context.WriteLog(about + " not sent: league play is off in " + kExtensionsFileName);
    return std::nullopt;
  }
  packet.league = settings.league;
  packet.origin = *settings.address;
  packet.from = *settings.address;
  packet.game = league.id;
  // This changes `league` in memory only; RecordLeague must follow to store it. The seq is taken
  // before the route is looked up, so the log line for a missing route can name it.
  packet.seq = league.TakeSeq();
  const std::string seq_text = " (seq " + std::to_string(packet.seq) + ")";
  const std::vector<FtnAddress> route = RouteOf(settings, packet.dest, std::nullopt, packet.origin);
  if (route.empty()) {
    context.WriteLog(about + seq_text + " not sent: no link leads to " +
                     (packet.dest ? FtnAddressText(*packet.dest) : std::string("the league")));
    return std::nullopt;
  }
  // The write-ahead: on the disk before the save it tells of, so that a kill after the save
  // leaves the packet for the next heal, and mvkill --resend writes it again when a link lost it.
  std::unique_ptr<FileSystem> sent = OpenSentFolder(context.files, context.open_directory);
  // A folder that could not be opened is reported as kPathNotFound. Failing to keep the copy is
  // logged but does not stop the packet: it is still returned to be sent.
  const Status kept =
      sent ? KeepSentCopy(*sent, settings, packet) : Status(Error{kPathNotFound, kSentFolder});
  if (!kept) {
    context.WriteLog(about + seq_text + " not kept in " + kSentFolder + " (error " +
                     std::to_string(kept.number()) + ")");
  }
  return packet;
}

// Expects a packet that KeepLeaguePacket returned, with its seq and origin already filled in. No
// seq is taken here, so `league` can be const.
bool PublishLeaguePacket(DoorContext& context, const LeagueGame& league, Packet packet) {
  const std::string about = AboutPacket(league, packet);
  // Both texts are built before the packet is moved into SendPacket, and the callback uses them
  // for each link it reports.
  const std::string seq_text = " (seq " + std::to_string(packet.seq) + ")";
  bool all = true;
  // The packet was kept with its route, so there is one: only each link's copy matters here.
  (void)SendPacket(context.extensions.interbbs, std::move(packet), std::nullopt,
                   context.open_directory, [&](const FtnAddress& link, const Status& written) {
                     if (written) {
                       context.WriteLog(about + seq_text + " written for " + FtnAddressText(link));
                       return;
                     }
                     // One failed link makes the whole result false, and a later link that
                     // succeeds does not set it back.
                     all = false;
                     context.WriteLog(about + seq_text + " could not be written for " +
                                      FtnAddressText(link) + " (error " +
                                      std::to_string(written.number()) + ")");
                   });
  return all;
}

bool RecordLeague(DoorContext& context, int number, const LeagueGame& league) {
  const Status written = WriteLeagueGame(context.files, number, league);
  if (written) return true;
  context.WriteLog(LeagueFileName(number) + " could not be written (error " +
                   std::to_string(written.number()) + ")");
  return false;
}

void HealLeague(DoorContext& context, int number, LeagueGame& league) {
  const InterBbsSettings& settings = context.extensions.interbbs;
  if (!LeagueDoorOn(settings) || !context.open_directory) return;
  const std::string path = context.files.CanonicalPath(kSentFolder);
  if (path.empty()) return;
  std::unique_ptr<FileSystem> sent = context.open_directory(path);
  const SendHeal heal = HealLeagueSends(context.files, *sent, settings, context.open_directory,
                                        number, context.game, league);
  for (const std::string& line : heal.log_lines) context.WriteLog(line);
}

void HealCurrentLeague(DoorContext& context, int number) {
  if (context.League) HealLeague(context, number, *context.League);
}

bool LoadCurrentLeague(DoorContext& context, int number) {
  if (ReadLeagueOf(context, context.section, number, context.game.Player1Name, context.League)) {
    // A result decided and cut off before its save is finished first: the kept packet is judged
    // on the record as the result leaves it.
    if (context.League) FinishCutOffResult(context);
    HealCurrentLeague(context, number);
    return true;
  }
  ShowGameDamaged(context, LeagueFileName(number));
  return false;
}

void KeepLeagueTurn(DoorContext& context) {
  if (!context.League || !RemoteOpponent(*context.League)) return;
  KeepVisitPacket(context, PacketOp::kTurn).path = LeaguePathText(context.TurnPath);
}

void KeepLeagueGiveUp(DoorContext& context) {
  if (!context.League) return;
  KeepVisitPacket(context, PacketOp::kGiveUp);
}

void KeepLeagueDrawOffer(DoorContext& context) {
  if (!context.League || !RemoteOpponent(*context.League)) return;
  KeepVisitPacket(context, PacketOp::kDrawOffer);
}

void KeepLeagueDrawAnswer(DoorContext& context, bool accepted) {
  if (!context.League || !RemoteOpponent(*context.League)) return;
  KeepVisitPacket(context, PacketOp::kDrawAnswer).draw_accepted = accepted;
}

LeagueVisitSends KeepVisitPackets(DoorContext& context) {
  LeagueVisitSends visit;
  if (!context.League) return visit;
  LeagueGame& league = *context.League;
  const GameRecord& game = context.game;
  std::vector<Packet> sends = std::move(context.LeagueSends);
  std::vector<GameRecord> records = std::move(context.LeagueSendRecords);
  context.LeagueSends.clear();
  context.LeagueSendRecords.clear();
  LeagueSaveReport& report = visit.report;
  if (RemoteOpponent(league)) {
    const int side = league.remote_side == 1 ? 2 : 1;
    // The caller's slot is saved as the packets carry it, so both records hold the same bytes
    // (the digests leave the difference out anyway).
    std::string& slot = side == 1 ? context.game.Player1Message : context.game.Player2Message;
    slot = LeagueSlotText(slot);
    const std::string own = slot;
    bool moved = false;
    bool gave_up = false;
    bool drew = false;  // a draw offered or answered
    for (std::size_t i = 0; i < sends.size(); ++i) {
      Packet& packet = sends[i];
      // Every packet that ends a visit carries the caller's slot (no message line is "**"), and
      // its digest the record as the packet left it with the slot the visit ends with.
      if (own != kEmptyField) packet.message = own;
      if (i < records.size()) {
        GameRecord after = records[i];
        (side == 1 ? after.Player1Message : after.Player2Message) = own;
        packet.digest = RecordDigest(after);
      }
      if (packet.op == PacketOp::kTurn) moved = true;
      if (packet.op == PacketOp::kGiveUp) gave_up = true;
      if (packet.op == PacketOp::kDrawOffer || packet.op == PacketOp::kDrawAnswer) drew = true;
    }
    if (!moved && !gave_up && !drew && own != LeagueSlotText(context.LeagueOwnMessage)) {
      Packet message;
      message.op = PacketOp::kMessage;
      message.side = side;
      message.message = own;
      // A slot of two characters or fewer reads as no message: nothing the caller wrote.
      visit.quiet = own.size() <= 2;
      sends.push_back(std::move(message));
    }
    if (sends.empty()) return visit;
    report.what = gave_up ? "give-up" : moved ? "move" : drew ? "answer" : "message";
    // The `giveup` of a side left with no legal move tells its loss, not a give-up.
    if (gave_up && game.Turn != kTurnGivenUp) report.what = "result";
    if (drew && !moved && !gave_up && sends.front().op == PacketOp::kDrawOffer) {
      report.what = "draw offer";
    }
    report.to = LeagueLabel(league.remote_player, league.remote_board, kLeagueLabelWidth);
    for (Packet& packet : sends) packet.dest = league.remote_address;
    AddLeagueResult(context, gave_up, SideFromNumber(side), sends);
  } else if (league.state == LeagueState::kOffered && game.GameOver == 1) {
    // Given up before anybody joined: the other boards drop the offer.
    report.what = "game";
    Packet gone;
    gone.op = PacketOp::kGone;
    sends.clear();  // the give-up itself is nobody's to be told of
    sends.push_back(std::move(gone));
  } else {
    return visit;
  }
  visit.any = true;
  for (Packet& packet : sends) {
    std::optional<Packet> kept = KeepLeaguePacket(context, league, std::move(packet));
    if (kept) {
      visit.packets.push_back(std::move(*kept));
    } else {
      visit.all = false;
    }
  }
  return visit;
}

LeagueSaveReport SendVisitPackets(DoorContext& context, LeagueVisitSends visit) {
  LeagueSaveReport report = visit.report;
  if (!context.League || !visit.any) return report;
  LeagueGame& league = *context.League;
  bool all = visit.all;
  for (Packet& packet : visit.packets) {
    // The league's result goes into this board's results file before it leaves.
    if (OpRuleOf(packet.op).arrival == OpArrival::kForTheLeague) {
      if (Result<bool> kept = KeepLeagueResult(context.files, LeagueResultOf(packet)); !kept) {
        context.WriteLog(std::string(kLeagueResultsFileName) + ": the result of game " +
                         LeagueGameIdText(league.id) + " could not be added (error " +
                         std::to_string(kept.number()) + ")");
      }
    }
    all = PublishLeaguePacket(context, league, std::move(packet)) && all;
  }
  if (context.game.GameOver == 1) league.state = LeagueState::kEnded;
  all = RecordLeague(context, context.GameNumber, league) && all;
  report.sent = all ? LeagueSent::kSent : LeagueSent::kFailed;
  // With league play turned off the sysop knows why nothing leaves: only the log says it.
  if (visit.quiet || !LeagueDoorOn(context.extensions.interbbs)) report.sent = LeagueSent::kNothing;
  return report;
}

LeagueSaveReport SendVisitPackets(DoorContext& context) {
  return SendVisitPackets(context, KeepVisitPackets(context));
}

void TellLeagueSent(DoorContext& context, const LeagueSaveReport& report) {
  // Returns before the key wait, so a visit with nothing to tell does not pause. LeaveGame closes
  // the game file before this call, so the game's lock is not held while the caller reads.
  if (report.sent == LeagueSent::kNothing) return;
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowLine();
  if (report.sent == LeagueSent::kSent) {
    door.ShowLine(kSentColor, report.to.empty()
                                  ? std::string("The other boards of the league have been told.")
                                  : "Your " + report.what + " has been sent to " + report.to + ".");
  } else {
    context.state.AlertFlag = 1;
    // Names only what was to be sent, because report.to is empty for a withdrawn offer. A failed
    // move reads "Your move is saved, but it could not be sent yet".
    door.ShowLine(kNotSentColor, "Your " + report.what +
                                     " is saved, but it could not be sent yet: please tell your "
                                     "Sysop.");
  }
  door.WaitKey();
}

}  // namespace marvolen
