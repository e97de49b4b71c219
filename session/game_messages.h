#pragma once
// The messages a game command shows when it cannot use a game file: one that is missing, one held
// by another caller for longer than the retries wait, and one whose bytes are not a valid record.
#include <string>

#include "session/door_context.h"

namespace marvolen {

// "Whoops!  I can't seem to locate that game file, please tell your Sysop!" as an alert, then a
// key wait.
void ShowGameMissing(DoorContext& context);

// "Sorry, somebody is already in that game.  Try again later!" as an emphasised line, then a key
// wait. The caller goes back to the main menu.
void ShowGameBusy(DoorContext& context);

// "That game file is damaged, please tell your Sysop!" as one line, and a log line naming
// `file_name`. Nothing is saved back.
void ShowGameDamaged(DoorContext& context, const std::string& file_name);

}  // namespace marvolen
