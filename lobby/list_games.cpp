#include "lobby/list_games.h"

#include <algorithm>
#include <cstddef>

#include "common/fields.h"
#include "common/product.h"
#include "lobby/game_access.h"
#include "session/computer_seats.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

inline constexpr int kRowsPerPage = 20;
inline constexpr int kNameColumnWidth = 30;
inline constexpr const char* kNeedsOpponent = "Needs an Opponent !";

std::string RuleLine() { return std::string(78, static_cast<char>(196)); }

std::string Spaces(int count) {
  return std::string(count > 0 ? static_cast<std::size_t>(count) : 0, ' ');
}

// Read in words: the heading's facts one a line, without padding or rules.
void ShowHeadingInWords(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  std::string date = context.Date4();
  door.ClearScreen();
  door.ShowLine(state.BbsName + ", " + kCreditLine);
  door.GetTime();
  door.ShowLine(date + ", " + state.TimeText);
  door.ShowLine();
  door.ShowLine(ProductTitle());
  door.ShowLine();
  door.ShowLine("Game Status as of " + date);
  door.ShowLine("Game, Player One, Player Two, Next, Moves");
}

void ShowHeading(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  if (state.WordsMode != 0) {
    ShowHeadingInWords(context);
    return;
  }
  std::string date = context.Date4();
  door.ClearScreen();
  door.ShowLine();
  door.ShowText(kCyan, state.BbsName);
  door.ShowLine(kCyan, BbsCreditLine(state.BbsName));
  // Right-aligned: the gap, the date, a space and the eight-character time end in column 80.
  door.ShowText(kCyan, std::string(61, ' ') + date + " ");
  door.GetTime();
  door.ShowLine(kCyan, state.TimeText);
  door.ShowLine();
  state.HeadingFlag = 1;
  door.ShowLine(kCyan, ProductTitle());
  door.ShowLine();
  door.ShowLine(kGreen, std::string(27, ' ') + "Game Status as of " + date + " ");
  door.ShowLine(kBlue, RuleLine());
  door.ShowLine(kCyan, "Game  Player One" + std::string(17, ' ') + "Player Two" +
                           std::string(19, ' ') + "Next   Moves");
  door.ShowLine(kBlue, RuleLine());
}

// One row of the table: every piece but the last with ShowText, so the columns line up at 35,
// 65 and 72 for games 1-99 whatever the lengths of the names.
// A caller of another board is shown as "ALICE@Far BBS", the computer as "THE COMPUTER (level
// 4)", cut to fit the column.
void ShowGameRow(DoorContext& context, int number, const IndexEntry& entry,
                 const std::optional<LeagueGame>& league) {
  DoorLibrary& door = context.door;
  const std::optional<ComputerSeat> computer =
      ComputerSeatOfListing(context, number, SeatNames{entry.PlayerOne, entry.PlayerTwo});
  const std::string player_one =
      ListedSeatName(league, computer, kPlayer1Side, entry.PlayerOne, kLeagueLabelWidth);
  if (context.state.WordsMode != 0) {
    // The same texts with the column padding replaced by ", ".
    std::string player_two =
        entry.PlayerTwo == kEmptySeat
            ? kNeedsOpponent
            : ListedSeatName(league, computer, kPlayer2Side, entry.PlayerTwo, kLeagueLabelWidth);
    std::string moves = TrimRight(entry.MoveText);
    moves.erase(0, std::min(moves.size(), moves.find_first_not_of(' ')));
    door.ShowLine(std::to_string(number) + ", " + PrintableText(player_one) + ", " +
                  PrintableText(player_two) + ", " + PrintableText(entry.NextCode) + ", " +
                  PrintableText(moves));
    return;
  }
  // The number with one space in front, right-aligned in 3 characters: game 100 takes four.
  std::string number_text = " " + std::to_string(number);
  door.ShowText(kWhite, Spaces(3 - static_cast<int>(number_text.size())) + number_text);
  door.ShowText(kGreen, " " + player_one);
  bool waiting = entry.PlayerTwo == kEmptySeat;
  std::string player_two =
      waiting ? kNeedsOpponent
              : ListedSeatName(league, computer, kPlayer2Side, entry.PlayerTwo, kLeagueLabelWidth);
  door.ShowText(kGreen,
                Spaces(kNameColumnWidth - static_cast<int>(player_one.size())) + player_two);
  door.ShowText(
      5, Spaces(kNameColumnWidth - static_cast<int>(player_two.size())) + entry.NextCode + "    ");
  door.ShowLine(kMagenta, entry.MoveText);
}

}  // namespace

Next ListGamesCommand(DoorContext& context) {
  DoorLibrary& door = context.door;
  ShowHeading(context);
  context.LoadIndex(kSectionList, context.table);
  int line_counter = 0;
  for (int number = 1; number <= context.table.count; ++number) {
    const IndexEntry& entry = context.table.entry(number);
    const std::optional<LeagueGame> league = LeagueOfListing(context, number, entry.PlayerOne);
    if (league && !league->Listed()) continue;  // no longer this board's game
    ++line_counter;
    ShowGameRow(context, number, entry, league);
    if (line_counter == kRowsPerPage) {
      line_counter = 0;
      door.MorePrompt();
      door.ShowLine();
      if (context.state.Reply == "N") break;
    }
  }
  if (context.state.WordsMode == 0) door.ShowLine(kBlue, RuleLine());
  door.WaitKey();
  return Next::kMenu;
}

}  // namespace marvolen
