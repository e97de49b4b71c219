/*
 * Flips two 0/1 settings, any value but 1 becoming 1, and tells the menu loop where to resume.
 */
#include "door/switches.h"

namespace marvolen {

Next ExpertModeCommand(DoorContext& context) {
  context.ExpertMode = context.ExpertMode == 1 ? 0 : 1;
  return Next::kMenu;
}

Next ColorCommand(DoorContext& context) {
  context.state.ColorMode = context.state.ColorMode == 1 ? 0 : 1;
  return Next::kPrompt;
}

}  // namespace marvolen
