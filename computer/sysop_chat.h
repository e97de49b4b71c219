#pragma once
// The chat window the door opens in the sysop's name: when a page is answered, and when the
// computer cannot move in the live game and types the sysop's thanks. What is typed in between
// is the caller's of these functions.
#include "session/door_context.h"

namespace marvolen {

// An empty line, the time, an empty line, then "Sysop CHAT active at " and the time as an alert.
void OpenSysopChat(DoorContext& context);

// The end of the typed line, a pause of `pause_seconds`, then "Sysop CHAT ended at " and the
// time as an alert, and a pause of one second.
void CloseSysopChat(DoorContext& context, double pause_seconds);

}  // namespace marvolen
