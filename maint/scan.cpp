#include "maint/scan.h"

#include <algorithm>

#include "common/day_count.h"
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "game/computer_seat.h"
#include "game/game_index.h"
#include "game/game_result.h"
#include "interbbs/league_file.h"
#include "interbbs/league_heal.h"
#include "interbbs/outbound.h"
#include "maint/archive.h"
#include "publish/bulletin_text.h"
#include "publish/scoreboard.h"

namespace marvolen {

// A league game that is not this board's any more (another board's caller got its seat, it is
// gone from the league, or the caller whose join lost has been told): deleted with the others.
// For a game with a league file beside it.
void MarkDroppedLeagueGame(MaintenanceRun& run, ScanEntry& entry,
                           std::vector<std::string>& log_lines) {
  if (entry.DeleteMark) return;
  Result<std::optional<LeagueGame>> league =
      ReadLeagueGame(run.files, entry.number, entry.PlayerOne);
  if (!league || !*league || (*league)->state != LeagueState::kDropped) return;
  entry.DeleteMark = true;
  log_lines.push_back(entry.FileName + " toggled for deletion: LEAGUE GAME DROPPED");
}

// Game `number`'s league file, read without its game's check (nothing when it cannot be read).
std::optional<LeagueGame> LeagueGameOfFile(MaintenanceRun& run, int number) {
  Result<std::string> text = run.files.ReadFile(LeagueFileName(number));
  if (!text) return std::nullopt;
  return ParseLeagueGame(*text);
}

// A league game of this board's own deleted (idle), waiting for an opponent or in play with
// another board's player: every board of the league drops its copy. A `gone` that cannot be
// written is logged; the game goes anyway.
void TellTheLeagueItIsGone(MaintenanceRun& run, const ScanEntry& entry, LeagueGame game) {
  const InterBbsSettings& league = run.extensions.interbbs;
  if (!run.open_directory || !league.LeaguePlayOn()) return;
  const bool in_play =
      game.state == LeagueState::kPlaying && game.remote_side != 0 && entry.GameOver == 0;
  if ((game.state != LeagueState::kOffered && !in_play) || !game.IsHome(*league.address)) return;
  Packet gone;
  gone.league = league.league;
  gone.origin = *league.address;
  gone.game = game.id;
  gone.seq = game.TakeSeq();
  gone.op = PacketOp::kGone;
  const Status sent = SendPacket(league, gone, std::nullopt, run.open_directory);
  (void)run.Log(
      entry.FileName +
      (sent ? ": gone sent to the league for " : ": gone could not be sent to the league for ") +
      LeagueGameIdText(game.id));
}

// A league game deleted, its league file read once: the league told of an offer of this board's
// that goes, and the game listed, so a late packet about it is dropped, not kept for good.
void EndLeagueGame(MaintenanceRun& run, const ScanEntry& entry) {
  const std::string name = LeagueFileName(entry.number);
  if (!run.files.Exists(name)) return;
  Result<std::string> text = run.files.ReadFile(name);
  if (!text) return;
  const std::optional<LeagueGame> game = ParseLeagueGame(*text);
  if (!game) return;
  // Only the game's own league file speaks for it to the league; listed, whatever game it names
  // goes.
  if (game->player1 == entry.PlayerOne) TellTheLeagueItIsGone(run, entry, *game);
  (void)NoteEndedLeagueGame(run.files, game->id);
}

ScanEntry EmptyGameEntry(int number) {
  ScanEntry entry;
  entry.number = number;
  entry.PlayerOne = kEmptySeat;
  entry.PlayerTwo = kEmptySeat;
  entry.NextCode = kWaitingCode;
  entry.FileName = GameFileName(number);
  entry.MoveText = " 0";
  return entry;
}

std::string NextCodeOfTurn(int turn) {
  switch (turn) {
    case 0: return kWaitingCode;
    case 1: return kPlayer1ToMoveCode;
    case 2: return kPlayer2ToMoveCode;
    case 4: return kGivenUpCode;
    default: return "";
  }
}

ScanEntry ExamineGame(int number, const GameRecord& game, const Date& today,
                      std::vector<std::string>& log_lines, int days_per_move, bool idle_limit) {
  ScanEntry entry;
  entry.number = number;
  entry.PlayerOne = game.Player1Name;
  entry.PlayerTwo = game.Player2Name;
  entry.NextCode = NextCodeOfTurn(game.Turn);
  entry.FileName = GameFileName(number);
  entry.MoveCount = game.MoveCount;
  entry.MoveText = " " + std::to_string(game.MoveCount);
  entry.Reserved = game.Reserved;
  entry.GameOver = game.GameOver;

  if (game.Turn == kTurnGivenUp) {
    entry.DeleteMark = true;
    log_lines.push_back(entry.FileName + " toggled for deletion: GAME OVER");
  }
  // "**" (never joined) and a text that holds no date are never idle. Only the digits of the
  // date are checked, so the bytes between them go to the log made printable.
  if (HasMoveDate(game.LastMoveTime)) {
    int days = DaysSinceLastMove(game.LastMoveTime, today);
    const bool in_play =
        game.GameOver == 0 && (game.Turn == kTurnPlayer1 || game.Turn == kTurnPlayer2);
    if (days_per_move > 0 && in_play && days > days_per_move) {
      entry.Overdue = true;
    } else if (days >= kIdleLimitDays && (idle_limit || game.GameOver != 0)) {
      entry.DeleteMark = true;
      log_lines.push_back(entry.FileName + " toggled for deletion: " + std::to_string(days) +
                          " Days since " + PrintableText(game.LastMoveTime.substr(0, 8)) + ".");
    }
  }
  return entry;
}

std::optional<FileProblem> RecordProblem(int number, std::string_view bytes) {
  if (bytes.empty()) {
    return FileProblem{GameFileName(number), "is empty (a begin cut off before its record)",
                       "deleted with the given-up and idle games"};
  }
  Result<GameRecord> game = UnpackRecordFields(bytes);
  if (!game) {
    return FileProblem{GameFileName(number),
                       "is too short for a game record (" + std::to_string(bytes.size()) + " of " +
                           std::to_string(kGameRecordSize) + " bytes)",
                       "kept, indexed as an empty game"};
  }
  const std::string odd = OddRecordValues(*game);
  if (odd.empty()) return std::nullopt;
  return FileProblem{GameFileName(number),
                     "holds values the door never writes (" + PrintableText(odd) + ")",
                     "kept, indexed from its fields"};
}

ScanEntry ExamineGameFile(int number, std::string_view bytes, const Date& today,
                          std::vector<std::string>& log_lines, int days_per_move, bool idle_limit) {
  const std::optional<FileProblem> problem = RecordProblem(number, bytes);
  if (problem) log_lines.push_back(problem->file + " " + problem->what + " - " + problem->action);
  Result<GameRecord> game = UnpackRecordFields(bytes);
  if (!game) return EmptyGameEntry(number);
  // A game with values the door never writes is not one the door plays, so no deadline runs.
  return ExamineGame(number, *game, today, log_lines, problem ? 0 : days_per_move, idle_limit);
}

const char* WinCodeAgainst(PlayerSide loser) { return WonCode(OtherSide(loser)); }

void ApplyEndingResult(ScanEntry& entry, const GameEnding& ending) {
  if (entry.GameOver != 1) return;
  if (ending.Result == GameResult::kDrawn) {
    entry.NextCode = kDrawnCode;
  } else if (ending.Result == GameResult::kTimeLost) {
    entry.NextCode = WinCodeAgainst(SideFromNumber(ending.ResultSide));
  }
}

TimeLimits TimeLimitsOf(const ExtensionSettings& settings, bool league_game,
                        const std::optional<LeagueGame>& league) {
  TimeLimits limits{settings.rules.days_per_move, true};
  if (!league_game) return limits;
  const std::optional<FtnAddress>& self = settings.interbbs.address;
  const bool home = league && self && league->IsHome(*self);
  limits.days_per_move = home && league->state == LeagueState::kPlaying ? league->days_per_move : 0;
  limits.idle_limit = !league || home || !league->Listed() || league->state == LeagueState::kEnded;
  return limits;
}

bool ComputerToMoveIn(FileSystem& files, int number, std::string_view bytes) {
  if (!files.Exists(GameSideFileName(number, kComputerSuffix))) return false;
  Result<GameRecord> game = UnpackRecordFields(bytes);
  if (!game || game->GameOver != 0) return false;
  Result<std::optional<ComputerSeat>> seat = LoadComputerSeat(files, number, SeatNamesOf(*game));
  return seat && *seat && game->Turn == (*seat)->side;
}

int ScanLimit(int max_games) { return std::clamp(max_games, 0, kMaxGameNumber); }

namespace {

enum class Probe { kRead, kMissing, kHeld };

// A failed open of a game file: missing or held, through the run's flags; any other failure is
// returned for the error report.
Result<Probe> OpenFailure(MaintenanceRun& run, const Status& failure) {
  if (!OnMaintenanceError(run, failure)) return failure.error();
  if (run.LockedFlag) return Probe::kHeld;
  run.NotFoundFlag = 0;
  return Probe::kMissing;
}

// The record of game `number`, or kMissing / kHeld through the run's flags.
Result<Probe> ReadGame(MaintenanceRun& run, int number, std::string& bytes) {
  const std::string name = GameFileName(number);
  // Without the maintenance lock (a door held some byte of it) each game's own byte tells which
  // game is in use.
  std::unique_ptr<FileLock> probe;
  if (!run.run_lock) {
    Result<std::unique_ptr<FileLock>> lock = run.files.TryLock(number, 1, LockKind::kExclusive);
    if (!lock) {
      if (OnMaintenanceError(run, lock.status()) && run.LockedFlag) return Probe::kHeld;
      return lock.error();
    }
    probe = std::move(lock).value();
  }
  // First open: does the file exist, and is it free?
  {
    Result<std::unique_ptr<RandomFile>> test = run.files.Open(name, OpenMode::kRead);
    if (!test) return OpenFailure(run, test.status());
  }
  // Second open: the game file proper, for reading only.
  Result<GameFile> file = OpenGameFile(run.files, number, GamePurpose::kView);
  if (!file) return OpenFailure(run, file.status());
  Result<std::string> read = file->file().ReadAt(0, kGameRecordSize);
  if (!read) return read.error();
  bytes = std::move(read).value();
  return Probe::kRead;
}

// A result whose save was cut off (a kill, a power cut) is finished before the game is examined,
// as the door finishes it at the game's next open: its scoreboard line if missing, then the
// record, whose bytes `bytes` become. A league game's line names the other board's player with
// his board, and its record takes the slot its kept packet carried (FinishLeagueResult).
Status FinishCutOffResult(MaintenanceRun& run, int number, std::string& bytes) {
  Result<GameRecord> game = UnpackGameRecord(bytes);
  if (!game) return Status::Ok();  // examined as the scan examines any damaged record
  Result<GameFile> file = OpenGameFile(run.files, number, GamePurpose::kPlay);
  if (!file) return file.status();
  GameRecord record = std::move(game).value();
  bool unfit = false;
  const bool keep = run.extensions.rules.EndingsMayTell();
  Result<std::optional<FinishedResult>> finished = std::optional<FinishedResult>();
  if (const std::optional<LeagueGame> league = LeagueGameOfFile(run, number)) {
    const std::string path = run.open_directory ? run.files.CanonicalPath(kSentFolder) : "";
    std::unique_ptr<FileSystem> sent = path.empty() ? nullptr : run.open_directory(path);
    finished = FinishLeagueResult(run.files, sent.get(), run.extensions.interbbs, *file, number,
                                  record, *league, keep, &unfit);
  } else {
    finished = FinishUnsavedResult(run.files, *file, number, record, keep, &unfit);
  }
  if (!finished) return finished.status();
  file->Close();
  if (unfit) {
    return run.Log(GameSideFileName(number, kEndingSuffix) +
                   ": its result does not fit the game - left alone");
  }
  if (!*finished) return Status::Ok();
  run.files_changed = true;
  bytes = PackGameRecord(record);
  return run.Log(FinishedResultLog(number, **finished));
}

}  // namespace

Status ReadEndingResult(MaintenanceRun& run, ScanEntry& entry, std::string_view bytes) {
  Result<GameRecord> game = UnpackRecordFields(bytes);
  if (!game) return Status::Ok();
  Result<GameEnding> ending = LoadEnding(run.files, entry.number, *game);
  if (!ending) {
    return run.Log(GameSideFileName(entry.number, kEndingSuffix) + " could not be read (error " +
                   std::to_string(ending.number()) + ")");
  }
  ApplyEndingResult(entry, *ending);
  return Status::Ok();
}

std::vector<FileProblem> SideFilesWithoutGame(FileSystem& files, int number) {
  std::vector<FileProblem> problems;
  for (const char* suffix : kGameSideFileSuffixes) {
    const std::string side = GameSideFileName(number, suffix);
    if (files.Exists(side)) problems.push_back({side, "has no game file", "left alone"});
  }
  return problems;
}

namespace {

// A game's own files without the game: named, and left for the sysop to look at.
Status NameSideFilesWithoutGame(MaintenanceRun& run, int number) {
  for (const FileProblem& problem : SideFilesWithoutGame(run.files, number)) {
    Status logged = run.Log(problem.file + " " + problem.what + " - " + problem.action);
    if (!logged) return logged;
  }
  return Status::Ok();
}

}  // namespace

Result<ScanTable> ScanGames(MaintenanceRun& run) {
  run.section = kMaintenanceScan;
  Console& console = run.console;
  console.Print("Searching the Database  ");
  const Date today = run.clock.Now().date;
  const RulesSettings& rules = run.extensions.rules;
  const bool rules_on = rules.EndingsMayTell();
  ScanTable table;
  for (int number = 1; number <= ScanLimit(run.settings.MaxGames); ++number) {
    console.Print(".");
    std::string bytes;
    Result<Probe> probe = ReadGame(run, number, bytes);
    if (!probe) return probe.error();
    if (*probe == Probe::kHeld) return Error{kPermissionDenied, GameFileName(number) + " held"};
    if (*probe == Probe::kMissing) {
      Status named = NameSideFilesWithoutGame(run, number);
      if (!named) return named.error();
      continue;
    }
    if (bytes.empty()) {
      // A begin that was killed between making its file and writing the record into it: no
      // game is in it (no door can be making one while this run holds every lock), so it goes
      // with the deleted games instead of stopping the run as damaged.
      ScanEntry entry = EmptyGameEntry(number);
      entry.DeleteMark = true;
      table.push_back(entry);
      Status logged = run.Log(entry.FileName + " toggled for deletion: EMPTY FILE");
      if (!logged) return logged.error();
      continue;
    }

    const bool league_game = run.files.Exists(LeagueFileName(number));
    TimeLimits limits = TimeLimitsOf(run.extensions, league_game,
                                     league_game ? LeagueGameOfFile(run, number) : std::nullopt);
    if (!league_game && ComputerToMoveIn(run.files, number, bytes)) limits.days_per_move = 0;
    if (!league_game && run.files.Exists(GameSideFileName(number, kEndingSuffix))) {
      Status finished = FinishCutOffResult(run, number, bytes);
      if (!finished) return finished.error();
    }
    std::vector<std::string> log_lines;
    table.push_back(
        ExamineGameFile(number, bytes, today, log_lines, limits.days_per_move, limits.idle_limit));
    if (league_game) MarkDroppedLeagueGame(run, table.back(), log_lines);
    for (const std::string& line : log_lines) {
      Status logged = run.Log(line);
      if (!logged) return logged.error();
    }
    // A league game may be drawn under its home board's rules, whatever this board's are.
    if ((rules_on || league_game) && table.back().GameOver == 1) {
      Status read = ReadEndingResult(run, table.back(), bytes);
      if (!read) return read.error();
    }
  }
  console.PrintLine();
  return table;
}

Status DeleteMarkedGames(MaintenanceRun& run, ScanTable& table) {
  run.section = kMaintenanceDelete;
  Console& console = run.console;
  console.PrintLine();
  console.Print("Time to Delete any finished games ");
  for (ScanEntry& entry : table) {
    if (!entry.DeleteMark) continue;
    if (entry.GameOver == 1 && !run.extensions.history.archive.empty()) {
      Result<ArchiveOutcome> archived = ArchiveGame(run, entry);
      if (!archived) return archived.status();
      if (*archived == ArchiveOutcome::kKept) {
        // Kept like any game in play: renumbered with its history and indexed.
        entry.DeleteMark = false;
        entry.HistoryKept = true;
        continue;
      }
    }
    run.files_changed = true;
    EndLeagueGame(run, entry);
    // The game's own files first: a run killed in between leaves a game without its history,
    // never a history without its game.
    for (const char* suffix : kGameSideFileSuffixes) {
      const std::string side = GameSideFileName(entry.number, suffix);
      if (!run.files.Exists(side)) continue;
      Status removed = RemoveIfPresent(run, side);
      if (!removed) return removed;
    }
    Status removed = RemoveIfPresent(run, entry.FileName);
    if (!removed) return removed;
    console.Print(".");
  }
  console.PrintLine();
  return Status::Ok();
}

}  // namespace marvolen
