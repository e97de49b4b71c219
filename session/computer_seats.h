#pragma once
// Games against the computer at the door ([computer] stored_games): which seat of a game is the
// computer's, read from the game's seat file (game/computer_seat.h), never from a name, and how
// every screen names a seat. A game without the file is a game of two callers.
#include <cstddef>
#include <optional>
#include <string>

#include "game/computer_seat.h"
#include "interbbs/league_file.h"
#include "session/door_context.h"

namespace marvolen {

// Game `number`'s computer seat for the game of `names`, into `out` (nullopt: two callers).
// False when the file is damaged or another game's; any other failure to read it is an error of
// the trap, as for every file (`section` reports it).
bool ReadComputerSeatOf(DoorContext& context, int section, int number, SeatNames names,
                        std::optional<ComputerSeat>& out);
// The same for a listing, read only with [computer] stored_games (the classic door reads nothing
// more for its lists): a damaged file shows the game as it is (nullopt); the commands that change
// a game refuse it.
std::optional<ComputerSeat> ComputerSeatOfListing(DoorContext& context, int number,
                                                  SeatNames names);

// The current game's computer seat (context.Computer) read for the visit; false (the caller told
// that the file is damaged) when it cannot be.
bool LoadCurrentComputer(DoorContext& context, int number);

// The name the screens show for seat `side` of the current game, whose record name is `name`:
// "ALICE@Far BBS" for a caller of another board, "THE COMPUTER (level 4)" for the computer's
// seat, both cut to `width`; otherwise `name` as it is.
std::string ShownSeatName(const DoorContext& context, PlayerSide side, const std::string& name,
                          std::size_t width);
// The same for a game of a listing, its league file and computer seat read for it.
std::string ListedSeatName(const std::optional<LeagueGame>& league,
                           const std::optional<ComputerSeat>& computer, PlayerSide side,
                           const std::string& name, std::size_t width);

}  // namespace marvolen
