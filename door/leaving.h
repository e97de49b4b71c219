#pragma once
// Leaving the door: "G" says goodbye and hangs up; "Q" rewrites the bulletins and goes back to
// the BBS. Both end the call through ExitDoor.
#include "play/door_context.h"

namespace marvolen {

Next GoodbyeCommand(DoorContext& context);
Next QuitCommand(DoorContext& context);

// Loads the index and writes the ASCII and the ANSI bulletin (each unless "NULL"), one dot per
// row to the caller on the open line.
void UpdateBulletins(DoorContext& context);

}  // namespace marvolen
