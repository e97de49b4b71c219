#pragma once
// The games of the web bulletin: each bulletin row with what its game file adds (the board, the
// time of the last move) and, with the history kept, the last turn from MARVOLEN.nnn.HIS. Used by
// the door's quit command and by the maintenance run.
#include <vector>

#include "platform/files.h"
#include "publish/bulletin.h"
#include "publish/html_bulletin.h"

namespace marvolen {

// One PageGame per row, in order. A game file is read under its shared view lock; one held by a
// player in a game just now is read as it stands (a save is one write of the whole record). A
// file that cannot be read, is damaged, or holds two other players than the row names (a game
// renumbered meanwhile) gives no board; a history that cannot be read gives no last turn. Nothing
// here fails: the page then says the board cannot be read.
std::vector<PageGame> PageGamesFor(FileSystem& files, const std::vector<BulletinRow>& rows,
                                   bool history_kept);

}  // namespace marvolen
