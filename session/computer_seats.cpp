/*
 * Finds the computer's seat in a stored game and picks the name a screen shows for a seat. Both
 * readers go through ReadComputerSeatOf, which loads the seat file under the error trap. The
 * current game's seat stays in context.Computer for ShownSeatName, while a listing hands its own
 * to ListedSeatName.
 */
#include "session/computer_seats.h"

#include "common/error_numbers.h"
#include "common/game_file_name.h"
#include "session/game_messages.h"
#include "session/league_seats.h"

namespace marvolen {

bool ReadComputerSeatOf(DoorContext& context, int section, int number, SeatNames names,
                        std::optional<ComputerSeat>& out) {
  out.reset();
  bool damaged = false;
  context.trap.Run(section, [&]() -> Status {
    Result<std::optional<ComputerSeat>> seat = LoadComputerSeat(context.files, number, names);
    if (!seat) {
      // Damage leaves the step through the flag and not as a status, so false means damage alone;
      // after a missing-file status `out` stays empty and the result is true.
      if (seat.number() != kDamagedFile) return seat.status();
      damaged = true;
      return Status::Ok();
    }
    out = std::move(seat).value();
    return Status::Ok();
  });
  return !damaged;
}

std::optional<ComputerSeat> ComputerSeatOfListing(DoorContext& context, int number,
                                                  SeatNames names) {
  std::optional<ComputerSeat> seat;
  if (!context.extensions.computer.stored_games) return seat;
  // A damaged file's false can be ignored, as `seat` is then still empty.
  ReadComputerSeatOf(context, context.section, number, names, seat);
  return seat;
}

bool LoadCurrentComputer(DoorContext& context, int number) {
  // context.game must already be loaded, since the seat file is read for its names.
  if (ReadComputerSeatOf(context, context.section, number, SeatNamesOf(context.game),
                         context.Computer)) {
    return true;
  }
  ShowGameDamaged(context, GameSideFileName(number, kComputerSuffix));
  return false;
}

std::string ShownSeatName(const DoorContext& context, PlayerSide side, const std::string& name,
                          std::size_t width) {
  return ListedSeatName(context.League, context.Computer, side, name, width);
}

std::string ListedSeatName(const std::optional<LeagueGame>& league,
                           const std::optional<ComputerSeat>& computer, PlayerSide side,
                           const std::string& name, std::size_t width) {
  if (IsComputerSeat(computer, side)) return ComputerLabel(*computer, width);
  return SeatLabel(league, side, name, width);
}

}  // namespace marvolen
