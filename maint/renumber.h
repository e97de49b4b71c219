#pragma once
// Renumbering the game files that remain, the maintenance bulletins and the new game index.
#include <vector>

#include "common/result.h"
#include "game/game_index.h"
#include "maint/maintenance_state.h"
#include "maint/scan.h"
#include "publish/bulletin.h"

namespace marvolen {

// The entries that were not marked, in ascending order of their old numbers: kept entry j (from
// 1) becomes game j.
using KeptTable = std::vector<ScanEntry>;
KeptTable KeptGames(const ScanTable& table);

// Renames the file of kept entry j to MARVOLEN.j wherever the name differs, printing a dot for
// each, with a rename that never overwrites: a target that exists stops the run (error 58).
// Returns the kept table with the new file names.
Result<KeptTable> RenumberGames(MaintenanceRun& run, const ScanTable& table);

// The new index from the kept entries: names, next code, move text, and a drawn side of 1 for
// entry 1 when its Reserved character is "Y" (2 otherwise) and 1 or 2 at random for every other.
GameTable BuildGameTable(const KeptTable& kept, RandomSource& random);

// The bulletin rows: kept entry j as game j.
std::vector<BulletinRow> BulletinRowsFromKept(const KeptTable& kept);

// Both bulletins (a name of "NULL" is skipped), then the web page when MARVOLEN.INI names one,
// each announced on the console and in the log.
Status WriteMaintenanceBulletins(MaintenanceRun& run, const KeptTable& kept);

// "Creating new Index file ." and a dot per entry; the index is replaced whole, never missing.
Status RebuildGameIndex(MaintenanceRun& run, const KeptTable& kept);

// After an error that stopped a run which had already deleted or renamed game files: the index
// made anew from the game files as they now stand, entry k from MARVOLEN.k up to the highest
// game file found. A number without a readable game file gets an entry with no players, so every
// entry still describes the file of its own number.
Status RebuildIndexFromFiles(MaintenanceRun& run);

}  // namespace marvolen
