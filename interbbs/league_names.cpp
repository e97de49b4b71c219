/*
 * Chooses the name shown for a seat of a league game: the league file's remote player with his
 * board, or the record's name when the seat is local or the remote player is still empty.
 * SeatLabel cuts the result to a width, LeagueResultNames keeps it whole.
 */
#include "interbbs/league_names.h"

#include <algorithm>

#include "common/fields.h"

namespace marvolen {

std::string LeagueLabel(std::string_view player, std::string_view board, std::size_t width) {
  std::string label = RemoteName(player, board);
  // The limit gives way to the player and his "@": a 25-byte player at width 25 leaves 26 bytes.
  if (label.size() > width) label.resize(std::max(width, player.size() + 1));
  TrimText(label);
  return label;
}

bool RemoteSeat(const std::optional<LeagueGame>& league, PlayerSide side) {
  return league && league->remote_side == side;
}

std::string SeatLabel(const std::optional<LeagueGame>& league, PlayerSide side,
                      const std::string& name, std::size_t width) {
  if (!league || league->remote_side != side || league->remote_player.empty()) return name;
  return LeagueLabel(league->remote_player, league->remote_board, width);
}

ResultNames LeagueResultNames(const GameRecord& record, const LeagueGame& league) {
  const auto name = [&](PlayerSide side, const std::string& seat) {
    if (league.remote_side != side || league.remote_player.empty()) return seat;
    return RemoteName(league.remote_player, league.remote_board);
  };
  return ResultNames{name(kPlayer1Side, record.Player1Name),
                     name(kPlayer2Side, record.Player2Name)};
}

}  // namespace marvolen
