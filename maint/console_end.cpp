#include "maint/console_end.h"

#include <memory>
#include <optional>
#include <vector>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "game/computer_seat.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/game_result.h"
#include "game/index_entry.h"
#include "interbbs/league_file.h"
#include "interbbs/league_heal.h"
#include "interbbs/league_names.h"
#include "interbbs/league_results.h"
#include "interbbs/outbound.h"
#include "maint/console_lock.h"
#include "maint/console_run.h"
#include "maint/maintenance_settings.h"
#include "platform/extensions_file.h"

namespace marvolen {
namespace {

constexpr const char* kEndUsage =
    "usage: mvkill --end N WINNER [GAME-FOLDER]   (N: a game number from 1 to 100; WINNER: 1, "
    "2 or draw)\n";

enum class Decision { kPlayer1, kPlayer2, kDraw };

std::optional<Decision> DecisionOf(const std::string& text) {
  if (text == "1") return Decision::kPlayer1;
  if (text == "2") return Decision::kPlayer2;
  if (Lower(text) == "draw") return Decision::kDraw;
  return std::nullopt;
}

// The ending line of the sysop's decision for `game` at `now`: a draw accepted by the side to
// move, or a give-up of the side that loses, at the game's move count.
EndingLine SysopLine(const GameRecord& game, Decision decision, const DateTime& now) {
  EndingLine line;
  line.Moves = game.MoveCount;
  line.Date = FormatDate4(now.date);
  line.Time = FormatTime(now.time);
  if (decision == Decision::kDraw) {
    line.Word = EndingWord::kDrawn;
    line.Side = game.Turn;
  } else {
    line.Word = EndingWord::kGaveUp;
    line.Side = decision == Decision::kPlayer1 ? kPlayer2Side : kPlayer1Side;
  }
  return line;
}

// The history's line of the decision: the winner's side, or the side that was to move.
HistoryTurn SysopTurn(const EndingLine& line) {
  HistoryTurn turn;
  turn.Number = line.Moves;
  turn.Date = line.Date;
  turn.Time = line.Time;
  turn.Kind = TurnKind::kEvent;
  if (line.Word == EndingWord::kDrawn) {
    turn.Side = line.Side;
    turn.Word = kSysopDrawWord;
  } else {
    turn.Side = OtherSide(SideFromNumber(line.Side));
    turn.Word = kSysopWinWord;
  }
  return turn;
}

// Why game `number` (`game` as loaded) cannot be ended as `decision`; empty when it can.
std::string Refusal(int number, const GameRecord& game, Decision decision,
                    const ExtensionSettings& extensions) {
  const std::string shown = "game " + std::to_string(number);
  if (game.GameOver != 0) return shown + " is over already: there is nothing to end";
  if (game.Turn == kTurnWaiting) {
    return shown + " is waiting for a second player: nobody could win it (the daily run " +
           "deletes it when it is idle)";
  }
  if (game.Turn != kTurnPlayer1 && game.Turn != kTurnPlayer2) {
    return shown + " is not in play (its record says Turn " + std::to_string(game.Turn) + ")";
  }
  if (decision == Decision::kDraw && !extensions.rules.draw_offers) {
    return "draws are off on this board ([rules] draw_offers is not yes in MARVOLEN.INI): end " +
           shown + " with 1 or 2";
  }
  return "";
}

// Game `number`'s index entry brought up to date with `record`, finished with `code`, under the
// index lock (waited for as the door waits). An index without the game's entry is left for the
// daily run's rebuild.
Status WriteFinishedEntry(ConsoleRun& run, int number, const GameRecord& record, const char* code) {
  std::unique_ptr<FileLock> index_lock;
  Status held = RetryWhileHeld(run.clock, [&]() -> Status {
    Result<std::unique_ptr<FileLock>> lock =
        run.files.TryLock(kIndexLockByte, 1, LockKind::kExclusive);
    if (!lock) return lock.status();
    index_lock = std::move(lock).value();
    return Status::Ok();
  });
  if (!held) return held;
  auto table = std::make_unique<GameTable>();
  Result<IndexLoad> loaded = LoadGameIndex(run.files, *table);
  if (!loaded) return loaded.status();
  if (number > table->count) {
    run.Log(std::string(kIndexFileName) + " has no entry for Game " + GameNumberText(number) +
            " - the daily run rebuilds it");
    return Status::Ok();
  }
  EntryRules rules;
  rules.finished_code = code;
  table->entry(number) = IndexEntryFromRecord(record, table->entry(number), rules);
  return WriteIndexEntry(run.files, *table, number);
}

// A result decided before and cut off at its save, finished first as the daily run would (true):
// then the game is over and the sysop is told so, and nothing else is done.
Result<bool> FinishCutOff(ConsoleRun& run, GameFile& file, int number, GameRecord& game,
                          const ExtensionSettings& extensions) {
  Result<std::optional<FinishedResult>> finished = FinishUnsavedResult(
      run.files, file, number, game, extensions.rules.EndingsMayTell(), nullptr);
  if (!finished) return finished.error();
  if (!*finished) return false;
  run.Log(FinishedResultLog(number, **finished));
  Status entry = WriteFinishedEntry(run, number, game, FinishedCode((*finished)->line));
  if (!entry) return entry.error();
  return true;
}

// A game against the computer names its seat by its label: " (BLUE was THE COMPUTER (level
// 4))"; nothing for a game of two callers.
std::string ComputerNote(ConsoleRun& run, int number, const GameRecord& game) {
  const Result<std::optional<ComputerSeat>> seat =
      LoadComputerSeat(run.files, number, SeatNamesOf(game));
  if (!seat || !*seat) return "";
  return std::string(" (") + SideName((*seat)->side) + " was " +
         ComputerLabel(**seat, kRecordLayout.Player1Name.width) + ")";
}

// With [history] keep: the history's line of the decision `line`, after `record` is saved.
void AddSysopTurn(ConsoleRun& run, int number, const GameRecord& record, const EndingLine& line,
                  const ExtensionSettings& extensions) {
  if (!extensions.history.keep) return;
  Result<HistoryAppend> kept = AppendHistory(run.files, number, record, {SysopTurn(line)});
  const std::string name = GameSideFileName(number, kHistorySuffix);
  if (!kept) {
    run.Log(name + ": the sysop's decision could not be added " + ErrorNumberText(kept.number()));
  } else if (*kept == HistoryAppend::kForeign) {
    run.Log(name + " belongs to another game - the sysop's decision was not added");
  }
}

// The decision carried out on game `number`, open in `file`, `game` its record in play.
Status EndGame(ConsoleRun& run, GameFile& file, int number, const GameRecord& game,
               Decision decision, const ExtensionSettings& extensions) {
  EndingLine line = SysopLine(game, decision, run.clock.Now());
  bool replaced_foreign = false;
  Status done = DecideResult(run.files, number, game, line, &replaced_foreign);
  if (!done) return done;
  if (replaced_foreign) {
    run.Log(GameSideFileName(number, kEndingSuffix) + " belonged to another game - started anew");
  }
  const std::optional<GameRecord> record = RecordAfterResult(game, line);
  if (!record) return Error{kDamagedFile, "the decision does not fit " + GameFileName(number)};
  done = SaveGameRecord(file, *record);
  if (!done) return done;
  AddSysopTurn(run, number, *record, line, extensions);
  done = ResultSaved(run.files, number, extensions.rules.EndingsMayTell());
  if (!done) return done;
  done = WriteFinishedEntry(run, number, *record, FinishedCode(line));
  if (!done) return done;
  // Named as its scoreboard line names the players.
  const std::optional<ScoreboardResult> score =
      ResultScore(line, GameResultNames(run.files, number, game));
  const std::string what = score ? FormatResultLine(*score) : "ended";
  run.Log("Game " + GameNumberText(number) + " ended by the sysop: " + what);
  run.Say("Game " + std::to_string(number) + " is ended: " + what +
          ComputerNote(run, number, game));
  return Status::Ok();
}

// This board's name as its league packets give it (the toss's and the daily run's), from the
// door's configuration; empty when that cannot be read.
std::string PacketBoardName(FileSystem& files, const FtnAddress& self) {
  Result<std::string> text = files.ReadPlacedFile(kConfigFileName);
  if (!text) return "";
  Result<MaintenanceSettings> config = ReadMaintenanceSettings(*text, kConfigFileName);
  if (!config) return "";
  const std::string name = PacketText(config->BbsName, kMaxPacketBoardLength);
  return name.empty() ? FtnAddressText(self) : name;
}

// Why league game `league` (game `number`, `game` its record in play) cannot be ended as
// `decision` on this board, its home; empty when it can. The other board is told by the `giveup`
// of this board's player, or by a `sysop-end` (the other board's player's loss, a draw); a draw
// only under the game's rules, the home board's [rules] draw_offers as its offer carried them.
std::string LeagueRefusal(const InterBbsSettings& settings, int number, const LeagueGame& league,
                          Decision decision) {
  const std::string shown =
      "game " + std::to_string(number) + " is a league game (" + LeagueFileName(number) + "): ";
  if (league.state != LeagueState::kPlaying || league.remote_side == 0 || !league.remote_address) {
    return shown + "it is not in play with a player of another board (its league file says " +
           std::string(LeagueStateName(league.state)) + ")";
  }
  if (decision == Decision::kDraw && !league.draw_offers) {
    return shown + "draws are not this game's rules (draw offers were off on this board when " +
           "it was offered): end it with 1 or 2";
  }
  if (RouteOf(settings, league.remote_address, std::nullopt, *settings.address).empty()) {
    return shown + "no link of " + kExtensionsFileName + " leads to " +
           FtnAddressText(*league.remote_address) + ", so its end could not reach that board";
  }
  return "";
}

// The packet that tells the other board of the sysop's decision `line` (its digest the record
// `ended` as it is saved): the give-up of this board's player when he loses, else the sysop's end
// (the other board's player's loss, or a draw with the side that was to move).
Packet SysopEndPacket(const InterBbsSettings& settings, LeagueGame& league, const GameRecord& ended,
                      const EndingLine& line) {
  Packet packet;
  packet.league = settings.league;
  packet.origin = *settings.address;
  packet.from = *settings.address;
  packet.dest = league.remote_address;
  packet.game = league.id;
  packet.seq = league.TakeSeq();
  packet.side = line.Side;
  packet.digest = RecordDigest(ended);
  if (line.Word == EndingWord::kGaveUp && line.Side != league.remote_side) {
    packet.op = PacketOp::kGiveUp;
    const std::string& slot = line.Side == 1 ? ended.Player1Message : ended.Player2Message;
    if (slot != kEmptyField) packet.message = slot;
  } else {
    packet.op = PacketOp::kSysopEnd;
    packet.ending = line.Word == EndingWord::kDrawn ? LeagueEnding::kDraw : LeagueEnding::kDefault;
  }
  return packet;
}

// What the sysop's decision on league game `number` came to, in the log and on the console:
// `score` its line, `told` whether its packets reached the boxes for `other`.
int TellLeagueEnd(ConsoleRun& run, int number, const FtnAddress& other_address,
                  const std::optional<ScoreboardResult>& score, const Status& told, PacketOp op) {
  const std::string what = score ? FormatResultLine(*score) : "ended";
  const std::string other = FtnAddressText(other_address);
  run.Log("Game " + GameNumberText(number) + " ended by the sysop: " + what +
          (told ? " The other board is told."
                : " The other board could not be told " + ErrorNumberText(told.number()) + "."));
  run.Say("Game " + std::to_string(number) + " is ended: " + what);
  if (!told) {
    run.Say("Its packets for " + other + " could not be written " + ErrorNumberText(told.number()) +
            ": they are kept in " + kSentFolder + ", and mvkill --resend " + other +
            " writes them again");
    return kConsoleFailed;
  }
  run.Say(std::string(op == PacketOp::kGiveUp ? "The give-up" : "The sysop's end") +
          " and the result are sent to " + other + ".");
  return kConsoleDone;
}

// The decision carried out on league game `number` of this board's home, open in `file`, `game`
// its record in play, as the daily run ends one on time: the give-up of the losing player (this
// board's) and the league's result kept in interbbs/sent/ first, then the result decided (the
// other board's player named with his board), its line once, the record saved, then the packets
// written into the boxes and the league file last. A kill at any point is finished by the heal of
// the next toss, daily run or visit, as a visit's give-up is.
int EndLeagueGame(ConsoleRun& run, const OpenDirectory& open_directory, GameFile& file, int number,
                  const GameRecord& game, Decision decision, const ExtensionSettings& extensions,
                  LeagueGame league, FileSystem& sent) {
  const InterBbsSettings& settings = extensions.interbbs;
  const std::string board = PacketBoardName(run.files, *settings.address);
  if (board.empty()) {
    return run.Refuse(std::string(kConfigFileName) +
                      " cannot be read: the league's result names this board by its name");
  }
  const DateTime now = run.clock.Now();
  EndingLine line = SysopLine(game, decision, now);
  std::optional<GameRecord> ended = RecordAfterResult(game, line);
  if (!ended)
    return run.Failed(Error{kDamagedFile, "the decision does not fit " + GameFileName(number)});
  const bool draw = line.Word == EndingWord::kDrawn;
  if (!draw) {
    // The loser's slot as a give-up carries it, so both boards' records hold the same bytes.
    std::string& slot = line.Side == 1 ? ended->Player1Message : ended->Player2Message;
    slot = LeagueSlotText(slot);
  }
  const Packet gave_up = SysopEndPacket(settings, league, *ended, line);
  const LeagueResult result = HomeResultOf(
      *ended, league, board, draw ? LeagueEnding::kDraw : LeagueEnding::kDefault,
      draw ? kPlayer1Side : OtherSide(SideFromNumber(line.Side)), now.date, ended->MoveCount);
  const Packet told_league = ResultPacketOf(result, settings.league);
  for (const Packet& packet : {gave_up, told_league}) {
    if (Status kept = KeepSentCopy(sent, settings, packet); !kept) return run.Failed(kept);
  }
  const ResultNames names = LeagueResultNames(game, league);
  bool replaced_foreign = false;
  Status done = DecideResult(run.files, number, game, names, line, &replaced_foreign);
  if (!done) return run.Failed(done);
  if (replaced_foreign) {
    run.Log(GameSideFileName(number, kEndingSuffix) + " belonged to another game - started anew");
  }
  done = SaveGameRecord(file, *ended);
  if (done) done = ResultSaved(run.files, number, true);
  if (!done) return run.Failed(done);
  AddSysopTurn(run, number, *ended, line, extensions);
  if (Result<bool> kept = KeepLeagueResult(run.files, result); !kept) {
    run.Log(std::string(kLeagueResultsFileName) + ": the result of game " +
            LeagueGameIdText(league.id) + " could not be added " + ErrorNumberText(kept.number()));
  }
  Status told = SendPacket(settings, gave_up, std::nullopt, open_directory);
  if (told) told = SendPacket(settings, told_league, std::nullopt, open_directory);
  league.state = LeagueState::kEnded;
  done = WriteLeagueGame(run.files, number, league);
  if (!done) return run.Failed(done);
  done = WriteFinishedEntry(run, number, *ended, FinishedCode(line));
  if (!done) return run.Failed(done);
  return TellLeagueEnd(run, number, *league.remote_address, ResultScore(line, names), told,
                       gave_up.op);
}

// Game `number`, open in `file` with `game` its record, ended as `decision` when it is a league
// game this board is home for; refused, with why, otherwise. A result of the game cut off at its
// save, and a visit's packets cut off before they left, are finished first, as the door's next
// visit would.
int EndLeagueOrRefuse(ConsoleRun& run, const OpenDirectory& open_directory, GameFile& file,
                      int number, GameRecord& game, Decision decision,
                      const ExtensionSettings& extensions) {
  const std::string shown =
      "game " + std::to_string(number) + " is a league game (" + LeagueFileName(number) + "): ";
  const InterBbsSettings& settings = extensions.interbbs;
  Result<std::optional<LeagueGame>> read = ReadLeagueGame(run.files, number, game.Player1Name);
  if (!read || !*read) {
    return run.Refuse(shown + "its league file cannot be read" +
                      (read ? std::string() : " (" + read.error().detail + ")") +
                      "; mvkill --check says more");
  }
  LeagueGame league = std::move(**read);
  if (!settings.LeaguePlayOn() || !league.IsHome(*settings.address)) {
    return run.Refuse(shown +
                      "its end must reach the other board, and mvkill --end ends a league " +
                      "game only on its home board (" + FtnAddressText(league.id.home) +
                      ", with league play on); a player can give it up in the door");
  }
  std::unique_ptr<FileSystem> sent =
      open_directory ? OpenSentFolder(run.files, open_directory) : nullptr;
  if (!sent) return run.Failed(Error{kPathNotFound, kSentFolder});
  Result<std::optional<FinishedResult>> finished =
      FinishLeagueResult(run.files, sent.get(), settings, file, number, game, league, true);
  if (!finished) return run.Failed(finished.status());
  const SendHeal heal =
      HealLeagueSends(run.files, *sent, settings, open_directory, number, game, league);
  for (const std::string& logged : heal.log_lines) run.Log(logged);
  if (*finished) {
    run.Log(FinishedResultLog(number, **finished));
    if (Status entry = WriteFinishedEntry(run, number, game, FinishedCode((*finished)->line));
        !entry) {
      return run.Failed(entry);
    }
    run.Say("Game " + std::to_string(number) + " had a result whose save was cut off: it is " +
            "finished now, as its next open would finish it (see " + kLogFileName +
            "); nothing else was done");
    return kConsoleRefused;
  }
  // Whether the game is in play (and a draw allowed on this board); the game's own rules, below.
  if (std::string refusal = Refusal(number, game, decision, extensions); !refusal.empty()) {
    return run.Refuse(refusal);
  }
  if (std::string refusal = LeagueRefusal(settings, number, league, decision); !refusal.empty()) {
    return run.Refuse(refusal);
  }
  return EndLeagueGame(run, open_directory, file, number, game, decision, extensions,
                       std::move(league), *sent);
}

}  // namespace

int RunEnd(FileSystem& files, Clock& clock, const OpenDirectory& open_directory,
           const std::string& number_text, const std::string& winner_text, std::ostream& out,
           std::ostream& err) {
  const std::optional<int> number = ConsoleGameNumber(number_text);
  const std::optional<Decision> decision = DecisionOf(winner_text);
  if (!number || !decision) {
    err << kEndUsage;
    return kConsoleUsage;
  }
  ConsoleRun run{files, clock, out, "mvkill --end: "};
  std::vector<std::string> problems;
  const ExtensionSettings extensions = LoadExtensionSettings(files, problems);
  std::optional<GameFile> file;
  Status opened = RetryWhileHeld(clock, [&]() -> Status {
    Result<GameFile> open = OpenGameFile(files, *number, GamePurpose::kPlay);
    if (!open) return open.status();
    file = std::move(open).value();
    return Status::Ok();
  });
  if (!opened) return run.OpenFailure(opened, "game " + std::to_string(*number));
  Result<GameRecord> loaded = LoadGameRecord(*file);
  if (!loaded) return run.Failed(loaded.status());
  GameRecord game = std::move(loaded).value();
  if (files.Exists(LeagueFileName(*number))) {
    return EndLeagueOrRefuse(run, open_directory, *file, *number, game, *decision, extensions);
  }
  Result<bool> finished = FinishCutOff(run, *file, *number, game, extensions);
  if (!finished) return run.Failed(finished.status());
  if (*finished) {
    run.Say("Game " + std::to_string(*number) + " had a result whose save was cut off: it is " +
            "finished now, as its next open would finish it (see " + kLogFileName +
            "); nothing else was done");
    return kConsoleRefused;
  }
  if (std::string refusal = Refusal(*number, game, *decision, extensions); !refusal.empty()) {
    return run.Refuse(refusal);
  }
  if (Status ended = EndGame(run, *file, *number, game, *decision, extensions); !ended) {
    return run.Failed(ended);
  }
  return kConsoleDone;
}

}  // namespace marvolen
