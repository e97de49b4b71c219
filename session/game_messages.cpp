#include "session/game_messages.h"

namespace marvolen {

void ShowGameMissing(DoorContext& context) {
  context.state.AlertFlag = 1;
  context.door.ShowLine("Whoops!  I can't seem to locate that game file, please tell your Sysop!");
  context.door.WaitKey();
}

void ShowGameBusy(DoorContext& context) {
  // On a line of its own: after the progress line and its retry dots it would run past the
  // screen's 80 columns.
  context.door.ShowLine();
  context.state.AlertFlag = 1;
  context.door.ShowLine("Sorry, somebody is already in that game.  Try again later!");
  context.door.WaitKey();
}

// Unlike the other two it doesn't wait for a key, so a command that needs the pause must add it.
void ShowGameDamaged(DoorContext& context, const std::string& file_name) {
  context.state.AlertFlag = 1;
  context.door.ShowLine("That game file is damaged, please tell your Sysop!");
  context.WriteLog("Game file " + file_name + " is damaged");
}

}  // namespace marvolen
