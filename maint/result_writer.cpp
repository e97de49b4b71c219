#include "maint/result_writer.h"

#include <algorithm>

#include "common/error_numbers.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "game/game_ending.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/game_result.h"
#include "game/index_entry.h"
#include "game/result_line.h"
#include "interbbs/league_names.h"
#include "interbbs/league_results.h"
#include "interbbs/outbound.h"

namespace marvolen {
namespace {

// The index entry of league game `number` as its record now stands.
void UpdateEntry(IndexEntry& entry, const GameRecord& record, int winner_side, bool drawn) {
  EntryRules rules;
  if (drawn) {
    rules.finished_code = kDrawnCode;
  } else if (winner_side != 0) {
    rules.finished_code = WonCode(SideFromNumber(winner_side));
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

// The ending line that decides the result of a packet applied to `before`, the record in play
// it found, as the door decides the same result (game/game_ending.h): nothing when the packet
// ends no game.
std::optional<EndingLine> DecidedLine(const ApplyResult& result, const GameRecord& before,
                                      const DateTime& now) {
  if (result.score == ScoreLine::kNone || result.verdict != ApplyVerdict::kApplied) {
    return std::nullopt;
  }
  EndingLine line;
  line.Moves = before.MoveCount;
  line.Date = FormatDate4(now.date);
  line.Time = FormatTime(now.time);
  const int loser = result.winner_side == kPlayer1Side ? kPlayer2Side : kPlayer1Side;
  switch (result.score) {
    case ScoreLine::kWin:
      if (before.Turn == result.winner_side) {
        line.Word = EndingWord::kWon;
        line.Side = result.winner_side;
        line.Moves = result.moves;
        if (result.turn) line.Path = result.turn->Path;
      } else {
        line.Word = EndingWord::kBlocked;  // the giveup of a side left with no legal move
        line.Side = loser;
      }
      break;
    case ScoreLine::kDefault:
      line.Word = EndingWord::kGaveUp;
      line.Side = loser;
      break;
    case ScoreLine::kDraw:
      line.Word = EndingWord::kDrawn;
      line.Side = before.Turn;
      break;
    case ScoreLine::kTime:
      line.Word = EndingWord::kTime;
      line.Side = loser;
      break;
    case ScoreLine::kNone: return std::nullopt;
  }
  return line;
}

// Whether the game's ending file outlives its result: [rules] settings of this board, or the
// game's own (a league game's rules are its home board's).
bool KeepsEndingFile(const Toss& toss, const ApplyResult& result) {
  const LeagueGame& league = result.game.league;
  return toss.extensions.rules.EndingsMayTell() || league.draw_offers || league.days_per_move > 0;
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

// A draw offer's or answer's line in game `number`'s ending file (game/game_ending.h), at the
// toss's time; one that cannot be written is logged (the record stays the truth).
void WriteEnding(Toss& toss, int number, const ApplyResult& result,
                 const std::optional<EndingLine>& line, const DateTime& now) {
  if (!line || result.verdict != ApplyVerdict::kApplied || IsResultWord(line->Word)) return;
  EndingLine dated = *line;
  dated.Date = FormatDate4(now.date);
  dated.Time = FormatTime(now.time);
  if (Status written = AppendEnding(toss.game, number, result.game.record, dated); !written) {
    toss.Log(GameSideFileName(number, kEndingSuffix) + ": the draw could not be written " +
             ErrorText(written.number()));
  }
}

// A `result` reply made again by a toss after one cut off once its copy was kept: the copy, so
// that it is the same packet, byte for byte (its date, its count).
void KeptResult(Toss& toss, Packet& reply) {
  toss.OpenSent();
  if (!toss.sent) return;
  Result<std::string> bytes = toss.sent->ReadFile(PacketFileName(reply));
  if (!bytes) return;
  const PacketReading kept = ParsePacket(*bytes);
  if (kept.refusal == PacketRefusal::kNone && kept.packet.op == PacketOp::kResult &&
      kept.packet.origin == reply.origin && kept.packet.game == reply.game &&
      kept.packet.seq == reply.seq) {
    reply = kept.packet;
  }
}

// This board's own result in the league's results file, as every other board keeps it.
void KeepOwnResult(Toss& toss, const Packet& reply) {
  if (Result<bool> kept = KeepLeagueResult(toss.game, LeagueResultOf(reply)); !kept) {
    toss.Log(std::string(kLeagueResultsFileName) + ": the result of game " +
             LeagueGameIdText(reply.game) + " could not be added " + ErrorText(kept.number()));
  }
}

}  // namespace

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

// A new replica: its league file first (a kill before its game leaves a league file without a
// game, which no caller ever sees and the next toss writes over), then the game, then the entry.
Handled CreateGame(Toss& toss, const MaintenanceSettings& config, const ApplyResult& result) {
  const int limit = std::min(config.MaxGames, kMaxGameNumber);
  const int number = toss.table->count + 1;
  if (number > limit) {
    return Handled::Waiting("no game number is free (" + std::to_string(limit) + " games)");
  }
  const std::string name = GameFileName(number);
  if (Result<std::string> there = toss.game.ReadFile(name); there && !there->empty()) {
    return Handled::Waiting(name + " is in the way (a game the index does not list) - Run MVKILL!");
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
    return Handled::Stuck(name + " could not be written " + ErrorText(written.number()));
  }
  toss.games.push_back(NumberedLeagueGame{number, result.game.league});
  return Handled::Done();
}

// The packet's effect on game `number` (`before` its record as the packet found it), in the order
// a kill at any moment heals: a result decided (its ending line, then its scoreboard line), the
// record, its history, the replies, the index entry, then the league file with the seq. A toss
// killed before the league file applies the packet again: a result decided and not saved stands
// as it was decided (DecideResult), and one saved is held, its line written already.
Handled SaveGame(Toss& toss, int number, const GameRecord& before, const ApplyResult& result,
                 const DateTime& now) {
  const std::string name = GameFileName(number);
  WriteEnding(toss, number, result, result.ending_before, now);
  if (std::optional<EndingLine> decided = DecidedLine(result, before, now)) {
    bool replaced_foreign = false;
    const Status written = DecideResult(toss.game, number, before,
                                        LeagueResultNames(result.game.record, result.game.league),
                                        *decided, &replaced_foreign);
    if (replaced_foreign) {
      toss.Log(GameSideFileName(number, kEndingSuffix) +
               " belonged to another game - started anew");
    }
    if (!written) {
      return Handled::Stuck(name + ": the result could not be decided " +
                            ErrorText(written.number()));
    }
  }
  if (result.record_changed) {
    Result<GameFile> file = OpenGameFile(toss.game, number, GamePurpose::kPlay);
    Status saved = file ? SaveGameRecord(*file, result.game.record) : file.status();
    if (!saved) {
      return Handled::Stuck(name + " could not be saved " + ErrorText(saved.number()));
    }
  }
  if (result.score != ScoreLine::kNone) {
    if (Status saved = ResultSaved(toss.game, number, KeepsEndingFile(toss, result)); !saved) {
      toss.Log(GameSideFileName(number, kEndingSuffix) + " could not be removed " +
               ErrorText(saved.number()));
    }
  }
  WriteHistory(toss, number, result, now);
  WriteEnding(toss, number, result, result.ending_after, now);
  for (Packet reply : result.replies) {
    // The league's result is the copy a toss cut off after keeping it left (the same packet
    // again).
    const bool league_result = OpRuleOf(reply.op).arrival == OpArrival::kForTheLeague;
    if (league_result) KeptResult(toss, reply);
    // Kept first: a `joined` that may have left tells the next toss whose the seat is.
    toss.KeepCopy(reply);
    // This board's results file has its own result before the packet leaves.
    if (league_result) KeepOwnResult(toss, reply);
    if (Status sent = SendPacket(toss.league, reply, std::nullopt, toss.open_directory); !sent) {
      return Handled::Stuck("its reply could not be written " + ErrorText(sent.number()));
    }
  }
  // The index entry before the league file: once the seq is recorded, nothing is done again.
  Status written = WriteEntry(toss, number, result.game.record, result.winner_side, result.drawn);
  if (written) written = WriteLeagueGame(toss.game, number, result.game.league);
  if (!written) {
    return Handled::Stuck(LeagueFileName(number) + " could not be written " +
                          ErrorText(written.number()));
  }
  if (NumberedLeagueGame* numbered = toss.Find(result.game.league.id)) {
    numbered->game = result.game.league;
  }
  return Handled::Done();
}

}  // namespace marvolen
