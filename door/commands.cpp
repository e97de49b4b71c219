#include "door/commands.h"

#include "door/menu.h"

namespace marvolen {

const std::array<Command, 13>& MenuCommands() {
  static constexpr std::array<Command, 13> kCommands{{
      {"H", kSectionHelp, nullptr},
      {"X", kSectionMenu, nullptr},
      {"M", kSectionMakeMove, nullptr},
      {"B", kSectionBegin, nullptr},
      {"V", kSectionView, nullptr},
      {"J", kSectionJoin, nullptr},
      {"L", kSectionList, nullptr},
      {"Q", kSectionQuit, nullptr},
      {"Y", kSectionStatus, nullptr},
      {"G", kSectionGoodbye, nullptr},
      {"P", kSectionPage, nullptr},
      {"?", kSectionMenu, &RedrawMenu},
      {"C", kSectionMenu, nullptr},
  }};
  return kCommands;
}

}  // namespace marvolen
