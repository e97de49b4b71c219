#include "maint/toss.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "common/dates.h"
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "game/game_ending.h"
#include "game/game_index.h"
#include "interbbs/inbound.h"
#include "interbbs/league_file.h"
#include "interbbs/league_heal.h"
#include "interbbs/outbound.h"
#include "maint/league_apply.h"
#include "maint/leave.h"
#include "maint/result_writer.h"
#include "maint/toss_context.h"
#include "maint/toss_results.h"
#include "maint/waiting_file.h"
#include "platform/extensions_file.h"

namespace marvolen {
namespace {

using LogLine = std::function<void(const std::string&)>;

std::string SeqText(const Packet& packet) {
  return "seq " + std::to_string(packet.seq) + " from " + FtnAddressText(packet.origin);
}

// A broadcast goes on from a board that is the hub of others: one without a hub of its own and
// with more than one link.
bool PassesOnBroadcasts(const Toss& toss) { return toss.league.PassesPacketsOn(); }

// The game a packet is about as this board has it: its number and league file (none for an
// offer of a game new here), and its record with them.
struct GameAtHand {
  NumberedLeagueGame* numbered = nullptr;
  std::optional<LeagueCopy> copy;
};

// The game at hand for `packet`, or why the packet waits: a game this board does not have (its
// offer may still be on its way, or the game went from here: kept, nothing is lost), or a record
// that cannot be read.
Handled FindGame(Toss& toss, const Packet& packet, GameAtHand& at_hand) {
  at_hand.numbered = toss.Find(packet.game);
  const bool makes_its_game = OpRuleOf(packet.op).arrival == OpArrival::kMakesItsGame;
  if (at_hand.numbered == nullptr && !makes_its_game) {
    return Handled::Waiting("this board has no game " + LeagueGameIdText(packet.game));
  }
  if (at_hand.numbered == nullptr) return Handled::Done();
  const int number = at_hand.numbered->number;
  Result<GameRecord> record = ReadRecord(toss, number);
  if (!record) {
    return Handled::Waiting(GameFileName(number) + " cannot be read " + ErrorText(record.number()));
  }
  // A result decided here and cut off before its save (a visit's, a daily run's, a toss's) is
  // finished before any packet is judged on the game.
  FinishCutOffResult(toss, number, at_hand.numbered->game, *record);
  at_hand.copy = LeagueCopy{*record, at_hand.numbered->game, {}, 0, std::nullopt};
  return Handled::Done();
}

// For a join: a `joined` this board kept at the game's next seq (a toss cut off after it, before
// its league file) gave the seat to the board it names, whatever the names say.
void ReadKeptJoined(Toss& toss, LeagueCopy& copy) {
  toss.OpenSent();
  Packet kept;
  kept.op = PacketOp::kJoined;
  kept.origin = toss.self();
  kept.game = copy.league.id;
  kept.seq = copy.league.next_seq;
  Result<std::string> bytes = Error{kPathNotFound, kSentFolder};
  if (toss.sent) bytes = toss.sent->ReadFile(PacketFileName(kept));
  const PacketReading reading = bytes ? ParsePacket(*bytes) : PacketReading{};
  if (bytes && reading.refusal == PacketRefusal::kNone && reading.packet.op == PacketOp::kJoined) {
    copy.joined_sent = reading.packet.address;
  }
}

// What the applier needs of the game at hand beyond its record and league file, as the
// operation's row says.
void AddWhatTheApplierNeeds(Toss& toss, GameAtHand& at_hand, const Packet& packet) {
  LeagueCopy& copy = *at_hand.copy;
  switch (OpRuleOf(packet.op).arrival) {
    case OpArrival::kWithKeptJoined: ReadKeptJoined(toss, copy); return;
    case OpArrival::kWithOfferInEnding: {
      // The offer the answer is for, as this board's ending file holds it.
      Result<GameEnding> ending = LoadEnding(toss.game, at_hand.numbered->number, copy.record);
      copy.draw_offer_by = ending ? ending->OfferBy : 0;
      // An acceptance of it decided here and cut off before its save: still the offer answered.
      if (ending && ending->Unsaved && ending->Unsaved->Word == EndingWord::kDrawn) {
        copy.draw_offer_by = OtherSide(SideFromNumber(ending->Unsaved->Side));
      }
      return;
    }
    case OpArrival::kAboutItsGame:
    case OpArrival::kMakesItsGame:
    case OpArrival::kEveryGame:
    case OpArrival::kForTheLeague:
    case OpArrival::kAsksForResults: return;
  }
}

// What the packet does to the game at hand, with what the applier needs beyond the record and
// the league file read first.
ApplyResult Judge(Toss& toss, const LeagueBoard& board, GameAtHand& at_hand, const Packet& packet,
                  const std::string& last_move_time) {
  std::optional<LeagueCopy>& copy = at_hand.copy;
  if (copy) AddWhatTheApplierNeeds(toss, at_hand, packet);
  ApplyResult result = ApplyLeaguePacket(board, copy, packet, last_move_time);
  if (result.slots_wanted && copy) {
    // The sender may not have had this board's player's latest message yet: his slot as each
    // packet of this board's left it is tried too before the turn is refused.
    toss.OpenSent();
    if (toss.sent) {
      copy->slots_sent = SlotsSent(*toss.sent, toss.self(), copy->league);
      result = ApplyLeaguePacket(board, copy, packet, last_move_time);
    }
  }
  return result;
}

// A packet its game refuses: logged first (a kill before the move leaves the packet, one after
// it leaves this line), then moved to bad/.
Handled Refuse(Toss& toss, const TakenPacket& taken, const ApplyResult& result,
               const std::string& game_name) {
  toss.Log(Named(taken) + " refused by the game" + game_name + ": " + PrintableText(result.reason) +
           ", moved to bad/");
  const Status moved = MovePacketToBad(toss.inbound, taken.name);
  if (!moved) {
    toss.Log(Named(taken) + " cannot be moved to bad/ " + ErrorText(moved.number()) +
             ", left in the inbound");
  }
  ++toss.refused;
  return moved ? Handled::Done() : Handled::Stuck("");
}

void Drop(Toss& toss, const TakenPacket& taken, const std::string& line) {
  toss.Log(line);
  toss.done.push_back(taken.name);
  ++toss.dropped;
}

// An applied (or held) result written: a new replica, or the game at hand saved.
Handled Write(Toss& toss, const TakenPacket& taken, const MaintenanceSettings& config,
              const GameAtHand& at_hand, const ApplyResult& result, const DateTime& now) {
  Handled handled =
      result.created ? CreateGame(toss, config, result)
                     : SaveGame(toss, at_hand.numbered->number, at_hand.copy->record, result, now);
  if (!handled.done()) return handled;
  const int number = toss.Find(taken.packet.game)->number;
  toss.Log(Named(taken) + " applied to " + GameFileName(number) + ": " +
           PrintableText(result.reason) +
           (result.verdict == ApplyVerdict::kHeld ? " (already saved)" : ""));
  toss.done.push_back(taken.name);
  ++toss.applied;
  toss.games_changed = true;
  return Handled::Done();
}

// The packet next from its origin for its game, applied.
Handled Apply(Toss& toss, const TakenPacket& taken) {
  const Packet& packet = taken.packet;
  const MaintenanceSettings* config = toss.Config();
  if (config == nullptr) return Handled::Waiting(std::string(kConfigFileName) + " cannot be read");
  GameAtHand at_hand;
  if (Handled found = FindGame(toss, packet, at_hand); !found.done()) return found;
  const DateTime now = toss.clock.Now();
  const LeagueBoard board{toss.self(), toss.league.league, PacketBoardText(toss, *config),
                          now.date};
  const ApplyResult result =
      Judge(toss, board, at_hand, packet, LastMoveText(now.date, FormatTime(now.time)));
  const std::string game_name =
      at_hand.numbered ? " (" + GameFileName(at_hand.numbered->number) + ")" : "";
  switch (result.verdict) {
    case ApplyVerdict::kRefused: return Refuse(toss, taken, result, game_name);
    case ApplyVerdict::kNotOurs:
      Drop(toss, taken,
           Named(taken) + " not applied: " + PrintableText(result.reason) + " - deleted");
      return Handled::Done();
    case ApplyVerdict::kApplied:
    case ApplyVerdict::kHeld: break;
  }
  return Write(toss, taken, *config, at_hand, result, now);
}

// A packet for another board, through this one (the hub): passed on, signed for the next link.
Handled PassOn(Toss& toss, const TakenPacket& taken) {
  const Packet& packet = taken.packet;
  Status sent = SendPacket(toss.league, packet, packet.from, toss.open_directory);
  if (!sent) {
    return Handled::Waiting("it cannot be passed on to " + FtnAddressText(*packet.dest) + " " +
                            ErrorText(sent.number()));
  }
  toss.Log(Named(taken) + " passed on to " + FtnAddressText(*packet.dest));
  toss.done.push_back(taken.name);
  ++toss.passed;
  return Handled::Done();
}

// Where each packet of the toss stands.
struct PacketState {
  bool settled = false;  // done with in this toss (or stuck): not tried again
  std::string reason;    // why it waits; empty: it may be next once the packets before it are
};

// A broadcast at a hub: passed on at once, and once (the other boards judge its seq themselves),
// then kept for this board's own games, unless this board has no door of its own. False when it
// needs nothing more here (settled, or waiting with its reason), or it is this board's to apply.
bool PassBroadcastOn(Toss& toss, const TakenPacket& taken, PacketState& state) {
  if (toss.logged_before.passed.count(taken.name) == 0) {
    Status sent = SendPacket(toss.league, taken.packet, taken.packet.from, toss.open_directory);
    if (!sent && sent.number() != kPathNotFound) {
      state.reason = "it cannot be passed on " + ErrorText(sent.number());
      return false;
    }
    toss.Log(Named(taken) + " passed on to every board");
    ++toss.passed;
  }
  // A hub without a door of its own keeps nothing but the league's results, which a board that
  // joins later asks it for.
  if (toss.Config() == nullptr && OpRuleOf(taken.packet.op).arrival != OpArrival::kForTheLeague) {
    toss.done.push_back(taken.name);
    state.settled = true;
    return false;
  }
  toss.passed_names.insert(taken.name);
  return true;
}

// Before any packet is applied: a member's ask for the results answered, broadcasts passed on,
// packets for other boards passed on, and those about every game (a leave) set aside for the end
// (a board's last moves count).
void Route(Toss& toss, const std::vector<TakenPacket>& packets, std::vector<PacketState>& states,
           std::vector<std::size_t>& leaves) {
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const Packet& packet = packets[i].packet;
    const bool for_another = packet.dest && *packet.dest != toss.self();
    const bool every_game = OpRuleOf(packet.op).arrival == OpArrival::kEveryGame;
    if (OpRuleOf(packet.op).arrival == OpArrival::kAsksForResults) {
      Handled handled = AnswerResultsWanted(toss, packets[i]);
      states[i].settled = handled.kind != HandledKind::kWaiting;
      states[i].reason = std::move(handled.reason);
      continue;
    }
    if (!for_another && !packet.dest && PassesOnBroadcasts(toss)) {
      if (!PassBroadcastOn(toss, packets[i], states[i])) continue;
      if (!every_game) continue;
    }
    if (every_game && !for_another) {
      leaves.push_back(i);
      states[i].settled = true;
      continue;
    }
    if (!for_another) continue;
    Handled handled = PassOn(toss, packets[i]);
    states[i].settled = handled.kind != HandledKind::kWaiting;
    states[i].reason = std::move(handled.reason);
  }
}

// What became of a packet, in its state: true when it is settled now.
bool Settle(Handled handled, PacketState& state) {
  state.settled = handled.done();
  state.reason = std::move(handled.reason);
  return state.settled;
}

// One packet not yet settled, tried: dropped when its game has ended here or its seq was applied
// before, applied when it is next. True when it is settled now.
bool TryPacket(Toss& toss, const TakenPacket& taken, PacketState& state) {
  const Packet& packet = taken.packet;
  const bool for_the_league = OpRuleOf(packet.op).arrival == OpArrival::kForTheLeague;
  const NumberedLeagueGame* numbered = toss.Find(packet.game);
  if (for_the_league && !ResultJudgedBySeq(numbered, packet)) {
    return Settle(KeepTossedResult(toss, taken), state);
  }
  if (numbered == nullptr &&
      std::find(toss.ended.begin(), toss.ended.end(), packet.game) != toss.ended.end()) {
    Drop(toss, taken,
         Named(taken) + " not applied: its game " + LeagueGameIdText(packet.game) +
             " has ended and gone from this board - deleted");
    state.settled = true;
    return true;
  }
  const std::uint32_t last = numbered ? numbered->game.LastApplied(packet.origin) : 0;
  switch (JudgeSequence(last, packet.seq)) {
    case SequenceVerdict::kAlreadyApplied:
      Drop(toss, taken, Named(taken) + " (" + SeqText(packet) + ") was applied before - deleted");
      state.settled = true;
      return true;
    case SequenceVerdict::kEarly: return false;
    case SequenceVerdict::kNext: break;
  }
  if (for_the_league) {
    return Settle(KeepTossedResult(toss, taken, toss.Find(packet.game)), state);
  }
  Handled handled = Apply(toss, taken);
  if (handled.done()) {
    state.settled = true;
    return true;
  }
  state.reason = std::move(handled.reason);
  if (handled.kind == HandledKind::kStuck) {
    toss.Log(Named(taken) + " left in the inbound: " + state.reason);
    state.settled = true;
  }
  return false;
}

// The leaves, once every packet before them is applied.
void ApplyLeaves(Toss& toss, const std::vector<TakenPacket>& packets,
                 const std::vector<std::size_t>& leaves, std::vector<PacketState>& states) {
  for (std::size_t i : leaves) {
    Handled handled = ApplyLeave(toss, packets[i].packet.origin);
    if (handled.done()) {
      toss.Log(Named(packets[i]) + ": " + FtnAddressText(packets[i].packet.origin) +
               " left the league");
      toss.done.push_back(packets[i].name);
      ++toss.applied;
    } else {
      states[i].settled = false;
      states[i].reason = std::move(handled.reason);
    }
  }
}

// Each packet that waits, named in the log with its reason, unless an earlier toss named it.
void LogWaiting(Toss& toss, const std::vector<TakenPacket>& packets,
                const std::vector<PacketState>& states) {
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (states[i].settled) continue;
    const TakenPacket& taken = packets[i];
    toss.waiting.insert(taken.name);
    if (toss.logged_before.waiting.count(taken.name) != 0) continue;
    if (!states[i].reason.empty()) {
      toss.Log(Named(taken) + " waits: " + states[i].reason);
      continue;
    }
    const Packet& packet = taken.packet;
    const NumberedLeagueGame* numbered = toss.Find(packet.game);
    const std::uint32_t last = numbered ? numbered->game.LastApplied(packet.origin) : 0;
    toss.Log(Named(taken) + " (" + SeqText(packet) + ") waits for seq " + std::to_string(last + 1) +
             " first");
  }
}

// Every packet taken, in the order of game, origin and seq, until none is next any more.
void ApplyAll(Toss& toss, std::vector<TakenPacket>& packets) {
  std::stable_sort(packets.begin(), packets.end(), [](const TakenPacket& a, const TakenPacket& b) {
    const Packet& p = a.packet;
    const Packet& q = b.packet;
    if (p.game != q.game) return p.game < q.game;
    if (p.origin != q.origin) return p.origin < q.origin;
    return p.seq < q.seq;
  });
  std::vector<PacketState> states(packets.size());
  std::vector<std::size_t> leaves;
  Route(toss, packets, states, leaves);
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t i = 0; i < packets.size(); ++i) {
      if (states[i].settled || !states[i].reason.empty()) continue;
      if (TryPacket(toss, packets[i], states[i])) progress = true;
    }
  }
  ApplyLeaves(toss, packets, leaves, states);
  LogWaiting(toss, packets, states);
}

// The names the waiting file is to hold after this toss.
WaitingNames WaitingNow(const Toss& toss) {
  WaitingNames now;
  now.waiting = toss.waiting;
  for (const std::string& name : toss.waiting) {
    if (toss.passed_names.count(name) != 0) now.passed.insert(name);
  }
  return now;
}

// League play off, or no inbound: nothing is written, so a board without league play never sees
// a file change. A section half set up is named on the console, where the sysop trying it looks.
void SayTossOff(const InterBbsSettings& league, std::ostream& out) {
  for (const std::string& line : InterBbsProblems(league)) out << line << "\n";
  out << "League play is off (MARVOLEN.INI has no [interbbs] league, address, link and "
         "inbound): nothing to toss.\n";
}

// A send of the door cut off by a kill is healed even when nothing came in, under the folder's
// lock, taken only then; a folder in use is left for the next toss.
void HealWhenNothingCame(FileSystem& game, const ExtensionSettings& extensions,
                         const OpenDirectory& open_directory, const LogLine& log) {
  const InterBbsSettings& league = extensions.interbbs;
  if (!SendsToHeal(game, league, open_directory)) return;
  Result<std::unique_ptr<FileLock>> lock = game.TryLock(0, kAllLockBytes, LockKind::kExclusive);
  if (lock) {
    HealFolderSends(game, league, open_directory, log, extensions.rules.EndingsMayTell());
  }
}

// The packets taken applied under the daily run's lock (no door plays, begins or joins a game
// meanwhile), then the waiting file, the bulletins, the packets done with removed and the kept
// copies of games gone pruned. kTossBusy when the folder is in use or its index cannot be read.
int ApplyInbound(Toss& toss, InboundCheck& check, const LogLine& log) {
  Result<std::unique_ptr<FileLock>> lock =
      toss.game.TryLock(0, kAllLockBytes, LockKind::kExclusive);
  if (!lock) {
    log("League packets wait: the game folder is in use " + ErrorText(lock.number()));
    return kTossBusy;
  }
  // Before any packet: a kept send is judged on the record as its save left it.
  HealFolderSends(toss.game, toss.league, toss.open_directory, log,
                  toss.extensions.rules.EndingsMayTell());
  std::vector<std::string> league_problems;
  toss.games = ReadLeagueGames(toss.game, league_problems);
  toss.ended = ReadEndedLeagueGames(toss.game);
  for (const std::string& line : league_problems) log(PrintableText(line));
  if (Result<IndexLoad> loaded = LoadGameIndex(toss.game, *toss.table); !loaded) {
    log("League packets wait: " + std::string(kIndexFileName) + " cannot be read " +
        ErrorText(loaded.number()));
    return kTossBusy;
  }
  HealIndex(toss);
  toss.logged_before = ReadWaitingFile(toss.game);
  ApplyAll(toss, check.packets);
  WriteWaitingFile(toss.game, toss.logged_before, WaitingNow(toss));
  if (toss.games_changed || toss.index_healed || toss.dropped > 0) RewriteBulletins(toss);
  for (const std::string& name : toss.done) (void)toss.inbound.Remove(name);
  PruneSentCopies(toss);
  return kTossDone;
}

// The toss's counts, in the log and on the console.
void Report(const Toss& toss, const InboundCheck& check, std::size_t waiting, const LogLine& log,
            std::ostream& out) {
  if (toss.applied + toss.dropped + toss.refused + toss.passed > 0) {
    const std::string line = "League packets: " + std::to_string(toss.applied) + " applied, " +
                             std::to_string(toss.passed) + " passed on, " +
                             std::to_string(toss.dropped) + " dropped, " +
                             std::to_string(toss.refused) + " refused by their game";
    log(line);
    out << line << "\n";
  }
  const std::string summary = "League inbound checked: " + std::to_string(waiting) +
                              " waiting to be applied, " + std::to_string(check.refused) +
                              " refused";
  log(summary);
  out << summary << "\n";
}

}  // namespace

int RunToss(FileSystem& game, const OpenDirectory& open_directory, Clock& clock,
            std::ostream& out) {
  std::vector<std::string> problems;
  const ExtensionSettings extensions = LoadExtensionSettings(game, problems);
  const InterBbsSettings& league = extensions.interbbs;
  // As the daily run: the sysop's links for the log and the scoreboard are theirs here too.
  if (extensions.files.links) game.AllowLinks({kLogFileName, kScoreboardFileName});
  const LogLine log = [&game](const std::string& line) {
    (void)game.Append(kLogFileName, line + "\r\n");
  };
  if (!league.LeaguePlayOn() || league.inbound.empty()) {
    SayTossOff(league, out);
    return kTossDone;
  }
  for (const std::string& line : problems) log(line);
  for (const std::string& line : InterBbsProblems(league)) log(line);
  std::unique_ptr<FileSystem> inbound = open_directory(league.inbound);
  std::string last_line;
  InboundCheck check = CheckInbound(*inbound, league, [&](const std::string& line) {
    log(line);
    last_line = line;
  });
  if (!check.listed) {
    out << last_line << "\n";
    return kTossNoInbound;
  }
  int status = kTossDone;
  std::size_t waiting = check.packets.size();
  Toss toss(game, *inbound, extensions, open_directory, clock);
  if (check.packets.empty()) {
    HealWhenNothingCame(game, extensions, open_directory, log);
  } else {
    status = ApplyInbound(toss, check, log);
    if (status == kTossDone) waiting = toss.waiting.size();
  }
  Report(toss, check, waiting, log, out);
  return status;
}

}  // namespace marvolen
