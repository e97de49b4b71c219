#pragma once
// League games at the door: which seat of a league game is this board's, and how a caller of
// another board is named on the screens ("ALICE@Far BBS"). A game without a league file is a
// game of this board alone and everything here leaves it as it is.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "interbbs/league_file.h"
#include "interbbs/league_names.h"
#include "session/door_context.h"

namespace marvolen {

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
