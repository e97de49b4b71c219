#pragma once
// Y: the caller's game status, also shown once at start-up.
#include "session/door_context.h"

namespace marvolen {

// Loads the index and shows the games in which it is the caller's move and the games that need
// a player, then waits for a key. Returns kMenu for the menu's "Y"; in start-up mode (`startup`)
// the start-up carries on with its own steps and kPrompt is returned unused.
Next ShowGameStatus(DoorContext& context, bool startup);

// The menu's "Y".
Next GameStatusCommand(DoorContext& context);

}  // namespace marvolen
