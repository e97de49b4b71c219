#pragma once
// The archive of finished games ([history] archive = PATH): the daily run adds each finished
// game it deletes to the archive as one PDN game, before it deletes it.
#include <ostream>
#include <string>

#include "common/result.h"
#include "maint/maintenance_state.h"
#include "maint/scan.h"
#include "play/pdn.h"

namespace marvolen {

// Game `number` as the PDN writer takes it: the record, its history (unreadable lines are left
// out) and its index next code. Missing: 53; held: 70; damaged: kDamagedFile.
Result<PdnSource> ReadPdnSource(FileSystem& files, int number, const std::string& bbs_name);

// Appends `entry`'s game to the archive with one write and logs "MARVOLEN.004 archived to
// MARVOLEN.PDN". The same game already at the end of the archive (a run killed between the
// archive and the deletion) is not added twice.
Status ArchiveGame(MaintenanceRun& run, const ScanEntry& entry);

// mvkill --pdn N [CONFIG]: game N as PDN on `out`. The BBS name comes from the configuration
// (empty path: MARVOLEN.CFG; none: "?"). Returns the exit status; a reason on `errors`.
// A number that is not 1 to 100: kPdnUsage.
inline constexpr int kPdnExported = 0;
inline constexpr int kPdnNoGame = 1;  // no such game, held by a caller, or damaged
inline constexpr int kPdnUsage = 64;
int ExportPdn(FileSystem& files, const std::string& number_text, const std::string& config_path,
              std::ostream& out, std::ostream& errors);

}  // namespace marvolen
