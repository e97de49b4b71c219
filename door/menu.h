#pragma once
// The main menu and the command prompt.
#include "common/product.h"
#include "session/door_context.h"

namespace marvolen {

// Resets the current game and shows the full or short menu (by ExpertMode).
void ShowMenu(DoorContext& context);
// "?": the menu again.
Next RedrawMenu(DoorContext& context);
// The prompt with the minutes left; reads the reply into Reply.
void CommandPrompt(DoorContext& context);
// The menu loop: menu, prompt, dispatch, until a command leaves the door (ExitDoor throws).
[[noreturn]] void RunMenu(DoorContext& context);

}  // namespace marvolen
