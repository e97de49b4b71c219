#include "lobby/game_status.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/day_count.h"
#include "common/game_file_name.h"
#include "lobby/game_access.h"
#include "lobby/league_lobby.h"
#include "play/board_display.h"
#include "publish/ratings_table.h"
#include "session/computer_seats.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

void AppendNumber(std::string& list, int number) { list += " " + std::to_string(number) + ","; }

// The caller's screen is this wide; a longer line would wrap wherever the edge falls.
constexpr std::size_t kScreenColumns = 80;

// `head`, the items of `list` (each " N,") and `tail` as lines of at most kScreenColumns, each
// broken after an item's comma, so that no number is cut in two; a line that goes on from the
// one before starts with its first item's number.
std::vector<std::string> BrokenAfterCommas(std::string head, std::string_view list,
                                           std::string_view tail,
                                           std::size_t columns = kScreenColumns) {
  std::vector<std::string> lines;
  std::string line = std::move(head);
  auto add = [&](std::string_view piece) {
    if (line.size() + piece.size() > columns && !line.empty()) {
      lines.push_back(std::move(line));
      line.clear();
      piece.remove_prefix(piece.starts_with(' ') ? 1 : 0);
    }
    line += piece;
  };
  for (std::size_t from = 0; from < list.size();) {
    std::size_t comma = list.find(',', from);
    std::size_t end = comma == std::string_view::npos ? list.size() : comma + 1;
    add(list.substr(from, end - from));
    from = end;
  }
  add(tail);
  lines.push_back(std::move(line));
  return lines;
}

// [rules] days_per_move: the days the caller has left to move in game `number`, from its record
// (read without waiting for a caller who holds it: a time stamp is all that is needed); none when
// the record cannot be read or holds no date.
std::optional<int> DaysLeft(DoorContext& context, int number, int days_per_move) {
  Result<std::string> bytes = context.files.ReadFile(GameFileName(number));
  if (!bytes) return std::nullopt;
  Result<GameRecord> game = UnpackRecordFields(*bytes);
  if (!game || game->GameOver != 0 || !HasMoveDate(game->LastMoveTime)) return std::nullopt;
  const int since = DaysSinceLastMove(game->LastMoveTime, context.clock.Now().date);
  return std::clamp(days_per_move - std::max(since, 0), 0, days_per_move);
}

// " 3 (2 days left)," or " 5 (today!),"; `hurry` gets the games with less than a day left.
void AppendWithDaysLeft(DoorContext& context, std::string& list, std::string& hurry, int number,
                        int days_per_move) {
  const std::optional<int> left = DaysLeft(context, number, days_per_move);
  if (!left) {
    AppendNumber(list, number);
    return;
  }
  std::string note;
  if (*left == 0) {
    note = "today!";
    AppendNumber(hurry, number);
  } else {
    note = std::to_string(*left) + (*left == 1 ? " day left" : " days left");
  }
  list += " " + std::to_string(number) + " (" + note + "),";
}

// [ratings] keep: the caller's rating and place, replayed from the scoreboard. An extension never
// ends the call: a scoreboard that cannot be read is logged and the line left out. The bulletins'
// pass logs the scoreboard's torn lines; Y only leaves them out.
void ShowCallerRating(DoorContext& context) {
  Result<RatingTable> table = ReadScoreboardRatings(context.files);
  if (!table) {
    context.WriteLog(std::string("The ratings could not be read from ") + kScoreboardFileName +
                     " (error " + std::to_string(table.number()) + ") - Y shows none");
    return;
  }
  context.door.ShowLine(kYellow, CallerRatingLine(*table, context.StoredCallerName()));
}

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
  std::string hurry;
  for (int number = 1; number <= last; ++number) {
    const IndexEntry& entry = context.table.entry(number);
    if (entry.PlayerOne != caller && entry.PlayerTwo != caller) continue;
    // A seat of a caller of another board is not this caller's, whatever its name.
    const std::optional<LeagueGame> league = LeagueOfListing(context, number, entry.PlayerOne);
    if (league && !league->Listed()) continue;
    // Nor is the computer's, in a game against it.
    const std::optional<ComputerSeat> computer =
        ComputerSeatOfListing(context, number, SeatNames{entry.PlayerOne, entry.PlayerTwo});
    const auto callers = [&](PlayerSide side) {
      return !RemoteSeat(league, side) && !IsComputerSeat(computer, side);
    };
    const bool seat_one = entry.PlayerOne == caller && callers(kPlayer1Side);
    const bool seat_two = entry.PlayerTwo == caller && callers(kPlayer2Side);
    const bool to_move = seat_one   ? entry.NextCode == kPlayer1ToMoveCode
                         : seat_two ? entry.NextCode == kPlayer2ToMoveCode
                                    : false;
    if (!to_move) continue;
    // A league game's deadline is its home board's, counted on its home board alone: shown
    // there, never on another board.
    const InterBbsSettings& interbbs = context.extensions.interbbs;
    const int days = !league ? context.extensions.rules.days_per_move
                     : interbbs.address && league->IsHome(*interbbs.address) ? league->days_per_move
                                                                             : 0;
    if (days > 0) {
      AppendWithDaysLeft(context, list, hurry, number, days);
    } else {
      AppendNumber(list, number);
    }
  }
  door.ShowLine();
  door.ShowLine();
  if (!list.empty()) {
    ShowWrappedLine(context, kCyan, "Yo! It's your move in game:" + list + " that's it.");
  } else {
    door.ShowLine(kCyan, "Gee!  It's not your move in any of our games today.");
  }
  if (!hurry.empty()) {
    context.state.AlertFlag = 1;
    ShowWrappedLine(context, kRed,
                    "Hurry!  Your time to move runs out today in game:" + hurry + " that's it.");
  }

  list.clear();
  door.ShowLine();
  for (int number = 1; number <= last; ++number) {
    const IndexEntry& entry = context.table.entry(number);
    if (entry.NextCode != kWaitingCode) continue;
    const std::optional<LeagueGame> league = LeagueOfListing(context, number, entry.PlayerOne);
    if (OpenToJoin(context, league)) AppendNumber(list, number);
  }
  if (!list.empty()) {
    // Read in words, a line stops one column short of the screen's edge.
    const std::size_t columns = context.state.WordsMode != 0 ? kWordsLineWidth : kScreenColumns;
    for (const std::string& line : BrokenAfterCommas(
             "The following games need a Player to get going:", list, " and that's it.", columns)) {
      door.ShowLine(kWhite, line);
    }
  }
  TellLostJoins(context);
  if (context.extensions.ratings.keep) ShowCallerRating(context);
  door.ShowLine();
  door.WaitKey();
  return startup ? Next::kPrompt : Next::kMenu;
}

Next GameStatusCommand(DoorContext& context) { return ShowGameStatus(context, false); }

}  // namespace marvolen
