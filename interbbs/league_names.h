#pragma once
// How a caller of another board is named wherever this board shows a league game ("ALICE@Far
// BBS"): the door's screens, and the bulletins and web page, whichever program writes them. Pure.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "game/game_result.h"
#include "interbbs/league_file.h"

namespace marvolen {

// How wide a caller of another board is shown: in the listings' player columns, the pairings of
// View, the join offer and the lines naming the opponent (so a 30-column player column keeps a
// blank before the next one); on the board's side text and in the bulletins, as wide as a name
// field.
inline constexpr std::size_t kLeagueLabelWidth = 29;
inline constexpr std::size_t kBoardLabelWidth = 25;

// "ALICE@Far BBS", cut to `width` bytes: the board's name is cut, the player's (at most 25)
// never, so the "@" always shows which seat is a remote one.
std::string LeagueLabel(std::string_view player, std::string_view board, std::size_t width);

// True when seat `side` (1 or 2) of the game is a caller of another board's: a caller of this
// board with the same name is never taken for him.
bool RemoteSeat(const std::optional<LeagueGame>& league, PlayerSide side);

// The name shown for seat `side` (1 or 2) whose record name is `name`: LeagueLabel of the remote
// player when `league` says that seat is another board's; otherwise `name` as it is.
std::string SeatLabel(const std::optional<LeagueGame>& league, PlayerSide side,
                      const std::string& name, std::size_t width);

// The two players of `record` as every scoreboard line of a league game names them: the other
// board's player with his board, whole ("ALICE@Far BBS"), this board's as the record names him.
ResultNames LeagueResultNames(const GameRecord& record, const LeagueGame& league);

}  // namespace marvolen
