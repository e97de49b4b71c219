#pragma once
// L: the table of every game in the index, 20 rows to a page.
#include "session/door_context.h"

namespace marvolen {

// Loads the index and lists number, players, next code and move text of each game.
Next ListGamesCommand(DoorContext& context);

}  // namespace marvolen
