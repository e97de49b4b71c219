#include "maint/toss.h"

#include <algorithm>
#include <set>
#include <vector>

#include "common/dates.h"
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/index_entry.h"
#include "interbbs/inbound.h"
#include "interbbs/league_file.h"
#include "interbbs/league_heal.h"
#include "interbbs/outbound.h"
#include "maint/league_apply.h"
#include "maint/maintenance_settings.h"
#include "platform/extensions_file.h"
#include "publish/all_bulletins.h"
#include "publish/bulletin.h"
#include "publish/bulletin_rows.h"
#include "publish/scoreboard.h"

namespace marvolen {
namespace {

// No dots; the scoreboard lines the writers left out are noted for the toss's log, once.
class NoDots final : public ProgressSink {
 public:
  void Dot() override {}
  void LeftOut(int64_t number, std::string_view line) override { left_out.Note(number, line); }
  LeftOutLines left_out;
};

std::string ErrorText(int number) { return "(error " + std::to_string(number) + ")"; }

bool HasControl(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
  });
}

// What happened to one packet in this toss.
enum class Handled {
  kDone,     // applied, dropped, refused or passed on: its file is gone (or in bad/)
  kWaiting,  // stays in the inbound for a later toss; `wait_reason` says why
  kStuck,    // stays, and is not tried again in this toss (a write failed half-way)
};

struct Toss {
  Toss(FileSystem& game_folder, FileSystem& inbound_folder, const ExtensionSettings& settings,
       const OpenDirectory& opener, Clock& time)
      : game(game_folder),
        inbound(inbound_folder),
        extensions(settings),
        league(settings.interbbs),
        open_directory(opener),
        clock(time) {}
  FileSystem& game;
  FileSystem& inbound;
  const ExtensionSettings& extensions;
  const InterBbsSettings& league;
  const OpenDirectory& open_directory;
  Clock& clock;

  std::optional<MaintenanceSettings> config;
  bool config_read = false;
  std::unique_ptr<GameTable> table = std::make_unique<GameTable>();
  std::vector<NumberedLeagueGame> games;
  std::vector<LeagueGameId> ended;       // deleted from this board (MARVOLEN.LGX)
  std::set<std::string> logged_waiting;  // named in the log as waiting by an earlier toss
  std::set<std::string> waiting;         // waiting after this toss
  std::set<std::string> passed_before;   // broadcasts passed on by an earlier toss, still here
  std::set<std::string> passed_names;    // broadcasts passed on, kept for this board's games
  std::string wait_reason;
  // The packets done with, deleted last: after the bulletins, so that a toss killed before them
  // leaves a packet whose second coming (a duplicate now) makes the next toss write them.
  std::vector<std::string> done;
  std::unique_ptr<FileSystem> sent;  // the sent folder, opened when a reply is first kept
  bool sent_tried = false;
  bool index_healed = false;
  int applied = 0;
  int dropped = 0;
  int refused = 0;
  int passed = 0;
  bool games_changed = false;

  const FtnAddress& self() const { return *league.address; }

  void Log(const std::string& line) { (void)game.Append(kLogFileName, line + "\r\n"); }

  // The configuration, read when a packet first needs it (the board's name, MaxGames, the
  // bulletins); nullptr when it cannot be read, said once in the log.
  const MaintenanceSettings* Config() {
    if (!config_read) {
      config_read = true;
      Result<std::string> text = game.ReadPlacedFile(kConfigFileName);
      Result<MaintenanceSettings> settings = text ? ReadMaintenanceSettings(*text, kConfigFileName)
                                                  : Result<MaintenanceSettings>(text.error());
      if (settings) {
        config = *settings;
      } else {
        Log(std::string("League packets wait: ") + kConfigFileName + " cannot be read " +
            ErrorText(settings.number()));
      }
    }
    return config ? &*config : nullptr;
  }

  // A copy of every packet this board sends, for mvkill --resend; a copy that cannot be kept is
  // logged, and the packet goes all the same.
  void KeepCopy(const Packet& packet) {
    OpenSent();
    if (sent) (void)KeepSentCopy(*sent, league, packet);
  }
  void OpenSent() {
    if (sent_tried) return;
    sent_tried = true;
    sent = OpenSentFolder(game, open_directory);
    if (!sent)
      Log(std::string("League packets sent are not kept: ") + kSentFolder + " cannot be made");
  }

  NumberedLeagueGame* Find(const LeagueGameId& id) {
    for (NumberedLeagueGame& numbered : games) {
      if (numbered.game.id == id) return &numbered;
    }
    return nullptr;
  }
};

// This board's name as its door puts it in a packet (the address when the name has nothing
// printable), so a `joined` for this board's own caller is known for one.
std::string PacketBoardText(const Toss& toss, const MaintenanceSettings& config) {
  const std::string name = PacketText(config.BbsName, kMaxPacketBoardLength);
  return name.empty() ? FtnAddressText(toss.self()) : name;
}

std::string Named(const TakenPacket& taken) {
  return "League packet " + ShownPacketName(taken.name);
}

std::string SeqText(const Packet& packet) {
  return "seq " + std::to_string(packet.seq) + " from " + FtnAddressText(packet.origin);
}

// The index entry of league game `number` as its record now stands.
void UpdateEntry(IndexEntry& entry, const GameRecord& record, int winner_side, bool drawn) {
  EntryRules rules;
  if (drawn) {
    rules.finished_code = kDrawnCode;
  } else if (winner_side != 0) {
    rules.finished_code = WonCode(winner_side);
  }
  rules.mark_empty_two = true;
  entry = IndexEntryFromRecord(record, entry, rules);
}

Status WriteEntry(Toss& toss, int number, const GameRecord& record, int winner_side,
                  bool drawn = false) {
  GameTable& table = *toss.table;
  if (number > table.count + 1) return Error{kBadRecordNumber, GameFileName(number)};
  if (number == table.count + 1) {
    // A new entry's drawn side, as a begin gives game 1 (the door draws it for later games; a
    // replica takes the first of the two).
    table.entry(number) = IndexEntry{};
    table.entry(number).DrawnSide = static_cast<int16_t>(number == 1 ? 2 : 1);
    table.count = number;
  }
  UpdateEntry(table.entry(number), record, winner_side, drawn);
  return WriteIndexEntry(toss.game, table, number);
}

// Game `number`'s record, read under a viewer's lock that is let go at once.
Result<GameRecord> ReadRecord(Toss& toss, int number) {
  Result<GameFile> file = OpenGameFile(toss.game, number, GamePurpose::kView);
  if (!file) return file.error();
  Result<GameRecord> record = LoadGameRecord(*file);
  file->Close();
  return record;
}

// A league game the index does not list yet (a toss killed between the game and its entry):
// listed now, in number order.
void HealIndex(Toss& toss) {
  std::vector<NumberedLeagueGame*> unlisted;
  for (NumberedLeagueGame& numbered : toss.games) {
    if (numbered.number > toss.table->count) unlisted.push_back(&numbered);
  }
  std::sort(unlisted.begin(), unlisted.end(),
            [](auto* a, auto* b) { return a->number < b->number; });
  for (NumberedLeagueGame* numbered : unlisted) {
    if (numbered->number != toss.table->count + 1) break;
    Result<std::string> bytes = toss.game.ReadFile(GameFileName(numbered->number));
    if (!bytes) break;
    Result<GameRecord> record = UnpackRecordFields(*bytes);
    if (!record) break;
    if (WriteEntry(toss, numbered->number, *record, 0)) {
      toss.index_healed = true;
      toss.Log("Game index: league game " + GameFileName(numbered->number) + " listed again");
    }
  }
}

// The files of a game that went, left at the number a new replica takes: set aside, as a begin
// does, so that they never stand beside the new game.
void SetAsideLeftSideFiles(Toss& toss, int number) {
  for (const char* suffix : kGameSideFileSuffixes) {
    if (std::string_view(suffix) == kLeagueSuffix) continue;
    const std::string name = GameSideFileName(number, suffix);
    if (!toss.game.Exists(name)) continue;
    const std::string lost = FreeLostName(toss.game, name);
    if (!lost.empty() && toss.game.RenameNoReplace(name, lost)) {
      toss.Log(name + " had no game file - kept as " + lost);
    }
  }
}

// A player as the scoreboard names him: a caller of another board with his board
// ("ALICE@Near BBS"), as the door names him in its own lines and in L.
std::string ScoreName(const ApplyResult& result, int side, const std::string& seat) {
  const LeagueGame& league = result.game.league;
  if (side == 0 || side != league.remote_side || league.remote_player.empty()) return seat;
  return RemoteName(league.remote_player, league.remote_board);
}

// The scoreboard line of a finished game, unless a toss killed after writing it left it there
// already (a packet the record held).
Status WriteScore(Toss& toss, const ApplyResult& result, const Date& today) {
  if (result.score == ScoreLine::kNone) return Status::Ok();
  const int loser_side = result.winner_side == kPlayer1Side   ? kPlayer2Side
                         : result.winner_side == kPlayer2Side ? kPlayer1Side
                                                              : 0;
  const std::string winner = ScoreName(result, result.winner_side, result.winner);
  const std::string loser = ScoreName(result, loser_side, result.loser);
  if (result.score == ScoreLine::kDraw) {
    const std::string player1 = ScoreName(result, kPlayer1Side, result.winner);
    const std::string player2 = ScoreName(result, kPlayer2Side, result.loser);
    if (result.verdict == ApplyVerdict::kHeld) {
      // A draw's line names both players in seat order, as every draw line.
      Result<std::string> board = toss.game.ReadFile(kScoreboardFileName);
      const std::string start =
          ResultLineStart(ScoreboardResult{ResultKind::kDraw, player1, player2, "", 0});
      if (board && (board->starts_with(start) || board->find("\n" + start) != std::string::npos)) {
        return Status::Ok();
      }
    }
    return AppendDrawLine(toss.game, player1, player2, result.moves, today);
  }
  const ResultKind kind = result.score == ScoreLine::kWin    ? ResultKind::kWin
                          : result.score == ScoreLine::kTime ? ResultKind::kTime
                                                             : ResultKind::kDefault;
  if (result.verdict == ApplyVerdict::kHeld) {
    const std::string start = ResultLineStart(ScoreboardResult{kind, winner, loser, "", 0});
    Result<std::string> board = toss.game.ReadFile(kScoreboardFileName);
    if (board && (board->starts_with(start) || board->find("\n" + start) != std::string::npos)) {
      return Status::Ok();
    }
  }
  if (result.score == ScoreLine::kWin) {
    return AppendWinLine(toss.game, winner, loser, result.moves, today);
  }
  if (result.score == ScoreLine::kTime) {
    return AppendTimeLine(toss.game, winner, loser, result.moves, today);
  }
  return AppendDefaultLine(toss.game, winner, loser, today);
}

// The turn added to the history ([history] keep), unless it is there already.
void WriteHistory(Toss& toss, int number, const ApplyResult& result, const DateTime& now) {
  if (!toss.extensions.history.keep || !result.turn) return;
  const GameRecord& record = result.game.record;
  if (result.verdict == ApplyVerdict::kHeld) {
    Result<GameHistory> history = LoadHistory(toss.game, number, record);
    if (history && !history->turns.empty()) {
      const HistoryTurn& last = history->turns.back();
      if (last.Number == result.turn->Number && last.Side == result.turn->Side &&
          last.Kind == result.turn->Kind) {
        return;
      }
    }
  }
  HistoryTurn turn = *result.turn;
  turn.Date = FormatDate4(now.date);
  turn.Time = FormatTime(now.time);
  Result<HistoryAppend> appended = AppendHistory(toss.game, number, record, {turn});
  const std::string name = GameSideFileName(number, kHistorySuffix);
  if (!appended) {
    toss.Log(name + ": the turn could not be added " + ErrorText(appended.number()));
  } else if (*appended == HistoryAppend::kForeign) {
    toss.Log(name + " belongs to another game - the turn was not added");
  }
}

// A new replica: its league file first (a kill before its game leaves a league file without a
// game, which no caller ever sees and the next toss writes over), then the game, then the entry.
Handled CreateGame(Toss& toss, const MaintenanceSettings& config, const ApplyResult& result) {
  const int limit = std::min(config.MaxGames, kMaxGameNumber);
  const int number = toss.table->count + 1;
  if (number > limit) {
    toss.wait_reason = "no game number is free (" + std::to_string(limit) + " games)";
    return Handled::kWaiting;
  }
  const std::string name = GameFileName(number);
  if (Result<std::string> there = toss.game.ReadFile(name); there && !there->empty()) {
    toss.wait_reason = name + " is in the way (a game the index does not list) - Run MVKILL!";
    return Handled::kWaiting;
  }
  SetAsideLeftSideFiles(toss, number);
  Status written = WriteLeagueGame(toss.game, number, result.game.league);
  Result<GameFile> file = written ? OpenGameFile(toss.game, number, GamePurpose::kCreate)
                                  : Result<GameFile>(written.error());
  if (file) written = SaveGameRecord(*file, result.game.record);
  if (file && written) written = toss.game.SyncDirectory();
  if (file) file->Close();
  if (!file) written = file.status();
  if (written) written = WriteEntry(toss, number, result.game.record, 0);
  if (!written) {
    toss.wait_reason = name + " could not be written " + ErrorText(written.number());
    return Handled::kStuck;
  }
  toss.games.push_back(NumberedLeagueGame{number, result.game.league});
  return Handled::kDone;
}

// A draw offer's or answer's line in game `number`'s ending file (game/game_ending.h), at the
// toss's time; one that cannot be written is logged (the record stays the truth).
void WriteEnding(Toss& toss, int number, const ApplyResult& result,
                 const std::optional<EndingLine>& line, const DateTime& now) {
  if (!line || result.verdict != ApplyVerdict::kApplied) return;
  EndingLine dated = *line;
  dated.Date = FormatDate4(now.date);
  dated.Time = FormatTime(now.time);
  if (Status written = AppendEnding(toss.game, number, result.game.record, dated); !written) {
    toss.Log(GameSideFileName(number, kEndingSuffix) + ": the draw could not be written " +
             ErrorText(written.number()));
  }
}

// The packet's effect on game `number`, in the order a kill at any moment heals: the record,
// its history and score, the replies, the index entry, then the league file with the seq.
Handled SaveGame(Toss& toss, int number, const ApplyResult& result, const DateTime& now) {
  const std::string name = GameFileName(number);
  WriteEnding(toss, number, result, result.ending_before, now);
  if (result.record_changed) {
    Result<GameFile> file = OpenGameFile(toss.game, number, GamePurpose::kPlay);
    Status saved = file ? SaveGameRecord(*file, result.game.record) : file.status();
    if (!saved) {
      toss.wait_reason = name + " could not be saved " + ErrorText(saved.number());
      return Handled::kStuck;
    }
  }
  WriteHistory(toss, number, result, now);
  WriteEnding(toss, number, result, result.ending_after, now);
  if (Status scored = WriteScore(toss, result, now.date); !scored) {
    toss.Log(std::string(kScoreboardFileName) + ": the result could not be added " +
             ErrorText(scored.number()));
  }
  for (const Packet& reply : result.replies) {
    // Kept first: a `joined` that may have left tells the next toss whose the seat is.
    toss.KeepCopy(reply);
    if (Status sent = SendPacket(toss.league, reply, std::nullopt, toss.open_directory); !sent) {
      toss.wait_reason = "its reply could not be written " + ErrorText(sent.number());
      return Handled::kStuck;
    }
  }
  // The index entry before the league file: once the seq is recorded, nothing is done again.
  Status written = WriteEntry(toss, number, result.game.record, result.winner_side, result.drawn);
  if (written) written = WriteLeagueGame(toss.game, number, result.game.league);
  if (!written) {
    toss.wait_reason =
        LeagueFileName(number) + " could not be written " + ErrorText(written.number());
    return Handled::kStuck;
  }
  if (NumberedLeagueGame* numbered = toss.Find(result.game.league.id)) {
    numbered->game = result.game.league;
  }
  return Handled::kDone;
}

// A broadcast goes on from a board that is the hub of others: one without a hub of its own and
// with more than one link.
bool PassesOnBroadcasts(const Toss& toss) { return toss.league.PassesPacketsOn(); }

Handled Apply(Toss& toss, const TakenPacket& taken) {
  const Packet& packet = taken.packet;
  const MaintenanceSettings* config = toss.Config();
  if (config == nullptr) {
    toss.wait_reason = std::string(kConfigFileName) + " cannot be read";
    return Handled::kWaiting;
  }
  NumberedLeagueGame* numbered = toss.Find(packet.game);
  if (numbered == nullptr && packet.op != PacketOp::kOffer) {
    // Its offer may still be on its way (or the game went from here): kept, nothing is lost.
    toss.wait_reason = "this board has no game " + LeagueGameIdText(packet.game);
    return Handled::kWaiting;
  }
  std::optional<LeagueCopy> copy;
  if (numbered != nullptr) {
    Result<GameRecord> record = ReadRecord(toss, numbered->number);
    if (!record) {
      toss.wait_reason =
          GameFileName(numbered->number) + " cannot be read " + ErrorText(record.number());
      return Handled::kWaiting;
    }
    copy = LeagueCopy{*record, numbered->game, {}, 0, std::nullopt};
  }
  const DateTime now = toss.clock.Now();
  const LeagueBoard board{toss.self(), toss.league.league, PacketBoardText(toss, *config)};
  const std::string last_move_time = LastMoveText(now.date, FormatTime(now.time));
  if (copy && packet.op == PacketOp::kJoin) {
    // A `joined` this board kept at the game's next seq (a toss cut off after it, before its
    // league file): the seat went to the board it names, whatever the names say.
    toss.OpenSent();
    Packet kept;
    kept.op = PacketOp::kJoined;
    kept.origin = toss.self();
    kept.game = copy->league.id;
    kept.seq = copy->league.next_seq;
    Result<std::string> bytes = Error{kPathNotFound, kSentFolder};
    if (toss.sent) bytes = toss.sent->ReadFile(PacketFileName(kept));
    const PacketReading reading = bytes ? ParsePacket(*bytes) : PacketReading{};
    if (bytes && reading.refusal == PacketRefusal::kNone &&
        reading.packet.op == PacketOp::kJoined) {
      copy->joined_sent = reading.packet.address;
    }
  }
  if (copy && packet.op == PacketOp::kDrawAnswer) {
    // The offer the answer is for, as this board's ending file holds it.
    Result<GameEnding> ending = LoadEnding(toss.game, numbered->number, copy->record);
    copy->draw_offer_by = ending ? ending->OfferBy : 0;
  }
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
  const std::string game_name = numbered ? " (" + GameFileName(numbered->number) + ")" : "";
  switch (result.verdict) {
    case ApplyVerdict::kRefused: {
      // Logged first: a kill before the move leaves the packet, one after it leaves this line.
      toss.Log(Named(taken) + " refused by the game" + game_name + ": " +
               PrintableText(result.reason) + ", moved to bad/");
      const Status moved = MovePacketToBad(toss.inbound, taken.name);
      if (!moved) {
        toss.Log(Named(taken) + " cannot be moved to bad/ " + ErrorText(moved.number()) +
                 ", left in the inbound");
      }
      ++toss.refused;
      return moved ? Handled::kDone : Handled::kStuck;
    }
    case ApplyVerdict::kNotOurs:
      toss.Log(Named(taken) + " not applied: " + PrintableText(result.reason) + " - deleted");
      toss.done.push_back(taken.name);
      ++toss.dropped;
      return Handled::kDone;
    case ApplyVerdict::kApplied:
    case ApplyVerdict::kHeld: break;
  }
  Handled handled = Handled::kDone;
  if (result.created) {
    handled = CreateGame(toss, *config, result);
  } else {
    handled = SaveGame(toss, numbered->number, result, now);
  }
  if (handled != Handled::kDone) return handled;
  const int number = toss.Find(packet.game)->number;
  toss.Log(Named(taken) + " applied to " + GameFileName(number) + ": " +
           PrintableText(result.reason) +
           (result.verdict == ApplyVerdict::kHeld ? " (already saved)" : ""));
  toss.done.push_back(taken.name);
  ++toss.applied;
  toss.games_changed = true;
  return Handled::kDone;
}

// A packet for another board, through this one (the hub): passed on, signed for the next link.
Handled PassOn(Toss& toss, const TakenPacket& taken) {
  const Packet& packet = taken.packet;
  Status sent = SendPacket(toss.league, packet, packet.from, toss.open_directory);
  if (!sent) {
    toss.wait_reason = "it cannot be passed on to " + FtnAddressText(*packet.dest) + " " +
                       ErrorText(sent.number());
    return Handled::kWaiting;
  }
  toss.Log(Named(taken) + " passed on to " + FtnAddressText(*packet.dest));
  toss.done.push_back(taken.name);
  ++toss.passed;
  return Handled::kDone;
}

void ReadLoggedWaiting(Toss& toss) {
  Result<std::string> text = toss.game.ReadFile(kLeagueWaitingFileName);
  if (!text) return;
  std::size_t pos = 0;
  while (pos < text->size()) {
    std::size_t end = text->find("\r\n", pos);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(pos, end - pos);
    if (line.starts_with("waiting ")) toss.logged_waiting.insert(line.substr(8));
    if (line.starts_with("passed ")) toss.passed_before.insert(line.substr(7));
    pos = end + 2;
  }
}

void WriteLoggedWaiting(Toss& toss, const std::vector<TakenPacket>& left) {
  std::set<std::string> waiting;
  std::set<std::string> passed;
  for (const TakenPacket& taken : left) {
    if (HasControl(taken.name)) continue;
    if (toss.waiting.count(taken.name) == 0) continue;  // gone from the inbound
    waiting.insert(taken.name);
    if (toss.passed_names.count(taken.name) != 0) passed.insert(taken.name);
  }
  if (waiting == toss.logged_waiting && passed == toss.passed_before) return;
  if (waiting.empty() && passed.empty()) {
    (void)toss.game.Remove(kLeagueWaitingFileName);
    return;
  }
  std::string text;
  for (const std::string& name : waiting) text += "waiting " + name + "\r\n";
  for (const std::string& name : passed) text += "passed " + name + "\r\n";
  (void)toss.game.ReplaceFile(kLeagueWaitingFileName, text);
}

// The copies of packets whose game is no more on this board go.
void PruneSentCopies(Toss& toss) {
  const std::string path = toss.game.CanonicalPath(kSentFolder);
  if (path.empty()) return;
  std::unique_ptr<FileSystem> sent = toss.open_directory(path);
  Result<std::vector<std::string>> names = sent->ListNames();
  if (!names) return;
  for (const std::string& name : *names) {
    if (!name.ends_with(".mvp") || name[0] == '.') continue;
    Result<std::string> bytes = sent->ReadFile(name);
    if (!bytes) continue;
    const PacketReading reading = ParsePacket(*bytes);
    if (reading.refusal != PacketRefusal::kNone || reading.packet.op == PacketOp::kLeave) continue;
    if (toss.Find(reading.packet.game) == nullptr) (void)sent->Remove(name);
  }
}

// No dots, and a file that cannot be written is logged and left: the packets are done with.
class TossBulletins final : public BulletinWriter {
 public:
  TossBulletins(Toss& toss, const MaintenanceSettings& config) : toss_(toss) {
    const DateTime now = toss.clock.Now();
    heading_ = BulletinHeading{config.BbsName, now.date, FormatTime(now.time), false};
  }
  BulletinHeading Heading() override { return heading_; }
  ProgressSink& Dots() override { return dots_; }
  Status Write(BulletinFile /*file*/, const std::string& path,
               const std::function<Status()>& write) override {
    if (Status written = write(); !written) {
      toss_.Log(PrintableText(path) + " could not be written " + ErrorText(written.number()));
    }
    for (const std::string& text : dots_.left_out.Take()) toss_.Log(text);
    return Status::Ok();
  }
  void PageSkipped(const std::string& line) override { toss_.Log(line); }

 private:
  Toss& toss_;
  NoDots dots_;
  BulletinHeading heading_;
};

void RewriteBulletins(Toss& toss) {
  const MaintenanceSettings* config = toss.Config();
  if (config == nullptr) return;
  // Named as the door's quit and the daily run name them; a replica that is not this board's any
  // more is shown to nobody.
  const ShownRows shown =
      ShownBulletinRows(toss.game, BulletinRowsFromTable(*toss.table), /*league_play=*/true);
  TossBulletins writer(toss, *config);
  const WebSettings& web = toss.extensions.web;
  const BulletinTargets targets{
      config->AsciiBulletin, config->AnsiBulletin,         web.html_bulletin,
      web.refresh,           toss.extensions.history.keep, PageReadFailure::kSkip};
  (void)WriteAllBulletins(toss.game, shown, targets, writer);
}

// Every league game of this board with board `left`, as that board's leaving ends it.
Handled ApplyLeave(Toss& toss, const FtnAddress& left) {
  const MaintenanceSettings* config = toss.Config();
  if (config == nullptr) {
    toss.wait_reason = std::string(kConfigFileName) + " cannot be read";
    return Handled::kWaiting;
  }
  const DateTime now = toss.clock.Now();
  const LeagueBoard board{toss.self(), toss.league.league, PacketBoardText(toss, *config)};
  const std::vector<NumberedLeagueGame> games = toss.games;
  for (const NumberedLeagueGame& numbered : games) {
    Result<GameRecord> record = ReadRecord(toss, numbered.number);
    if (!record) {
      toss.Log(GameFileName(numbered.number) + " cannot be read " + ErrorText(record.number()) +
               " - left as it is");
      continue;
    }
    const ApplyResult result =
        ApplyBoardLeft(board, LeagueCopy{*record, numbered.game, {}, 0, std::nullopt}, left,
                       LastMoveText(now.date, FormatTime(now.time)));
    if (result.verdict != ApplyVerdict::kApplied) continue;
    if (SaveGame(toss, numbered.number, result, now) != Handled::kDone) {
      toss.Log(GameFileName(numbered.number) + ": " + toss.wait_reason);
      return Handled::kStuck;
    }
    toss.Log(GameFileName(numbered.number) + " " + PrintableText(result.reason));
    toss.games_changed = true;
  }
  return Handled::kDone;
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
  std::vector<bool> settled(packets.size(), false);
  std::vector<std::string> reasons(packets.size());
  std::vector<std::size_t> leaves;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    const Packet& packet = packets[i].packet;
    const bool for_another = packet.dest && *packet.dest != toss.self();
    toss.wait_reason.clear();
    if (!for_another && !packet.dest && PassesOnBroadcasts(toss)) {
      // Passed on at once, and once: the other boards judge its seq themselves.
      if (toss.passed_before.count(packets[i].name) == 0) {
        Status sent = SendPacket(toss.league, packet, packet.from, toss.open_directory);
        if (!sent && sent.number() != kPathNotFound) {
          reasons[i] = "it cannot be passed on " + ErrorText(sent.number());
          continue;
        }
        toss.Log(Named(packets[i]) + " passed on to every board");
        ++toss.passed;
      }
      // A hub without a door of its own keeps nothing.
      if (toss.Config() == nullptr) {
        toss.done.push_back(packets[i].name);
        settled[i] = true;
        continue;
      }
      toss.passed_names.insert(packets[i].name);
      if (packet.op != PacketOp::kLeave) continue;
    }
    if (packet.op == PacketOp::kLeave && !for_another) {
      // Applied once the packets before it are: a board's last moves count.
      leaves.push_back(i);
      settled[i] = true;
      continue;
    }
    if (!for_another) continue;
    const Handled handled = PassOn(toss, packets[i]);
    settled[i] = handled != Handled::kWaiting;
    reasons[i] = toss.wait_reason;
  }
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t i = 0; i < packets.size(); ++i) {
      if (settled[i] || !reasons[i].empty()) continue;
      const TakenPacket& taken = packets[i];
      const Packet& packet = taken.packet;
      const NumberedLeagueGame* numbered = toss.Find(packet.game);
      if (numbered == nullptr &&
          std::find(toss.ended.begin(), toss.ended.end(), packet.game) != toss.ended.end()) {
        toss.Log(Named(taken) + " not applied: its game " + LeagueGameIdText(packet.game) +
                 " has ended and gone from this board - deleted");
        toss.done.push_back(taken.name);
        ++toss.dropped;
        settled[i] = true;
        progress = true;
        continue;
      }
      const std::uint32_t last = numbered ? numbered->game.LastApplied(packet.origin) : 0;
      switch (JudgeSequence(last, packet.seq)) {
        case SequenceVerdict::kAlreadyApplied:
          toss.Log(Named(taken) + " (" + SeqText(packet) + ") was applied before - deleted");
          toss.done.push_back(taken.name);
          ++toss.dropped;
          settled[i] = true;
          progress = true;
          break;
        case SequenceVerdict::kEarly: break;
        case SequenceVerdict::kNext: {
          toss.wait_reason.clear();
          const Handled handled = Apply(toss, taken);
          if (handled == Handled::kDone) {
            settled[i] = true;
            progress = true;
          } else {
            reasons[i] = toss.wait_reason;
            if (handled == Handled::kStuck) {
              toss.Log(Named(taken) + " left in the inbound: " + toss.wait_reason);
              settled[i] = true;
            }
          }
          break;
        }
      }
    }
  }
  for (std::size_t i : leaves) {
    toss.wait_reason.clear();
    if (ApplyLeave(toss, packets[i].packet.origin) == Handled::kDone) {
      toss.Log(Named(packets[i]) + ": " + FtnAddressText(packets[i].packet.origin) +
               " left the league");
      toss.done.push_back(packets[i].name);
      ++toss.applied;
    } else {
      settled[i] = false;
      reasons[i] = toss.wait_reason;
    }
  }
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (settled[i]) continue;
    const TakenPacket& taken = packets[i];
    toss.waiting.insert(taken.name);
    if (toss.logged_waiting.count(taken.name) != 0) continue;
    const Packet& packet = taken.packet;
    if (!reasons[i].empty()) {
      toss.Log(Named(taken) + " waits: " + reasons[i]);
    } else {
      const NumberedLeagueGame* numbered = toss.Find(packet.game);
      const std::uint32_t last = numbered ? numbered->game.LastApplied(packet.origin) : 0;
      toss.Log(Named(taken) + " (" + SeqText(packet) + ") waits for seq " +
               std::to_string(last + 1) + " first");
    }
  }
}

// League play off for mvkill --leave or --resend: said on the console with what is not done.
bool LeaguePlayOff(const InterBbsSettings& league, const char* nothing, std::ostream& out) {
  if (league.LeaguePlayOn()) return false;
  out << "League play is off (MARVOLEN.INI has no [interbbs] league, address and link): " << nothing
      << ".\n";
  return true;
}

}  // namespace

int RunLeave(FileSystem& game, const OpenDirectory& open_directory, Clock& clock,
             const std::string& address_text, std::ostream& out) {
  std::vector<std::string> problems;
  const ExtensionSettings extensions = LoadExtensionSettings(game, problems);
  const InterBbsSettings& league = extensions.interbbs;
  if (LeaguePlayOff(league, "no league to leave", out)) return kTossDone;
  std::optional<FtnAddress> left = league.address;
  if (!address_text.empty()) left = ParseFtnAddress(address_text);
  if (!left) {
    out << "mvkill --leave: " << PrintableText(address_text.substr(0, 40))
        << " is not an address (zone:net/node)\n";
    return kTossNoLink;
  }
  const bool self = *left == *league.address;
  Result<std::unique_ptr<FileLock>> lock = game.TryLock(0, kAllLockBytes, LockKind::kExclusive);
  if (!lock) {
    out << "The game folder is in use " << ErrorText(lock.number()) << ": try again later.\n";
    return kTossBusy;
  }
  Toss toss(game, game, extensions, open_directory, clock);  // no packet of the inbound is read
  std::vector<std::string> league_problems;
  toss.games = ReadLeagueGames(game, league_problems);
  for (const std::string& line : league_problems) toss.Log(PrintableText(line));
  if (Result<IndexLoad> loaded = LoadGameIndex(game, *toss.table); !loaded) {
    out << kIndexFileName << " cannot be read " << ErrorText(loaded.number()) << "\n";
    return kTossNoInbound;
  }
  const Handled handled = ApplyLeave(toss, *left);
  std::string line = FtnAddressText(*left) + (self ? " (this board)" : "") +
                     " leaves the league: its games here are ended";
  if (handled != Handled::kDone) line += " but for one that could not be saved (see the log)";
  if (self) {
    Packet leave;
    leave.league = league.league;
    leave.origin = *league.address;
    leave.op = PacketOp::kLeave;
    const Status sent = SendPacket(league, leave, std::nullopt, open_directory);
    if (sent) toss.KeepCopy(leave);
    line += sent ? "; leave sent to every link" : "; leave NOT sent " + ErrorText(sent.number());
  }
  toss.Log(line);
  out << line << "\n";
  if (toss.games_changed) RewriteBulletins(toss);
  return handled == Handled::kDone ? kTossDone : kTossNoInbound;
}

int RunResend(FileSystem& game, const OpenDirectory& open_directory, const std::string& link_text,
              std::ostream& out) {
  std::vector<std::string> problems;
  const ExtensionSettings extensions = LoadExtensionSettings(game, problems);
  const InterBbsSettings& league = extensions.interbbs;
  if (LeaguePlayOff(league, "nothing to resend", out)) return kTossDone;
  const std::optional<FtnAddress> link = ParseFtnAddress(link_text);
  if (!link || league.FindLink(*link) == nullptr) {
    out << "mvkill --resend: " << PrintableText(link_text.substr(0, 40))
        << " is not one of this board's links\n";
    return kTossNoLink;
  }
  const std::string path = game.CanonicalPath(kSentFolder);
  Result<int> written = Error{kPathNotFound, kSentFolder};
  if (!path.empty()) {
    std::unique_ptr<FileSystem> sent = open_directory(path);
    written = ResendThrough(*sent, league, *link, open_directory);
  }
  const std::string line = written ? "League packets written again for " + FtnAddressText(*link) +
                                         ": " + std::to_string(*written)
                                   : "League packets cannot be written again for " +
                                         FtnAddressText(*link) + " " + ErrorText(written.number());
  (void)game.Append(kLogFileName, line + "\r\n");
  out << line << "\n";
  return written ? kTossDone : kTossNoInbound;
}

int RunToss(FileSystem& game, const OpenDirectory& open_directory, Clock& clock,
            std::ostream& out) {
  std::vector<std::string> problems;
  const ExtensionSettings extensions = LoadExtensionSettings(game, problems);
  const InterBbsSettings& league = extensions.interbbs;
  // As the daily run: the sysop's links for the log and the scoreboard are theirs here too.
  if (extensions.files.links) game.AllowLinks({kLogFileName, kScoreboardFileName});
  const auto log = [&game](const std::string& line) {
    (void)game.Append(kLogFileName, line + "\r\n");
  };
  if (!league.LeaguePlayOn() || league.inbound.empty()) {
    // Nothing is written: a board without league play never sees a file change. A section half
    // set up is named on the console, where the sysop trying it looks.
    for (const std::string& line : InterBbsProblems(league)) out << line << "\n";
    out << "League play is off (MARVOLEN.INI has no [interbbs] league, address, link and "
           "inbound): nothing to toss.\n";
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
    // A send of the door cut off by a kill is healed even when nothing came in, under the
    // folder's lock, taken only then; a folder in use is left for the next toss.
    if (SendsToHeal(game, league, open_directory)) {
      Result<std::unique_ptr<FileLock>> lock = game.TryLock(0, kAllLockBytes, LockKind::kExclusive);
      if (lock) HealFolderSends(game, league, open_directory, log);
    }
  } else {
    // The daily run's lock: no door plays, begins or joins a game while packets are applied.
    Result<std::unique_ptr<FileLock>> lock = game.TryLock(0, kAllLockBytes, LockKind::kExclusive);
    if (!lock) {
      log("League packets wait: the game folder is in use " + ErrorText(lock.number()));
      status = kTossBusy;
    } else {
      // Before any packet: a kept send is judged on the record as its save left it.
      HealFolderSends(game, league, open_directory, log);
      std::vector<std::string> league_problems;
      toss.games = ReadLeagueGames(game, league_problems);
      toss.ended = ReadEndedLeagueGames(game);
      for (const std::string& line : league_problems) log(PrintableText(line));
      Result<IndexLoad> loaded = LoadGameIndex(game, *toss.table);
      if (!loaded) {
        log("League packets wait: " + std::string(kIndexFileName) + " cannot be read " +
            ErrorText(loaded.number()));
        status = kTossBusy;
      } else {
        HealIndex(toss);
        ReadLoggedWaiting(toss);
        ApplyAll(toss, check.packets);
        WriteLoggedWaiting(toss, check.packets);
        if (toss.games_changed || toss.index_healed || toss.dropped > 0) RewriteBulletins(toss);
        for (const std::string& name : toss.done) (void)inbound->Remove(name);
        PruneSentCopies(toss);
        waiting = toss.waiting.size();
      }
    }
  }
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
  return status;
}

}  // namespace marvolen
