#include "door/commands.h"

#include "door/help.h"
#include "door/menu.h"
#include "door/switches.h"
#include "door/sysop_page.h"

namespace marvolen {

const std::array<Command, 13>& MenuCommands() {
  static constexpr std::array<Command, 13> kCommands{{
      {"H", kSectionHelp, &HelpCommand},
      {"X", kSectionMenu, &ExpertModeCommand},
      {"M", kSectionMakeMove, nullptr},
      {"B", kSectionBegin, nullptr},
      {"V", kSectionView, nullptr},
      {"J", kSectionJoin, nullptr},
      {"L", kSectionList, nullptr},
      {"Q", kSectionQuit, nullptr},
      {"Y", kSectionStatus, nullptr},
      {"G", kSectionGoodbye, nullptr},
      {"P", kSectionPage, &PageSysopCommand},
      {"?", kSectionMenu, &RedrawMenu},
      {"C", kSectionMenu, &ColorCommand},
  }};
  return kCommands;
}

}  // namespace marvolen
