#pragma once
// The state of one maintenance run, passed to each of its steps.
#include <memory>
#include <string>
#include <string_view>

#include "common/extension_settings.h"
#include "common/file_names.h"
#include "common/result.h"
#include "maint/maintenance_run.h"
#include "maint/maintenance_settings.h"

namespace marvolen {

inline constexpr int kIdleLimitDays = 45;
// The short pauses of the no-games ending and of the error report, in seconds.
inline constexpr double kShortPause = 0.4;

// Program sections shown in the error report's first row.
enum MaintenanceSection : int {
  kMaintenanceStartup = 1,
  kMaintenanceScan = 2,
  kMaintenanceDelete = 3,
  kMaintenanceRename = 4,
  kMaintenanceAsciiBulletin = 5,
  kMaintenanceAnsiBulletin = 6,
  kMaintenanceIndex = 7,
  kMaintenanceNoGames = 8,
  kMaintenanceHtmlBulletin = 9,
};

// Console colours of the run.
inline constexpr int kColorNormal = 7;
inline constexpr int kColorGreen = 10;
inline constexpr int kColorCyan = 11;
inline constexpr int kColorMagenta = 13;
inline constexpr int kColorYellow = 14;

struct MaintenanceRun {
  explicit MaintenanceRun(const MaintenanceContext& context)
      : files(context.files),
        clock(context.clock),
        random(context.random),
        console(context.console),
        errors(context.errors),
        sample_config(context.sample_config),
        open_directory(context.open_directory) {}

  FileSystem& files;
  Clock& clock;
  RandomSource& random;
  Console& console;
  std::ostream* errors;          // for Explain; may be null
  std::string sample_config;     // may be empty
  OpenDirectory open_directory;  // the league's fileboxes; may be empty

  MaintenanceSettings settings;
  ExtensionSettings extensions;  // MARVOLEN.INI, read at start-up
  int NotFoundFlag = 0;  // a file to open did not exist; the opening step tests and clears it
  int LockedFlag = 0;    // a file was held by another program; never cleared
  int section = kMaintenanceStartup;
  bool files_changed = false;          // a game file has been deleted or renamed
  std::unique_ptr<FileLock> run_lock;  // every byte of MARVOLEN.LCK, once taken

  // Appends `text` and CR LF to the activity log as one write, with no prefix.
  Status Log(std::string_view text) {
    return files.Append(kLogFileName, std::string(text) + "\r\n");
  }
  // One line on standard error, saying why the run could not start (nothing when there is none).
  void Explain(std::string_view line) {
    if (errors == nullptr) return;
    *errors << "mvkill: " << line << "\n";
    errors->flush();
  }
  void Pause() {
    console.Flush();
    clock.Sleep(kShortPause);
  }
};

// The error handler for a failed open: 53 sets NotFoundFlag, 70 sets LockedFlag, and both return
// true (the step goes on and tests its flag); any other failure returns false for the report.
bool OnMaintenanceError(MaintenanceRun& run, const Status& failure);

// Removes `name`; a file that is not there counts as removed (NotFoundFlag is left clear).
Status RemoveIfPresent(MaintenanceRun& run, const std::string& name);

}  // namespace marvolen
