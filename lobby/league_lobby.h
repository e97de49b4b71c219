#pragma once
// The lobby's part in league play: which league games a caller of this board may join, the
// offer of a game begun here to the league, the join of another board's game (sent to its home
// board) and of a game offered here (announced to the league), and the notice to a caller whose
// join lost the race for a seat.
#include <optional>

#include "interbbs/league_file.h"
#include "session/door_context.h"

namespace marvolen {

// True when a game waiting for an opponent may be offered to this board's callers in J and
// listed by Y as needing a player: a game of this board alone, a game offered here, or another
// board's offer while league play is on.
bool OpenToJoin(const DoorContext& context, const std::optional<LeagueGame>& league);

// B, after the game is saved and listed, with league play on: "Offer it to the other boards of
// the LEAGUE league as well (Y/n) ? "; on yes, the offer kept in interbbs/sent/ with its seq,
// the game's league file with a new serial, then the offer to every link (the write-ahead of
// play/league_send.h: a kill is healed).
void OfferToLeague(DoorContext& context, int number);

// J on another board's offer (`league` in state waiting, read under the game's lock, its seat
// still free): the caller's name is saved in the seat with the game still waiting ("joined,
// waiting for the home board"), the join kept before the save, then it goes to the home board,
// which answers `joined`.
// The game file is closed when it returns.
Next JoinOtherBoardsGame(DoorContext& context, int number, GameFile& file, LeagueGame league);
// The classic join of a game offered here: before its save, the `joined` naming the caller and
// this board's address takes the game's next seq and is kept (nothing for a game not offered).
// After the save (its entry written, the game still held), AnnounceLocalJoin writes it to every
// link and the game is this board's alone from then on. False, logged, when a packet or the
// league file could not be written.
std::optional<Packet> KeepLocalJoin(DoorContext& context, LeagueGame& league);
bool AnnounceLocalJoin(DoorContext& context, int number, LeagueGame league,
                       std::optional<Packet> kept);

// Y and the start-up status: a caller of this board whose join lost the race is told that
// another caller got the seat first, once; the game is then dropped from this board.
void TellLostJoins(DoorContext& context);

}  // namespace marvolen
