#pragma once
// J: join a game that is waiting for a second player.
#include "session/door_context.h"

namespace marvolen {

// Offers the waiting games of the game table (as last loaded) one by one; the caller takes the
// free seat of the one accepted and becomes player 2. A game whose seat turns out to be taken
// when its file is read is refused, and nothing is changed.
Next JoinGameCommand(DoorContext& context);

}  // namespace marvolen
