/*
 * Holds the main menu as one constant table, from which both menus are drawn and a reply is
 * matched to its handler. The menu loop walks the rows through MenuCommands and passes each
 * through Offered, so a row switched off in the settings is neither shown nor answered. The full
 * menu takes its lines from MenuLineText, the short one its single line from ExpertLineText.
 */
#include "door/commands.h"

#include <array>

#include "door/accessible_board.h"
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
namespace {

bool WordsOffered(const ExtensionSettings& extensions) { return extensions.access.words; }

// The reply doubles as the first letter of the menu words: "B" and "egin a new game" join to
// "[B]egin a new game". Fields left off a row's end take their defaults, so "A" needs {} for the
// expert label to reach its last field. "?" has no words: it is answered but not listed.
constexpr auto kCommands = std::to_array<Command>({
    {"A",
     kSectionMenu,
     &AccessibleBoardCommand,
     "ccessible board On/Off",
     kWhite,
     {},
     &WordsOffered},
    {"B", kSectionBegin, &BeginGameCommand, "egin a new game and wait", kGreen},
    {"C", kSectionMenu, &ColorCommand, "olor On/Off", kCyan},
    {"G", kSectionGoodbye, &GoodbyeCommand, "oobye (Hang Up)", kMagenta},
    {"H", kSectionHelp, &HelpCommand, "elp with this Door", kGreen, "Help"},
    {"J", kSectionJoin, &JoinGameCommand, "oin a Game waiting for a player", kWhite},
    {"L", kSectionList, &ListGamesCommand, "ist the current Games, Players & who's move", kCyan},
    {"M", kSectionMakeMove, &MakeMoveCommand, "ake a move in a Game", kMagenta},
    {"P", kSectionPage, &PageSysopCommand, "age Sysop for a Game", kGreen},
    {"Q", kSectionQuit, &QuitCommand, "uit and Exit to BBS", kWhite},
    {"V", kSectionView, &ViewGameCommand, "iew a Game", kCyan},
    {"X", kSectionMenu, &ExpertModeCommand, "pert Mode On/Off", kMagenta},
    {"Y", kSectionStatus, &GameStatusCommand, "our current Game Status", kGreen},
    {"?", kSectionMenu, &RedrawMenu, "", kWhite},
});

// A reply names one command, so the order of the table is the menu's alone.
constexpr bool RepliesDiffer() {
  // Compares each pair once, at compile time. The menu loop stops at the first match, so a second
  // row with the same reply would never run.
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    for (std::size_t j = i + 1; j < kCommands.size(); ++j) {
      if (kCommands[i].reply == kCommands[j].reply) return false;
    }
  }
  return true;
}
static_assert(RepliesDiffer(), "two commands answer the same reply");

}  // namespace

std::span<const Command> MenuCommands() { return kCommands; }

std::string MenuLineText(const Command& command) {
  return "[" + std::string(command.reply) + "]" + std::string(command.menu_words);
}

bool Offered(const Command& command, const ExtensionSettings& extensions) {
  // The null test comes first, because most rows have no function to call.
  return command.offered == nullptr || command.offered(extensions);
}

std::string ExpertLineText(const ExtensionSettings& extensions) {
  std::string line = "|";
  for (const Command& command : kCommands) {
    if (command.menu_words.empty() || !Offered(command, extensions)) continue;
    const std::string_view label =
        command.expert_label.empty() ? command.reply : command.expert_label;
    // Each label brings its own closing bar, so a skipped row leaves no gap.
    line += " " + std::string(label) + " |";
  }
  return line;
}

}  // namespace marvolen
