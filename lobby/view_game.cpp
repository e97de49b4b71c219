#include "lobby/view_game.h"

#include <string>

#include "common/number_text.h"
#include "lobby/game_access.h"
#include "play/board_display.h"
#include "play/game_messages.h"

namespace marvolen {
namespace {

inline constexpr int kRowsPerPage = 20;

void ListPairings(DoorContext& context) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  int line_counter = 0;
  for (int number = 1; number <= context.table.count; ++number) {
    const IndexEntry& entry = context.table.entry(number);
    ++line_counter;
    door.ShowPrompt("Game [ " + std::to_string(number) + " ] is (" + entry.PlayerOne + ") vs. (" +
                    entry.PlayerTwo + ")");
    door.ShowLine();
    if (line_counter == kRowsPerPage) {
      line_counter = 0;
      door.MorePrompt();
      door.ShowLine();
      if (context.state.Reply == "N") break;
    }
  }
}

// Shows game `number`'s board; false when the caller is to go back to the main menu.
bool ShowGame(DoorContext& context, int number) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowText(2, "Loading Game information .");
  ResetGameRecord(context.game);
  context.GameNumber = number;
  GameFile file;
  GameOpen open = context.OpenGame(kSectionView, number, GamePurpose::kView, file);
  if (open == GameOpen::kBusy) {
    ShowGameBusy(context);
    return false;
  }
  if (open == GameOpen::kMissing) {
    ShowGameMissing(context);
    return false;
  }
  if (!LoadLobbyGame(context, kSectionView, file)) return false;
  file.Close();
  DrawBoard(context);
  return true;
}

}  // namespace

Next ViewGameCommand(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  for (;;) {
    door.ShowLine();
    door.ShowLine(6, "See a Game in Progress --- Please choose an Option");
    door.ShowPrompt("(L)ist Players, (ENTER)=Quit to Menu, or Enter Game # ? ");
    door.ReadLine();
    if (state.Reply.empty()) return Next::kMenu;
    std::string first = state.Reply.substr(0, 1);
    DoorLibrary::UpperCase(first);
    if (first == "L") {
      ListPairings(context);
      continue;
    }
    int number = ReadWholeNumber(state.Reply, 1, context.table.count, 0);
    if (number == 0) {
      door.ShowLine();
      state.AlertFlag = 1;
      state.EntryErrorFlag = 1;
      door.ShowLine(1, "Tsk Tsk Tsk!  That's an invalid game number, " + state.CallerFirstName);
      continue;
    }
    if (!ShowGame(context, number)) return Next::kMenu;
  }
}

}  // namespace marvolen
