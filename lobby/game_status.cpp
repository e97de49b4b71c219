#include "lobby/game_status.h"

#include <algorithm>
#include <string>

#include "common/game_file_name.h"
#include "lobby/game_access.h"

namespace marvolen {
namespace {

void AppendNumber(std::string& list, int number) { list += " " + std::to_string(number) + ","; }

}  // namespace

Next ShowGameStatus(DoorContext& context, bool startup) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowText("Searching your present status...");
  context.LoadIndex(kSectionStatus, context.table);

  // Every entry up to MaxGames is looked at, not only the loaded ones; the load clears the rest.
  int last = std::clamp(context.config.MaxGames, 0, kMaxGameNumber);
  std::string caller = context.StoredCallerName();
  std::string list;
  for (int number = 1; number <= last; ++number) {
    const IndexEntry& entry = context.table.entry(number);
    if (entry.PlayerOne == caller) {
      if (entry.NextCode == "PL1") AppendNumber(list, number);
    } else if (entry.PlayerTwo == caller) {
      if (entry.NextCode == "PL2") AppendNumber(list, number);
    }
  }
  door.ShowLine();
  door.ShowLine();
  if (!list.empty()) {
    door.ShowLine(kCyan, "Yo! It's your move in game:" + list + " that's it.");
  } else {
    door.ShowLine(kCyan, "Gee!  It's not your move in any of our games today.");
  }

  list.clear();
  door.ShowLine();
  for (int number = 1; number <= last; ++number) {
    if (context.table.entry(number).NextCode == "---") AppendNumber(list, number);
  }
  if (!list.empty()) {
    door.ShowLine(kWhite,
                  "The following games need a Player to get going:" + list + " and that's it.");
  }
  door.ShowLine();
  door.WaitKey();
  return startup ? Next::kPrompt : Next::kMenu;
}

Next GameStatusCommand(DoorContext& context) { return ShowGameStatus(context, false); }

}  // namespace marvolen
