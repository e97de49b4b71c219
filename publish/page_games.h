#pragma once
// The games of the web bulletin: each bulletin row with what its game file adds (the board, the
// time of the last move) and, with the history kept, the last turn from MARVOLEN.nnn.HIS. Used by
// the door's quit command and by the maintenance run.
#include <vector>

#include "platform/files.h"
#include "publish/bulletin.h"
#include "publish/html_bulletin.h"

namespace marvolen {

// What a failed read of a game file or its history does.
enum class PageReadFailure {
  kSkip,  // that game has no board on the page: the door's quit
  kStop,  // the error is returned: the maintenance run, whose every read error stops it
};

// One PageGame per row, in order. A game file is read under its shared view lock; one held by a
// player in a game just now is read as it stands (a save is one write of the whole record). A
// missing or damaged file, or one that holds two other players than the row names (a game
// renumbered meanwhile), gives no board; the page then says the board cannot be read. Any other
// failure of a game file is handled as `on_failure` says. A history that cannot be read only
// leaves out the game's last turn.
Result<std::vector<PageGame>> PageGamesFor(FileSystem& files, const std::vector<BulletinRow>& rows,
                                           bool history_kept, PageReadFailure on_failure);

}  // namespace marvolen
