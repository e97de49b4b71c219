/*
 * Turns the table's rows into two parallel lists, one with the names to show and one with the
 * record's names to look files up by. League names are put in first, then the computer's label
 * replaces the name of its seat. Index i must mean the same game in both lists, since the later
 * steps match them by position.
 */
#include "publish/bulletin_rows.h"

#include <optional>
#include <utility>

#include "common/fields.h"
#include "game/computer_seat.h"
#include "interbbs/league_file.h"
#include "interbbs/league_names.h"

namespace marvolen {
namespace {

ShownRows LeagueBulletinRows(FileSystem& files, std::vector<BulletinRow> rows) {
  ShownRows shown;
  for (BulletinRow& row : rows) {
    Result<std::optional<LeagueGame>> read = ReadLeagueGame(files, row.number, row.player_one);
    const std::optional<LeagueGame> league = read ? *read : std::nullopt;
    // A failed read and a game without a league file both arrive here as nullopt and keep their
    // row; a game that is not listed is dropped from both lists.
    if (league && !league->Listed()) continue;
    BulletinRow named = row;
    named.player_one = SeatLabel(league, kPlayer1Side, row.player_one, kBoardLabelWidth);
    if (row.player_two != kEmptySeat) {
      named.player_two = SeatLabel(league, kPlayer2Side, row.player_two, kBoardLabelWidth);
    }
    shown.named.push_back(std::move(named));
    shown.plain.push_back(std::move(row));
  }
  return shown;
}

}  // namespace

ShownRows ShownBulletinRows(FileSystem& files, std::vector<BulletinRow> rows, RowNaming naming) {
  ShownRows shown;
  if (naming.league_play) {
    shown = LeagueBulletinRows(files, std::move(rows));
  } else {
    shown.plain = std::move(rows);
    shown.named = shown.plain;
  }
  if (!naming.computer_games) return shown;
  for (std::size_t i = 0; i < shown.named.size(); ++i) {
    // The seat file is looked up by the record's names, as the shown name may already carry a
    // board's name.
    const BulletinRow& row = shown.plain[i];
    // A seat file that cannot be read just now only costs the seat its level.
    Result<std::optional<ComputerSeat>> seat =
        LoadComputerSeat(files, row.number, SeatNames{row.player_one, row.player_two});
    if (!seat || !*seat) continue;
    BulletinRow& named = shown.named[i];
    std::string& name = IsComputerSeat(*seat, kPlayer1Side) ? named.player_one : named.player_two;
    name = ComputerLabel(**seat, kBoardLabelWidth);
  }
  return shown;
}

Result<std::vector<PageGame>> ShownPageGames(FileSystem& files, const ShownRows& shown,
                                             bool history_kept, PageReadFailure on_failure) {
  Result<std::vector<PageGame>> games = PageGamesFor(files, shown.plain, history_kept, on_failure);
  if (!games) return games;
  for (std::size_t i = 0; i < games->size() && i < shown.named.size(); ++i) {
    (*games)[i].row = shown.named[i];
  }
  return games;
}

}  // namespace marvolen
