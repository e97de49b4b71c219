#pragma once
// "X" flips between the full and the short menu; "C" flips colour display.
#include "session/door_context.h"

namespace marvolen {

Next ExpertModeCommand(DoorContext& context);
Next ColorCommand(DoorContext& context);

}  // namespace marvolen
