#pragma once
// League games at the door: which seat of a league game is this board's, and how a caller of
// another board is named on the screens ("ALICE@Far BBS"). A game without a league file is a
// game of this board alone and everything here leaves it as it is.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "interbbs/league_file.h"
#include "session/door_context.h"

namespace marvolen {

// How wide a caller of another board is shown: in the listings' player columns, the pairings of
// View, the join offer and the lines naming the opponent (so a 30-column player column keeps a
// blank before the next one); on the board's side text, as wide as a name field.
inline constexpr std::size_t kLeagueLabelWidth = 29;
inline constexpr std::size_t kBoardLabelWidth = 25;

// "ALICE@Far BBS", cut to `width` bytes: the board's name is cut, the player's (at most 25)
// never, so the "@" always shows which seat is a remote one.
std::string LeagueLabel(std::string_view player, std::string_view board, std::size_t width);

// True when seat `side` (1 or 2) of the game is a caller of another board's: a caller of this
// board with the same name is never taken for him.
bool RemoteSeat(const std::optional<LeagueGame>& league, int side);

// The name shown for seat `side` (1 or 2) whose record name is `name`: LeagueLabel of the remote
// player when `league` says that seat is another board's; otherwise `name` as it is.
std::string SeatLabel(const std::optional<LeagueGame>& league, int side, const std::string& name,
                      std::size_t width);

// League play from this door: [interbbs] league, address, a link, and the outbound the packets
// are written to.
bool LeagueDoorOn(const InterBbsSettings& settings);

// Game `number`'s league file, for the record (or index entry) whose player 1 is `player1`, into
// `out` (nullopt: a game of this board alone). False when the file is damaged or another game's;
// any other failure to read it is an error of the trap, as for every file (`section` reports it).
bool ReadLeagueOf(DoorContext& context, int section, int number, const std::string& player1,
                  std::optional<LeagueGame>& out);
// The same for a listing: a damaged file shows the game as it is (nullopt); the commands that
// change a game refuse it.
std::optional<LeagueGame> LeagueOfListing(DoorContext& context, int number,
                                          const std::string& player1);

// This board's name as a packet carries it: printable, at most 40 characters, no blank at either
// end; the board's address when the name is empty.
std::string PacketBoardName(const DoorContext& context);
// The caller's stored name as a packet carries it (printable, no blank at either end).
std::string PacketPlayerName(const std::string& name);

}  // namespace marvolen
