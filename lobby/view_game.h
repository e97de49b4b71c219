#pragma once
// V: look at the board of any game, or list the pairings.
#include "session/door_context.h"

namespace marvolen {

// Loops on its own prompt: "L" lists the pairings of the game table as last loaded (V does not
// load the index), a game number draws that game's board, Enter goes back to the menu.
Next ViewGameCommand(DoorContext& context);

}  // namespace marvolen
