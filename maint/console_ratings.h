#pragma once
// mvkill --ratings: every rated player of the scoreboard, for sysops who publish the table
// elsewhere.
#include <ostream>

#include "platform/files.h"

namespace marvolen {

inline constexpr int kRatingsPrinted = 0;
inline constexpr int kRatingsUnreadable = 2;  // MARVOLEN.SCR could not be read

// mvkill --ratings [GAME-FOLDER]: the scoreboard's results replayed (publish/ratings_table.h),
// one line per rated player on `out`, tab-separated (rank, name, rating, RD, volatility, games,
// wins, draws, losses), whatever [ratings] says; nothing is changed, so a torn line of the
// scoreboard is told on `errors` (once each), not logged. No scoreboard: no lines, and 0.
int PrintRatings(FileSystem& game, std::ostream& out, std::ostream& errors);

}  // namespace marvolen
