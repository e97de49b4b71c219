#pragma once
// [rules] days_per_move in the daily run: games whose side to move let the deadline pass, lost on
// time. A league game is judged by its home board alone (maint/scan.h says which are overdue).
#include "common/result.h"
#include "maint/maintenance_state.h"
#include "maint/scan.h"

namespace marvolen {

// Every Overdue game goes to the side that was not to move: the result is decided in the ending
// file (its TIME line), then the scoreboard's line, then the record saved finished (GameOver 1,
// stamped with the run's date, so it is kept like any finished game), and a log line. A league
// game of this board's home tells the other player's board by a `time-lost` kept before the save.
// Needs the run's lock.
Status ApplyDeadlines(MaintenanceRun& run, ScanTable& table);

}  // namespace marvolen
