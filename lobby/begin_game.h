#pragma once
// B: begin a new game with the caller as player 1 and leave it waiting for a second player.
#include "session/door_context.h"

namespace marvolen {

// Creates the game after the last index entry and appends its entry. Game files after the last
// entry that the index does not list (a begin cut off before its entry) are adopted first: each
// gets its entry from the file and the new game takes the next number. A door whose slots are
// all taken is refused and nothing is written. The index stays locked from reading its count to
// writing the new entry, so two nodes never get one number.
Next BeginGameCommand(DoorContext& context);

}  // namespace marvolen
