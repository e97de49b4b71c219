#pragma once
// The two messages a game command shows when it cannot use a game file: one held by another
// caller for longer than the retries wait, and one whose bytes are not a valid record.
#include <string>

#include "play/door_context.h"

namespace marvolen {

// "Sorry, somebody is already in that game.  Try again later!" as an emphasised line, then a key
// wait. The caller goes back to the main menu.
void ShowGameBusy(DoorContext& context);

// "That game file is damaged, please tell your Sysop!" as one line, and a log line naming
// `file_name`. Nothing is saved back.
void ShowGameDamaged(DoorContext& context, const std::string& file_name);

}  // namespace marvolen
