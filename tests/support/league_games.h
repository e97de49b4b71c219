#pragma once
// League files for tests that need a game to be a league game: this board's game in play against
// a caller of another board.
#include <string>
#include <utility>

#include "interbbs/league_file.h"

namespace marvolen::testing {

// Game 21:1/101#17, player 1 `player1` here, the other seat `remote_player` of "Far BBS"
// (21:1/102).
inline LeagueGame PlayingLeagueGame(std::string player1, std::string remote_player) {
  LeagueGame league;
  league.id = *ParseLeagueGameId("21:1/101#17");
  league.player1 = std::move(player1);
  league.state = LeagueState::kPlaying;
  league.remote_side = 2;
  league.remote_player = std::move(remote_player);
  league.remote_board = "Far BBS";
  league.remote_address = ParseFtnAddress("21:1/102");
  league.next_seq = 3;
  return league;
}

}  // namespace marvolen::testing
