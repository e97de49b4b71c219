#pragma once
// "A" ([access] words): turns the board in words on or off for the caller, at once and for his
// next calls (session/words_choice.h).
#include "session/door_context.h"

namespace marvolen {

Next AccessibleBoardCommand(DoorContext& context);

}  // namespace marvolen
