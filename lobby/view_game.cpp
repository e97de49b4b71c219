/*
 * Runs a caller's loop for looking at games: list the pairings, draw one board with its moves, or
 * go back to the menu. A chosen number is checked against the game table already in memory; the
 * game is then opened and loaded into the record the whole session shares, and its league,
 * computer seat, history and ending are read while it is still open. The file is closed before
 * drawing starts, so a caller waiting at a page prompt does not hold the game. The board is drawn
 * from the context alone, so its fields must be set first.
 */
#include "lobby/view_game.h"

#include <string>

#include "common/game_file_name.h"
#include "common/number_text.h"
#include "game/game_ending.h"
#include "lobby/game_access.h"
#include "play/board_display.h"
#include "play/make_move_steps.h"
#include "play/move_list.h"
#include "session/computer_seats.h"
#include "session/game_messages.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

inline constexpr int kRowsPerPage = 20;
inline constexpr int kMovesHeadingColor = kCyan;
inline constexpr int kMovesColor = kWhite;
inline constexpr int kLastTurnColor = kYellow;

// With [history] keep: the turns of game `number`, read while the game is open for viewing.
// What cannot be read is logged and left out; View shows the rest.
std::vector<HistoryTurn> ReadTurns(DoorContext& context, int number) {
  // With history off the list is empty, and ShowMoves then prints nothing, not even its heading.
  if (!context.extensions.history.keep) return {};
  const std::string name = GameSideFileName(number, kHistorySuffix);
  Result<GameHistory> history = LoadHistory(context.files, number, context.game);
  if (!history) {
    context.WriteLog(name + " cannot be read (error " + std::to_string(history.number()) + ")");
    return {};
  }
  // No early return is needed here: a foreign history carries no turns, so the return at the end
  // hands back an empty list.
  if (history->Foreign) {
    context.WriteLog(name + " belongs to another game - its moves are not shown");
  } else if (history->BadLines > 0) {
    context.WriteLog(name + ": " + std::to_string(history->BadLines) +
                     (history->BadLines == 1 ? " line" : " lines") +
                     " could not be read and were skipped");
  }
  return std::move(history->turns);
}

// The moves so far under the board, paged like the listings; the last turn highlighted.
void ShowMoves(DoorContext& context, const std::vector<HistoryTurn>& turns) {
  if (turns.empty()) return;
  DoorLibrary& door = context.door;
  const MoveList list = MakeMoveList(turns);
  door.ShowLine();
  door.ShowLine(kMovesHeadingColor, "Moves so far:");
  // A list read aloud has no columns to keep, so the turns are joined into one sentence ended by a
  // full stop, and there is no page prompt.
  if (context.state.WordsMode != 0) {
    // The same turns, one after another with ", " between them, in lines within the width.
    std::string all;
    for (const HistoryTurn& turn : turns) all += (all.empty() ? "" : ", ") + TurnText(turn);
    ShowWrappedLine(context, kMovesColor, all + ".");
    return;
  }
  int line_counter = 0;
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const std::string& line = list.lines[i];
    if (i + 1 < list.lines.size()) {
      door.ShowLine(kMovesColor, line);
    } else {
      // ShowText leaves the line open, so both colours share one row. When last_turn_at is 0 the
      // last turn starts the row, and there is nothing to print before it.
      if (list.last_turn_at > 0) door.ShowText(kMovesColor, line.substr(0, list.last_turn_at));
      door.ShowLine(kLastTurnColor, line.substr(list.last_turn_at));
    }
    // The prompt comes only when more lines follow: 20 lines give none, 21 give one after the
    // 20th.
    if (++line_counter == kRowsPerPage && i + 1 < list.lines.size()) {
      line_counter = 0;
      door.MorePrompt();
      door.ShowLine();
      if (context.state.Reply == "N") break;
    }
  }
}

void ListPairings(DoorContext& context) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  int line_counter = 0;
  for (int number = 1; number <= context.table.count; ++number) {
    const IndexEntry& entry = context.table.entry(number);
    const std::optional<LeagueGame> league = LeagueOfListing(context, number, entry.PlayerOne);
    if (league && !league->Listed()) continue;  // no longer this board's game
    // Counts rows shown, not game numbers, so games skipped above do not make a page shorter.
    ++line_counter;
    const std::optional<ComputerSeat> computer =
        ComputerSeatOfListing(context, number, SeatNames{entry.PlayerOne, entry.PlayerTwo});
    door.ShowPrompt(
        "Game [ " + std::to_string(number) + " ] is (" +
        ListedSeatName(league, computer, kPlayer1Side, entry.PlayerOne, kLeagueLabelWidth) +
        ") vs. (" +
        ListedSeatName(league, computer, kPlayer2Side, entry.PlayerTwo, kLeagueLabelWidth) + ")");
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
  door.ShowText(kGreen, "Loading Game information .");
  // The record is shared by the session, so what an earlier game left in it is cleared before the
  // new one is loaded.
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
  context.League = LeagueOfListing(context, number, context.game.Player1Name);
  context.Computer = ComputerSeatOfListing(context, number, SeatNamesOf(context.game));
  const std::vector<HistoryTurn> turns = ReadTurns(context, number);
  // Cleared for each game, or a draw seen earlier would stick to this one. The ending is read only
  // for a game that is over.
  context.GameDrawn = false;
  if (GameEndingsMayTell(context) && context.game.GameOver == 1) {
    // An ending file that cannot be read only leaves the board as the record tells it.
    Result<GameEnding> ending = LoadEnding(context.files, number, context.game);
    context.GameDrawn = ending && ending->Result == GameResult::kDrawn;
  }
  file.Close();
  DrawBoard(context);
  ShowMoves(context, turns);
  return true;
}

}  // namespace

Next ViewGameCommand(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  for (;;) {
    door.ShowLine();
    door.ShowLine(kCyan, "See a Game in Progress --- Please choose an Option");
    door.ShowPrompt("(L)ist Players, (ENTER)=Quit to Menu, or Enter Game # ? ");
    door.ReadLine();
    if (state.Reply.empty()) return Next::kMenu;
    // Only the first character counts, in either case: "list" works like "L".
    std::string first = state.Reply.substr(0, 1);
    DoorLibrary::UpperCase(first);
    if (first == "L") {
      ListPairings(context);
      continue;
    }
    // 0 marks an entry that is no number in the table's range; it cannot clash with a game, as
    // numbers start at 1.
    int number = ReadWholeNumber(state.Reply, 1, context.table.count, 0);
    if (number == 0) {
      door.ShowLine();
      state.AlertFlag = 1;
      state.EntryErrorFlag = 1;
      door.ShowLine(kRed, "Tsk Tsk Tsk!  That's an invalid game number, " + state.CallerFirstName);
      continue;
    }
    // A game that is busy, missing or not loadable ends the command; after a board is shown the
    // prompt comes again.
    if (!ShowGame(context, number)) return Next::kMenu;
  }
}

}  // namespace marvolen
