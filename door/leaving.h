#pragma once
// Leaving the door: "G" says goodbye and hangs up; "Q" rewrites the bulletins and goes back to
// the BBS. Both end the call through ExitDoor.
#include "session/door_context.h"

namespace marvolen {

// What G shows and logs when the BBS keeps the caller's line (a door on standard I/O).
inline constexpr const char* kLineKeptNotice =
    "The door cannot hang up this line: log off at the BBS to hang up.";
inline constexpr const char* kLineKeptLog =
    "The BBS kept the line: a door on standard I/O cannot hang up";

Next GoodbyeCommand(DoorContext& context);
Next QuitCommand(DoorContext& context);

// Loads the index and writes the ASCII and the ANSI bulletin (each unless "NULL"), one dot per
// row to the caller on the open line.
void UpdateBulletins(DoorContext& context);

}  // namespace marvolen
