#pragma once
// The archive of finished games ([history] archive = PATH): the daily run adds each finished
// game it deletes to the archive as one PDN game, before it deletes it.
#include <ostream>
#include <string>

#include "common/result.h"
#include "game/pdn.h"
#include "maint/maintenance_state.h"
#include "maint/scan.h"

namespace marvolen {

// What reading a game's history for its PDN found beyond the turns.
struct HistoryReading {
  int BadLines = 0;      // lines that could not be read, left out
  bool Foreign = false;  // the first line names another game: no turn was taken from it
  int ReadError = 0;     // the file is there but could not be read (57, 70...): no turns
};

// Game `number` as the PDN writer takes it: the record, its history (unreadable lines are left
// out, and said in `reading`) and its index next code. Missing: 53; held: 70; damaged:
// kDamagedFile. A history that cannot be read is not an error here: it is `reading.ReadError`.
Result<PdnSource> ReadPdnSource(FileSystem& files, int number, const std::string& bbs_name,
                                HistoryReading& reading);
// The same, where a history that cannot be read is the error returned.
Result<PdnSource> ReadPdnSource(FileSystem& files, int number, const std::string& bbs_name);

enum class ArchiveOutcome {
  kArchived,  // in the archive: the game and its files may go
  kKept,      // its history could not be read (or set aside): the game and history stay
};

// Appends `entry`'s game to the archive with one write and logs "MARVOLEN.004 archived to
// MARVOLEN.PDN". The same game already at the end of the archive (a run killed between the
// archive and the deletion) is not added twice. The history's skipped lines are logged on one
// line ("MARVOLEN.004.HIS: 2 lines could not be read and were skipped"); another game's history
// is not archived but set aside as MARVOLEN.004.HIS.LOST, so that deleting this game does not
// delete another game's moves. A history that cannot be read (or another game's with no .LOST
// name free) keeps the game: nothing is archived, one line says so, and the next run tries again.
Result<ArchiveOutcome> ArchiveGame(MaintenanceRun& run, const ScanEntry& entry);

// mvkill --pdn N [CONFIG]: game N as PDN on `out`. The BBS name comes from the configuration
// (empty path: MARVOLEN.CFG; none: "?"). Returns the exit status; a reason on `errors`.
// A number that is not 1 to 100: kPdnUsage.
inline constexpr int kPdnExported = 0;
inline constexpr int kPdnNoGame = 1;  // no such game, held by a caller, damaged, or its history
                                      // cannot be read
inline constexpr int kPdnUsage = 64;
int ExportPdn(FileSystem& files, const std::string& number_text, const std::string& config_path,
              std::ostream& out, std::ostream& errors);

}  // namespace marvolen
