/*
 * Holds the table that RunMenu searches from the top after each command prompt; the matching row
 * gives the section to store in the context and the handler to call.
 */
#include "door/commands.h"

#include "door/help.h"
#include "door/leaving.h"
#include "door/menu.h"
#include "door/switches.h"
#include "door/sysop_page.h"
#include "lobby/begin_game.h"
#include "lobby/game_status.h"
#include "lobby/join_game.h"
#include "lobby/list_games.h"
#include "lobby/view_game.h"
#include "play/make_move.h"

namespace marvolen {

const std::array<Command, 13>& MenuCommands() {
  // The size is repeated in the header: a row too many does not compile, and a missing one leaves
  // an empty reply with a null handler.
  static constexpr std::array<Command, 13> kCommands{{
      {"H", kSectionHelp, &HelpCommand},
      {"X", kSectionMenu, &ExpertModeCommand},
      {"M", kSectionMakeMove, &MakeMoveCommand},
      {"B", kSectionBegin, &BeginGameCommand},
      {"V", kSectionView, &ViewGameCommand},
      {"J", kSectionJoin, &JoinGameCommand},
      {"L", kSectionList, &ListGamesCommand},
      {"Q", kSectionQuit, &QuitCommand},
      {"Y", kSectionStatus, &GameStatusCommand},
      {"G", kSectionGoodbye, &GoodbyeCommand},
      {"P", kSectionPage, &PageSysopCommand},
      {"?", kSectionMenu, &RedrawMenu},
      {"C", kSectionMenu, &ColorCommand},
  }};
  return kCommands;
}

}  // namespace marvolen
