#include "interbbs/league_heal.h"

#include <algorithm>
#include <map>
#include <memory>

#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "game/index_entry.h"
#include "interbbs/league_names.h"
#include "interbbs/league_results.h"

namespace marvolen {
namespace {

std::string ErrorText(int number) { return "(error " + std::to_string(number) + ")"; }

// The packets of a make-a-move visit, kept before their save, healed together.
bool VisitOp(PacketOp op) { return OpRuleOf(op).heal == OpHeal::kWithItsVisit; }

// A packet kept before a save of its own, healed alone: B's offer, J's join, and the `joined` of
// a join made at this board's door (naming this board). A `joined` the toss answered a remote
// join with is made again by the toss itself, and left alone here.
bool KeptAlone(const Packet& packet, const FtnAddress& self) {
  switch (OpRuleOf(packet.op).heal) {
    case OpHeal::kAlone: return true;
    case OpHeal::kAloneFromTheDoor: return packet.address == self;
    case OpHeal::kNever:
    case OpHeal::kWithItsVisit: return false;
  }
  return false;
}

bool Healable(const Packet& packet, const FtnAddress& self) {
  return VisitOp(packet.op) || KeptAlone(packet, self);
}

// The league file's state once a healed send is recorded.
LeagueState StateAfter(const Packet& last, const GameRecord& record, LeagueState state) {
  switch (OpRuleOf(last.op).state_after) {
    case OpStateAfter::kJoinSent: return LeagueState::kJoinSent;
    case OpStateAfter::kPlaying: return LeagueState::kPlaying;
    case OpStateAfter::kByRecord: break;
  }
  return record.GameOver == 1 ? LeagueState::kEnded : state;
}

// A copy kept in the sent folder of a packet this board made (never a leave).
struct KeptPacket {
  std::string name;
  Packet packet;
};

// The sent folder read once: every kept copy of this board's own packets.
std::vector<KeptPacket> ReadKeptPackets(FileSystem& sent, const FtnAddress& self) {
  std::vector<KeptPacket> kept;
  Result<std::vector<std::string>> names = sent.ListNames();
  if (!names) return kept;
  for (const std::string& name : *names) {
    if (!IsPacketFileName(name)) continue;
    Result<std::string> bytes = sent.ReadFile(name);
    if (!bytes) continue;
    PacketReading reading = ParsePacket(*bytes);
    if (reading.refusal != PacketRefusal::kNone || !OpRuleOf(reading.packet.op).about_a_game ||
        reading.packet.origin != self) {
      continue;
    }
    kept.push_back({name, std::move(reading.packet)});
  }
  return kept;
}

// The kept copies of `league`'s game from its next seq on, each read by its own file name, up to
// the first seq with none: the door's visit of one game reads those files alone, never the whole
// folder of every game's copies.
std::vector<KeptPacket> ReadKeptFromNextSeq(FileSystem& sent, const FtnAddress& self,
                                            const LeagueGame& league) {
  std::vector<KeptPacket> kept;
  Packet wanted;
  wanted.op = PacketOp::kTurn;  // any op of a game: the name holds origin, game and seq alone
  wanted.origin = self;
  wanted.game = league.id;
  for (wanted.seq = league.next_seq; wanted.seq <= kMaxPacketSequence; ++wanted.seq) {
    const std::string name = PacketFileName(wanted);
    Result<std::string> bytes = sent.ReadFile(name);
    if (!bytes) break;
    PacketReading reading = ParsePacket(*bytes);
    const Packet& packet = reading.packet;
    if (reading.refusal != PacketRefusal::kNone || !OpRuleOf(packet.op).about_a_game ||
        packet.origin != self || packet.game != league.id || packet.seq != wanted.seq) {
      break;
    }
    kept.push_back({name, std::move(reading.packet)});
  }
  return kept;
}

// Whether a kept packet of `league`'s game to heal waits at its next seq.
bool WaitsAtNextSeq(const std::vector<KeptPacket>& kept, const LeagueGame& league,
                    const FtnAddress& self) {
  return std::any_of(kept.begin(), kept.end(), [&](const KeptPacket& each) {
    return Healable(each.packet, self) && each.packet.game == league.id &&
           each.packet.seq == league.next_seq;
  });
}

SendHeal HealKept(FileSystem& game_folder, FileSystem& sent, const InterBbsSettings& settings,
                  const OpenDirectory& open_directory, int number, const GameRecord& record,
                  LeagueGame& league, const std::vector<KeptPacket>& all_kept) {
  SendHeal heal;
  std::map<std::uint32_t, std::pair<std::string, Packet>> kept;
  for (const KeptPacket& each : all_kept) {
    if (each.packet.game != league.id || each.packet.seq < league.next_seq) continue;
    kept[each.packet.seq] = {each.name, each.packet};
  }
  std::vector<std::pair<std::string, Packet>> visit;
  // A visit's packets one after the other; an offer, a join or a door's joined alone.
  for (std::uint32_t seq = league.next_seq; kept.count(seq) != 0; ++seq) {
    const Packet& packet = kept[seq].second;
    if (VisitOp(packet.op)) {
      visit.push_back(kept[seq]);
      continue;
    }
    if (visit.empty() && KeptAlone(packet, *settings.address)) visit.push_back(kept[seq]);
    break;
  }
  if (visit.empty()) return heal;
  const std::string about =
      "League game " + LeagueGameIdText(league.id) + " (" + GameFileName(number) + "): ";
  const bool saved = std::any_of(visit.begin(), visit.end(), [&](const auto& each) {
    return RecordShowsSend(record, league, each.second);
  });
  if (!saved) {
    for (const auto& [name, packet] : visit) {
      if (sent.Remove(name)) ++heal.dropped;
      heal.log_lines.push_back(about + "seq " + std::to_string(packet.seq) +
                               " dropped: its save never happened");
    }
    (void)sent.SyncDirectory();
    return heal;
  }
  for (const auto& [name, packet] : visit) {
    // The league's result goes into this board's results file before it leaves, as at its send.
    if (OpRuleOf(packet.op).arrival == OpArrival::kForTheLeague) {
      if (Result<bool> added = KeepLeagueResult(game_folder, LeagueResultOf(packet)); !added) {
        heal.log_lines.push_back(about + std::string(kLeagueResultsFileName) +
                                 ": the result could not be added " + ErrorText(added.number()));
        return heal;  // the next heal tries again
      }
    }
    const Status written = SendPacket(settings, packet, std::nullopt, open_directory);
    if (!written) {
      heal.log_lines.push_back(about + "seq " + std::to_string(packet.seq) +
                               " could not be written again " + ErrorText(written.number()));
      return heal;  // the next heal tries again; the league file waits for it
    }
    ++heal.published;
    heal.log_lines.push_back(about + "seq " + std::to_string(packet.seq) +
                             " written again after a cut-off send");
  }
  LeagueGame advanced = league;
  advanced.next_seq = visit.back().second.seq + 1;
  advanced.state = StateAfter(visit.back().second, record, league.state);
  if (Status recorded = WriteLeagueGame(game_folder, number, advanced); !recorded) {
    heal.log_lines.push_back(about + LeagueFileName(number) + " could not be written " +
                             ErrorText(recorded.number()));
    return heal;
  }
  league = advanced;
  heal.league_written = true;
  return heal;
}

// `finished`, a record a cut-off result was finished with, with the slot of the side whose kept
// packet (the last of `kept` with a digest) decided it as that packet carries it, when the
// packet's digest is the record's with it: the save the visit meant, which the packet tells of.
void FitKeptSlot(const std::vector<KeptPacket>& kept, GameRecord& finished) {
  for (auto each = kept.rbegin(); each != kept.rend(); ++each) {
    const Packet& packet = each->packet;
    if (OpRuleOf(packet.op).shown_by != OpSaveShows::kDigest) continue;
    if (packet.side != 1 && packet.side != 2) return;
    GameRecord fitted = finished;
    (packet.side == 1 ? fitted.Player1Message : fitted.Player2Message) =
        packet.message && !packet.message->empty() ? *packet.message : std::string(kEmptyField);
    if (!DigestIsRecords(finished, packet.digest) && DigestIsRecords(fitted, packet.digest)) {
      finished = fitted;
    }
    return;
  }
}

// The index entry of game `number` finished by `finished`, as the toss writes a league game's.
void WriteFinishedEntry(FileSystem& game_folder, int number, const FinishedResult& finished,
                        const std::function<void(const std::string&)>& log) {
  auto table = std::make_unique<GameTable>();
  if (Result<IndexLoad> loaded = LoadGameIndex(game_folder, *table);
      !loaded || number > table->count) {
    return;  // a game the index does not list: the toss or the daily run lists it
  }
  EntryRules rules;
  rules.finished_code = FinishedCode(finished.line);
  rules.mark_empty_two = true;
  table->entry(number) = IndexEntryFromRecord(finished.record, table->entry(number), rules);
  if (Status written = WriteIndexEntry(game_folder, *table, number); !written) {
    log(std::string(kIndexFileName) + ": " + GameFileName(number) + " could not be written " +
        ErrorText(written.number()));
  }
}

}  // namespace

Result<std::optional<FinishedResult>> FinishLeagueResult(FileSystem& game_folder, FileSystem* sent,
                                                         const InterBbsSettings& settings,
                                                         GameFile& file, int number,
                                                         GameRecord& game, const LeagueGame& league,
                                                         bool keep_file, bool* unfit) {
  FinishOptions options;
  options.keep_file = keep_file || league.draw_offers || league.days_per_move > 0;
  options.names = LeagueResultNames(game, league);
  std::vector<KeptPacket> kept;
  if (sent != nullptr && settings.address) {
    kept = ReadKeptFromNextSeq(*sent, *settings.address, league);
  }
  options.fit = [&kept](GameRecord& finished) { FitKeptSlot(kept, finished); };
  return FinishUnsavedResult(game_folder, file, number, game, options, unfit);
}

bool FinishLeagueGame(FileSystem& game_folder, FileSystem* sent, const InterBbsSettings& settings,
                      int number, const LeagueGame& league, bool keep_endings, GameRecord& record,
                      const std::function<void(const std::string&)>& log) {
  Result<GameFile> file = OpenGameFile(game_folder, number, GamePurpose::kPlay);
  if (!file) return false;
  Result<GameRecord> loaded = LoadGameRecord(*file);
  if (!loaded) return false;
  record = std::move(loaded).value();
  bool unfit = false;
  Result<std::optional<FinishedResult>> finished = FinishLeagueResult(
      game_folder, sent, settings, *file, number, record, league, keep_endings, &unfit);
  file->Close();
  if (!finished) {
    log(GameFileName(number) + ": a result whose save was cut off could not be finished " +
        ErrorText(finished.number()));
    return false;
  }
  if (unfit) {
    log(GameSideFileName(number, kEndingSuffix) +
        ": its result does not fit the game - left alone");
  }
  if (*finished) {
    log(FinishedResultLog(number, **finished));
    WriteFinishedEntry(game_folder, number, **finished, log);
  }
  return true;
}

bool RecordShowsSend(const GameRecord& record, const LeagueGame& league, const Packet& packet) {
  const auto seat_is = [&packet](const std::string& name) {
    return packet.player == PacketText(name, kMaxPacketPlayerLength);
  };
  switch (OpRuleOf(packet.op).shown_by) {
    // The league file written with the offer's seq still next is the offer's save.
    case OpSaveShows::kOfferSaved: return league.state == LeagueState::kOffered;
    case OpSaveShows::kSeatStillFree:
      return league.state == LeagueState::kWaiting && record.Turn == kTurnWaiting &&
             seat_is(record.Player2Name);
    case OpSaveShows::kSeatTaken:
      return league.state == LeagueState::kOffered && record.Turn != kTurnWaiting &&
             seat_is(record.Player2Name);
    case OpSaveShows::kDigest: return DigestIsRecords(record, packet.digest);
    case OpSaveShows::kMessageSlot:
      if (!packet.message || (packet.side != 1 && packet.side != 2)) return false;
      return *packet.message ==
             LeagueSlotText(packet.side == 1 ? record.Player1Message : record.Player2Message);
    case OpSaveShows::kGameOver: return record.GameOver == 1;
    case OpSaveShows::kNothing: return false;
  }
  return false;
}

SendHeal HealLeagueSends(FileSystem& game_folder, FileSystem& sent,
                         const InterBbsSettings& settings, const OpenDirectory& open_directory,
                         int number, const GameRecord& record, LeagueGame& league) {
  if (!settings.address) return SendHeal{};
  return HealKept(game_folder, sent, settings, open_directory, number, record, league,
                  ReadKeptFromNextSeq(sent, *settings.address, league));
}

std::vector<std::string> SlotsSent(FileSystem& sent, const FtnAddress& self,
                                   const LeagueGame& league) {
  std::vector<std::string> slots{std::string(kEmptyField)};
  Packet wanted;
  wanted.op = PacketOp::kTurn;  // the name holds origin, game and seq alone
  wanted.origin = self;
  wanted.game = league.id;
  for (wanted.seq = 1; wanted.seq < league.next_seq; ++wanted.seq) {
    Result<std::string> bytes = sent.ReadFile(PacketFileName(wanted));
    if (!bytes) continue;
    const PacketReading reading = ParsePacket(*bytes);
    const Packet& packet = reading.packet;
    if (reading.refusal != PacketRefusal::kNone || packet.origin != self ||
        packet.game != league.id) {
      continue;
    }
    if (!OpRuleOf(packet.op).carries_slot) continue;
    const std::string slot =
        packet.message && !packet.message->empty() ? *packet.message : std::string(kEmptyField);
    if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
  }
  return slots;
}

bool SendsToHeal(FileSystem& game_folder, const InterBbsSettings& settings,
                 const OpenDirectory& open_directory) {
  if (!settings.LeaguePlayOn() || !open_directory || !settings.address) return false;
  const std::string path = game_folder.CanonicalPath(kSentFolder);
  if (path.empty()) return false;
  std::unique_ptr<FileSystem> sent = open_directory(path);
  const std::vector<KeptPacket> kept = ReadKeptPackets(*sent, *settings.address);
  if (kept.empty()) return false;
  std::vector<std::string> problems;
  const std::vector<NumberedLeagueGame> games = ReadLeagueGames(game_folder, problems);
  return std::any_of(games.begin(), games.end(), [&](const NumberedLeagueGame& numbered) {
    return WaitsAtNextSeq(kept, numbered.game, *settings.address);
  });
}

void HealFolderSends(FileSystem& game_folder, const InterBbsSettings& settings,
                     const OpenDirectory& open_directory,
                     const std::function<void(const std::string&)>& log, bool keep_endings) {
  if (!settings.LeaguePlayOn() || !open_directory || !settings.address) return;
  const std::string path = game_folder.CanonicalPath(kSentFolder);
  if (path.empty()) return;
  std::unique_ptr<FileSystem> sent = open_directory(path);
  // The sent folder is read once for every game, and a game is opened only when one of its kept
  // visit's packets waits at its next seq.
  const std::vector<KeptPacket> kept = ReadKeptPackets(*sent, *settings.address);
  if (kept.empty()) return;
  std::vector<std::string> problems;
  for (NumberedLeagueGame& numbered : ReadLeagueGames(game_folder, problems)) {
    if (!WaitsAtNextSeq(kept, numbered.game, *settings.address)) continue;
    // A result decided and cut off before its save is finished first: the kept packet is judged
    // on the record as the result leaves it.
    GameRecord record;
    if (!FinishLeagueGame(game_folder, sent.get(), settings, numbered.number, numbered.game,
                          keep_endings, record, log)) {
      continue;  // the next heal tries again: the kept packet waits
    }
    const SendHeal heal = HealKept(game_folder, *sent, settings, open_directory, numbered.number,
                                   record, numbered.game, kept);
    for (const std::string& line : heal.log_lines) log(line);
  }
}

}  // namespace marvolen
