#include "maint/maintenance_run.h"

#include <sstream>

#include "common/door_config.h"
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "game/game_index.h"
#include "interbbs/league_heal.h"
#include "maint/console_rename.h"
#include "maint/deadlines.h"
#include "maint/error_report.h"
#include "maint/maintenance_state.h"
#include "maint/renumber.h"
#include "maint/scan.h"
#include "maint/startup.h"
#include "maint/toss.h"

namespace marvolen {
namespace {

// Every error that is not a held file during the scan: the report, the index brought back in
// step with the game files when some were already deleted or renamed, the completion line.
int StopWithReport(MaintenanceRun& run, const Error& error) {
  (void)run.Log(ErrorLogLine(error.number, run.section, {}, error.detail));
  ShowErrorReport(run, error.number, run.section, {});
  if (run.files_changed) (void)RebuildIndexFromFiles(run);
  FinishRun(run);
  return kRunStopped;
}

int StopLocked(MaintenanceRun& run) {
  ShowLockedFileAbort(run);
  FinishRun(run);
  return kRunStopped;
}

int NoGamesEnding(MaintenanceRun& run) {
  run.section = kMaintenanceNoGames;
  Console& console = run.console;
  console.SetColor(kColorYellow);
  console.PrintLine();
  console.PrintLine("No games are presently underway...");
  Status logged = run.Log("No games are presently underway...");
  if (!logged) return StopWithReport(run, logged.error());
  console.SetColor(kColorMagenta);
  console.Print("You don't need me...");
  run.Pause();
  console.SetColor(kColorGreen);
  console.Print("quitting..");
  run.Pause();
  console.SetColor(kColorCyan);
  console.PrintLine("sob sob.");
  console.SetColor(kColorNormal);
  Status removed = RemoveIfPresent(run, kIndexFileName);
  // Durably gone: an index that came back after a power cut would list games that are not there.
  if (removed) removed = run.files.SyncDirectory();
  if (!removed) return StopWithReport(run, removed.error());
  FinishRun(run);
  return kRunCompleted;
}

// The folder that holds `path` ("." for a bare name), resolved; empty when it cannot be.
std::string FolderOf(FileSystem& files, const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return files.CanonicalPath(".");
  return files.CanonicalPath(slash == 0 ? "/" : path.substr(0, slash));
}

// True when the working directory holds a file of the games: the configuration, the index, the
// scoreboard, the help file or a game. The log and the lock file do not count: an mvkill started
// here before (say with a configuration path that named no file) leaves both behind, and they
// would make a stray folder pass for the game folder.
bool HoldsMarvolenFiles(FileSystem& files) {
  for (const char* name : {kConfigFileName, kIndexFileName, kScoreboardFileName, kHelpFileName}) {
    if (files.Exists(name)) return true;
  }
  for (int number = 1; number <= kMaxGameNumber; ++number) {
    if (files.Exists(GameFileName(number))) return true;
  }
  return false;
}

// A configuration named in another folder, run from a folder without a single Marvolen file:
// the run would find no games, report success and leave a lock file and a log behind. It says
// so instead, before anything is written.
bool StartedInTheWrongFolder(MaintenanceRun& run, const std::string& config_path) {
  if (config_path.empty() || !run.files.Exists(config_path)) return false;
  const std::string here = run.files.CanonicalPath(".");
  const std::string there = FolderOf(run.files, config_path);
  if (here.empty() || there.empty() || here == there || HoldsMarvolenFiles(run.files)) {
    return false;
  }
  std::size_t slash = config_path.find_last_of('/');
  std::string name = slash == std::string::npos ? config_path : config_path.substr(slash + 1);
  std::string command = "cd " + there + " && mvkill";
  if (name != kConfigFileName) command += " " + name;
  run.Explain(PrintableText(config_path) + " is in " + PrintableText(there) +
              ", but this folder, " + PrintableText(here) +
              ", holds no Marvolen files: nothing was done");
  run.Explain("mvkill works on the games of the folder it is started in; run: " +
              PrintableText(command));
  return true;
}

// With league play on, the packets binkd brought are applied before the games are scanned, so
// that the day's expiry and renumbering see them; the toss's summary goes to the console.
void TossFirst(MaintenanceRun& run, const MaintenanceContext& context) {
  const InterBbsSettings& league = run.extensions.interbbs;
  if (!context.open_directory || !league.LeaguePlayOn() || league.inbound.empty()) return;
  std::ostringstream out;
  (void)RunToss(run.files, context.open_directory, run.clock, out);
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) run.console.PrintLine(line);
}

// The console's and the log's lines of a rename finished for a run cut off (mvkill --rename).
void FinishRenameFirst(MaintenanceRun& run) {
  if (!run.files.Exists(kRenameFileName)) return;
  std::ostringstream out;
  FinishCutOffRename(run.files, run.clock, out);
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) run.console.PrintLine(line);
}

// What killed writers of the index, the bulletins and the web page left behind; under the run's
// lock no door writes the index, and a door that writes a bulletin now holds its own temporary
// file.
void RemoveKilledWritersLeftovers(MaintenanceRun& run, const MaintenanceContext& context) {
  // The game folder's (the index, the league files) all at once: a league file of a game gone
  // since, or the board's serial, is not always written again under its name.
  run.files.RemoveAllLeftoverTemporaries();
  for (const std::string* bulletin : {&run.settings.AsciiBulletin, &run.settings.AnsiBulletin}) {
    if (*bulletin != "NULL") run.files.RemoveLeftoverTemporaries(*bulletin);
  }
  if (!run.extensions.web.html_bulletin.empty()) {
    run.files.RemoveLeftoverTemporaries(run.extensions.web.html_bulletin);
  }
  // And the league's kept packets, each written once under its own name.
  if (const std::string sent = run.files.CanonicalPath(kSentFolder); !sent.empty()) {
    context.open_directory(sent)->RemoveAllLeftoverTemporaries();
  }
}

}  // namespace

int RunMaintenance(const MaintenanceContext& context, const std::string& config_path) {
  MaintenanceRun run(context);
  if (StartedInTheWrongFolder(run, config_path)) return kRunWrongFolder;
  Result<StartOutcome> started = StartMaintenance(run, config_path);
  if (!started) return StopWithReport(run, started.error());
  if (*started == StartOutcome::kNoConfiguration) return kRunNoConfiguration;
  if (*started == StartOutcome::kUnwritable) return kRunUnwritable;
  TossFirst(run, context);

  // Every byte of the lock file, for the rest of the run. A door that holds a game's byte keeps
  // it from us; the scan then finds which game that is and stops there.
  Result<std::unique_ptr<FileLock>> lock =
      run.files.TryLock(0, kAllLockBytes, LockKind::kExclusive);
  if (lock) {
    run.run_lock = std::move(lock).value();
  } else if (lock.number() != kPermissionDenied) {
    return StopWithReport(run, lock.error());
  }

  // A caller's rename cut off by a kill is finished before the scan reads the games.
  if (run.run_lock) FinishRenameFirst(run);

  Result<ScanTable> scanned = ScanGames(run);
  if (!scanned) {
    if (run.LockedFlag) return StopLocked(run);
    return StopWithReport(run, scanned.error());
  }
  // Held by a door, though not through any game's byte (the index, while a game is begun).
  if (!run.run_lock) {
    run.LockedFlag = 1;
    return StopLocked(run);
  }
  RemoveKilledWritersLeftovers(run, context);
  ScanTable& table = *scanned;
  // A league send of the door cut off by a kill (the toss above heals it too, when it runs).
  HealFolderSends(
      run.files, run.extensions.interbbs, context.open_directory,
      [&run](const std::string& line) { (void)run.Log(line); },
      run.extensions.rules.EndingsMayTell());
  if (table.empty()) return NoGamesEnding(run);

  Status deadlines = ApplyDeadlines(run, table);
  if (!deadlines) return StopWithReport(run, deadlines.error());
  Status deleted = DeleteMarkedGames(run, table);
  if (!deleted) return StopWithReport(run, deleted.error());
  Result<KeptTable> kept = RenumberGames(run, table);
  if (!kept) return StopWithReport(run, kept.error());
  Status bulletins = WriteMaintenanceBulletins(run, *kept);
  if (!bulletins) return StopWithReport(run, bulletins.error());
  Status index = RebuildGameIndex(run, *kept);
  if (!index) return StopWithReport(run, index.error());
  FinishRun(run);
  return kRunCompleted;
}

}  // namespace marvolen
