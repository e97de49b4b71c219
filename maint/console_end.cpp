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
#include "maint/console_lock.h"
#include "maint/console_run.h"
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

// Why game `number` cannot be ended because it is a league game; empty when it is none. Asked
// first: a league game's result (a cut-off one too) is the league's to write, with its players
// named NAME@Board.
std::string LeagueRefusal(FileSystem& files, int number) {
  if (!files.Exists(LeagueFileName(number))) return "";
  return "game " + std::to_string(number) + " is a league game (" + LeagueFileName(number) +
         "): its end must reach the other board, and mvkill --end ends only this board's own "
         "games; a player can give it up in the door";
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
  if (extensions.history.keep) {
    Result<HistoryAppend> kept = AppendHistory(run.files, number, *record, {SysopTurn(line)});
    const std::string name = GameSideFileName(number, kHistorySuffix);
    if (!kept) {
      run.Log(name + ": the sysop's decision could not be added " + ErrorNumberText(kept.number()));
    } else if (*kept == HistoryAppend::kForeign) {
      run.Log(name + " belongs to another game - the sysop's decision was not added");
    }
  }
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

}  // namespace

int RunEnd(FileSystem& files, Clock& clock, const std::string& number_text,
           const std::string& winner_text, std::ostream& out, std::ostream& err) {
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
  if (std::string refusal = LeagueRefusal(files, *number); !refusal.empty()) {
    return run.Refuse(refusal);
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
