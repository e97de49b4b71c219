/*
 * Looks over a game folder and says of each problem what the next daily run will do about it. The
 * settings are read first, because the game limit, the time limits and the archive setting decide
 * those predictions; then come a cut-off rename, each game number with its side files, the index,
 * the scoreboard and the league serial. Findings gather in two lists, problems and files that
 * could not be looked at, and the report turns them into lines, a total and an exit status. The
 * walk over the games also fills a table of what was seen, which the index check needs afterwards.
 */
#include "maint/console_check.h"

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "common/line_split.h"
#include "game/result_line.h"
#include "maint/console_rename.h"
#include "maint/console_run.h"
#include "maint/maintenance_settings.h"
#include "platform/extensions_file.h"
#include "publish/all_bulletins.h"

namespace marvolen {
namespace {

// What the folder's settings say, for the checks of the games.
struct FolderSettings {
  // Stays at the highest game number when the configuration gives no limit, so no game is then
  // reported as past it.
  int max_games = kMaxGameNumber;
  ExtensionSettings extensions;
};

void CheckConfiguration(ConsoleLook& look, CheckFindings& findings, FolderSettings& settings) {
  Result<std::string> text = look.files().ReadPlacedFile(kConfigFileName);
  // A file that is there but cannot be read proves nothing about its contents, so it counts as not
  // looked at. A missing one is a problem, since the daily run stops on it.
  if (!text && text.number() != kFileNotFound) {
    findings.not_looked.push_back(std::string(kConfigFileName) + ": cannot be read " +
                                  ErrorNumberText(text.number()));
    return;
  }
  if (!text) {
    findings.problems.push_back(
        {kConfigFileName, "is missing",
         "it stops at once (\"Can't open MARVOLEN.CFG - aborting!\") and changes nothing"});
    return;
  }
  Result<MaintenanceSettings> read =
      ReadMaintenanceSettings(std::move(text).value(), kConfigFileName);
  if (!read) {
    findings.problems.push_back({kConfigFileName,
                                 "is not a whole configuration " + ErrorNumberText(read.number()),
                                 "it stops with its error report and changes nothing"});
    return;
  }
  // Reached only with a whole configuration; each earlier return leaves the default limit in place
  // and lets the other checks go on.
  settings.max_games = ScanLimit(read->MaxGames);
}

// MARVOLEN.INI's problems as the start-up of either program logs them.
void CheckExtensions(ConsoleLook& look, CheckFindings& findings, FolderSettings& settings) {
  std::vector<std::string> lines;
  settings.extensions = LoadExtensionSettings(look.files(), lines);
  // These problems are added here only while league play is off.
  if (!settings.extensions.interbbs.LeaguePlayOn()) {
    for (std::string& line : InterBbsProblems(settings.extensions.interbbs)) {
      lines.push_back(std::move(line));
    }
  }
  if (std::string page = PageFolderProblem(look.files(), settings.extensions.web.html_bulletin);
      !page.empty()) {
    lines.push_back(std::move(page));
  }
  // The report prints the file name in front of each problem, so a line that already begins with
  // it loses that part; otherwise the name would appear twice.
  const std::string prefix = std::string(kExtensionsFileName) + " ";
  for (const std::string& line : lines) {
    const std::string what = line.starts_with(prefix) ? line.substr(prefix.size()) : line;
    findings.problems.push_back(
        {kExtensionsFileName, what, "it logs this line at its start and goes on as it says"});
  }
  // Applied here because the later checks use the same files object, and the scoreboard is among
  // them.
  if (settings.extensions.files.links) {
    look.files().AllowLinks({kLogFileName, kScoreboardFileName});
  }
}

// Whether the next daily run deletes the game, by the scan's marks: given up, idle, or a league
// game no more this board's.
bool DailyRunDeletes(const GameFiles& game, const FolderSettings& settings, const Date& today) {
  // A league file that cannot be read gives an empty league here, as a game without one does;
  // league_file is passed on separately so that the time limits can still tell the two apart.
  const std::optional<LeagueGame> league = game.league ? *game.league : std::optional<LeagueGame>{};
  const TimeLimits limits = TimeLimitsOf(settings.extensions, game.league_file, league);
  // Takes the messages of the examination, which are dropped: only the delete mark is wanted here.
  std::vector<std::string> ignored;
  const ScanEntry entry = ExamineGameFile(game.number, game.bytes, today, ignored,
                                          limits.days_per_move, limits.idle_limit);
  return entry.DeleteMark || (league && league->state == LeagueState::kDropped);
}

// What the daily run does with a history that is not the game's (`foreign`: its first line names
// other players; otherwise its moves do not lead to the game's board) or cannot be read.
std::string HistoryAction(ConsoleLook& look, const GameFiles& game, bool deleted, bool foreign,
                          bool unreadable, const FolderSettings& settings) {
  const std::string name = GameSideFileName(game.number, kHistorySuffix);
  const bool archive = !settings.extensions.history.archive.empty();
  // Settled first, because an unreadable history cannot be judged foreign or not. With an archive
  // set, a game due for deletion is kept, just as ArchiveGame returns kKept on a read error.
  if (unreadable) {
    if (!deleted) return "left as it is, logged";
    return archive ? "the game is kept with it for the next run: never archived unread"
                   : "deleted with its game";
  }
  // Without an archive nobody needs the moves, so whose they are makes no difference once the game
  // goes.
  if (deleted && !archive) return "deleted with its game";
  // ArchiveGame sets aside only a history whose first line names another game. One that merely
  // fails to lead to the board is therefore archived like any other.
  if (deleted && !foreign) return "archived as the game's moves, then deleted with it";
  // Left here are histories of games that stay, and foreign ones of games that will be archived.
  // The name is the one free now; nothing is renamed by asking for it.
  const std::string lost = FreeLostName(look.files(), name);
  if (lost.empty()) return "left alone: no .LOST name is free";
  return "set aside as " + lost + (deleted ? " when the game is archived" : "");
}

// Whether game `game`'s history names the players its record will name once the rename that a
// kill cut off (MARVOLEN.REN) is finished: the daily run finishes it first, and the history stays.
bool RenamedByCutOffRename(ConsoleLook& look, const GameFiles& game) {
  Result<std::string> journal = look.files().ReadFile(kRenameFileName);
  if (!journal || !game.record) return false;
  const std::optional<CutOffRename> rename = ParseRenameFile(*journal);
  if (!rename) return false;
  // The rename is tried on a copy of the record. If the record names ALICE and BOB and the journal
  // turns ALICE into ALICIA, a history headed by ALICIA and BOB is this game's after all.
  GameRecord renamed = *game.record;
  for (std::string* name : {&renamed.Player1Name, &renamed.Player2Name}) {
    if (*name == rename->old_name) *name = rename->new_name;
  }
  Result<std::string> text = look.files().ReadFile(GameSideFileName(game.number, kHistorySuffix));
  // The inequality rules out a rename of somebody who is not in this game: it would change nothing
  // here, and so could not explain a foreign history.
  return text && renamed != *game.record && HistoryBelongsTo(*text, HistoryHeader(renamed));
}

void CheckHistory(ConsoleLook& look, const GameFiles& game, const FolderSettings& settings,
                  CheckFindings& findings) {
  const std::string name = GameSideFileName(game.number, kHistorySuffix);
  // Worked out before the cases, since the fate of the history depends on whether its game goes in
  // the same run.
  const bool deleted = DailyRunDeletes(game, settings, look.clock().Now().date);
  if (!game.history) {
    findings.problems.push_back({name, "cannot be read " + ErrorNumberText(game.history.number()),
                                 HistoryAction(look, game, deleted, false, true, settings)});
  } else if (game.history->Foreign && RenamedByCutOffRename(look, game)) {
    findings.problems.push_back({name, "names the new name of the rename in MARVOLEN.REN",
                                 "the rename is finished first, and the history stays the game's"});
  } else if (game.history->Foreign) {
    findings.problems.push_back({name,
                                 "belongs to another game (its first line names other players)",
                                 HistoryAction(look, game, deleted, true, false, settings)});
  } else if (!game.history_fits) {
    findings.problems.push_back({name,
                                 "cannot be this game's: its moves do not lead to the game's board",
                                 HistoryAction(look, game, deleted, false, false, settings)});
  } else if (game.history->BadLines > 0) {
    findings.problems.push_back({name,
                                 std::to_string(game.history->BadLines) + " lines cannot be read",
                                 "every reader skips them; left as it is"});
  }
}

void CheckEnding(const GameFiles& game, CheckFindings& findings) {
  const std::string name = GameSideFileName(game.number, kEndingSuffix);
  // The order matters: whether the result is unsaved is asked only of an ending that was read, is
  // this game's and has no bad lines. An ending that passes every test adds nothing.
  if (!game.ending) {
    findings.problems.push_back({name, "cannot be read " + ErrorNumberText(game.ending.number()),
                                 "logged; the game keeps its next code"});
  } else if (game.ending->Foreign) {
    findings.problems.push_back(
        {name, "belongs to another game (its first line names other players)",
         "read by nobody; replaced by the game's next draw offer or result"});
  } else if (game.ending->BadLines > 0) {
    findings.problems.push_back({name,
                                 std::to_string(game.ending->BadLines) + " lines cannot be read",
                                 "every reader skips them; left as it is"});
  } else if (game.ending->Unsaved) {
    findings.problems.push_back(
        {name, "holds a result whose save was cut off",
         game.league_file ? "left alone: a league game's result is not finished here"
                          : "finished: its scoreboard line if missing, then the record"});
  }
}

void CheckLeague(const GameFiles& game, CheckFindings& findings) {
  // Success covers a game with no league file too: the value is then an empty optional.
  if (game.league) return;
  // For a damaged file the detail may start with the file name and ": ". Those are cut off, the 2
  // being the colon and the space, so that the reason reads on after "is".
  const std::string detail = game.league.error().detail;
  const std::string name = LeagueFileName(game.number);
  findings.problems.push_back(
      {name,
       game.league.number() == kDamagedFile && detail.starts_with(name + ": ")
           ? "is " + detail.substr(name.size() + 2)
           : "cannot be read " + ErrorNumberText(game.league.number()),
       "kept with its game, which the door will not open; no deadline, the idle limit deletes it"});
}

void CheckComputerSeat(const GameFiles& game, CheckFindings& findings) {
  // As with the league file, a damaged seat file is told apart from one that could not be read,
  // and neither stops the other checks.
  if (game.computer) return;
  findings.problems.push_back(
      {GameSideFileName(game.number, kComputerSuffix),
       game.computer.number() == kDamagedFile
           ? "is not a computer seat of this game"
           : "cannot be read " + ErrorNumberText(game.computer.number()),
       "kept with its game (renamed and deleted with it); the door lets nobody play the seat"});
}

// Game `number` and its side files; the games found go into `games` for the index's check.
void CheckGame(ConsoleLook& look, int number, const FolderSettings& settings,
               CheckFindings& findings, std::vector<GameSeen>& games) {
  const std::string name = GameFileName(number);
  // With no game file, any side files left over are the finding. The entry in `games` stays as it
  // was made, saying that no game was seen.
  if (!look.files().Exists(name)) {
    for (FileProblem& problem : SideFilesWithoutGame(look.files(), number)) {
      findings.problems.push_back(std::move(problem));
    }
    return;
  }
  Result<GameFiles> game = ReadGameFiles(look, number);
  if (!game) {
    findings.not_looked.push_back(name +
                                  (game.number() == kPermissionDenied
                                       ? ": in use - busy"
                                       : ": cannot be read " + ErrorNumberText(game.number())));
    // Marked as existing although its record is unknown, so that the index check can tell a game
    // in use from one that is gone.
    games[static_cast<std::size_t>(number)].exists = true;
    return;
  }
  // Noted before the limit is tested, so that a game past the limit is in the table as well.
  games[static_cast<std::size_t>(number)] = GameSeen{true, game->record};
  if (number > settings.max_games) {
    findings.problems.push_back(
        {name, "is past the configuration's " + std::to_string(settings.max_games) + " games",
         "not looked at: left out of the index it writes"});
  }
  if (std::optional<FileProblem> problem = RecordProblem(number, game->bytes)) {
    findings.problems.push_back(std::move(*problem));
  }
  // The side files are judged against the record's players and board; without a record there is
  // nothing to hold them against.
  if (!game->record) return;
  if (game->history_file) CheckHistory(look, *game, settings, findings);
  CheckEnding(*game, findings);
  CheckLeague(*game, findings);
  CheckComputerSeat(*game, findings);
}

// A rename of mvkill --rename that a kill cut off: its games may name either name until the daily
// run (or --rename run again) finishes it, before anything else.
void CheckRename(ConsoleLook& look, CheckFindings& findings) {
  Result<std::string> text = look.files().ReadFile(kRenameFileName);
  if (!text) {
    // No journal is the normal case and adds nothing; any other failure is reported, since a
    // rename may be waiting in it.
    if (text.number() != kFileNotFound) {
      findings.problems.push_back({kRenameFileName,
                                   "cannot be read " + ErrorNumberText(text.number()),
                                   "it tries to finish the rename it names before its scan"});
    }
    return;
  }
  const std::optional<CutOffRename> rename = ParseRenameFile(*text);
  if (!rename) {
    findings.problems.push_back({kRenameFileName, "names no rename", "removed before its scan"});
    return;
  }
  findings.problems.push_back(
      {kRenameFileName,
       "is a rename of " + rename->old_name + " to " + rename->new_name +
           " cut off by a kill (a game may name " + rename->old_name + " in its record and " +
           rename->new_name + " in its history)",
       "the rename is finished before its scan (as mvkill --rename run again would), so the "
       "history is not set aside"});
}

}  // namespace

CheckFindings CheckFolder(ConsoleLook& look) {
  CheckFindings findings;
  FolderSettings settings;
  // The two settings checks must come before the games: they fill `settings`, which CheckGame and
  // the predictions read.
  CheckConfiguration(look, findings, settings);
  CheckExtensions(look, findings, settings);
  CheckRename(look, findings);
  // One place more than there are games, so a game number is its own index; place 0 is unused.
  std::vector<GameSeen> games(kMaxGameNumber + 1);
  // Runs to the highest number there can be, not to the configured limit, or games past that limit
  // would never be found.
  for (int number = 1; number <= kMaxGameNumber; ++number) {
    CheckGame(look, number, settings, findings, games);
  }
  CheckIndex(look, games, findings);
  CheckScoreboard(look, findings);
  CheckLeagueSerial(look, findings);
  return findings;
}

int ReportFindings(const CheckFindings& findings, std::ostream& out) {
  for (const FileProblem& problem : findings.problems) {
    // The texts are CP437 made printable (a name from the index, a section of MARVOLEN.INI).
    out << ConsoleText(problem.file) << " " << ConsoleText(problem.what)
        << " - the daily run: " << ConsoleText(problem.action) << "\n";
  }
  for (const std::string& file : findings.not_looked)
    out << ConsoleText(file) << " - not checked\n";
  // Two problems and one unread file give "2 problems found; 1 file could not be checked." The
  // clean message needs both lists empty, so with no problems and one unread file the line begins
  // "0 problems found".
  const std::size_t count = findings.problems.size();
  if (count == 0 && findings.not_looked.empty()) {
    out << "No problems found.\n";
  } else {
    out << count << (count == 1 ? " problem" : " problems") << " found";
    if (!findings.not_looked.empty()) {
      out << "; " << findings.not_looked.size()
          << (findings.not_looked.size() == 1 ? " file" : " files") << " could not be checked";
    }
    out << ".\n";
  }
  out.flush();
  // A file not looked at outranks problems in the exit status, because the check is then
  // incomplete whatever else it found.
  if (!findings.not_looked.empty()) return kCheckNotLooked;
  return count == 0 ? kCheckHealthy : kCheckProblems;
}

int RunCheck(ConsoleLook& look, std::ostream& out) {
  return ReportFindings(CheckFolder(look), out);
}

}  // namespace marvolen
