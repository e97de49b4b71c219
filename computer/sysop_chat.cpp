/*
 * Brackets a sysop chat with an opening and a closing line; each function calls GetTime before it
 * reads TimeText for its line.
 */
#include "computer/sysop_chat.h"

namespace marvolen {

void OpenSysopChat(DoorContext& context) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.GetTime();
  door.ShowLine();
  // Raised after the empty line, directly before the line it is for.
  context.state.AlertFlag = 1;
  door.ShowLine(kWhite, "Sysop CHAT active at " + context.state.TimeText);
}

void CloseSysopChat(DoorContext& context, double pause_seconds) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.Pause(pause_seconds);
  door.GetTime();
  context.state.AlertFlag = 1;
  door.ShowLine(kWhite, "Sysop CHAT ended at " + context.state.TimeText);
  door.Pause(1);
}

}  // namespace marvolen
