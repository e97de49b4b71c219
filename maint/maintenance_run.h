#pragma once
// mvkill, the daily maintenance run: start-up and configuration, the scan of the game files,
// deletion of given-up and idle games, renumbering, the bulletins and the new index.
//
// The run holds the maintenance lock (every byte of MARVOLEN.LCK) from before the scan to its
// end, so no door plays, begins or joins a game, or writes the index, while files are deleted and
// renamed; a door that wants one waits through its retries.
#include <ostream>
#include <string>

#include "interbbs/outbound.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"

namespace marvolen {

// What the run works with; owned by the program's top level.
struct MaintenanceContext {
  FileSystem& files;
  Clock& clock;
  RandomSource& random;
  Console& console;
  // Standard error: why a run could not start (the system's reason, where the sample
  // configuration is). Null: the console.
  std::ostream* errors = nullptr;
  // The installed sample MARVOLEN.CFG, for the message of a missing configuration; empty when
  // the program does not run from an installed tree.
  std::string sample_config = {};
  // Opens another directory (the league inbound and fileboxes): with league play on, the run
  // tosses the inbound first (mvkill --toss). Empty: no toss.
  OpenDirectory open_directory = {};
};

// Exit statuses of mvkill.
inline constexpr int kRunCompleted = 0;        // a full run, or the no-games ending
inline constexpr int kRunNoConfiguration = 1;  // the configuration file was missing
inline constexpr int kRunWrongFolder = 1;      // started outside the game folder: nothing done
inline constexpr int kRunUnwritable = 1;       // MARVOLEN.LCK cannot be written: nothing done
inline constexpr int kRunStopped = 2;          // a held file or an error stopped the run
inline constexpr int kRunUsage = 64;           // an unknown option: nothing done

// One whole run. `config_path` is the command-line tail; empty means MARVOLEN.CFG in the working
// directory. A configuration in another folder while the working directory holds no file of the
// games (a stray log or lock file left by an earlier run does not count) is a run started in the
// wrong place: it stops before writing anything, naming both folders and the command that would
// work.
int RunMaintenance(const MaintenanceContext& context, const std::string& config_path);

}  // namespace marvolen
