/*
 * Reads a game's league file for the door's commands and prepares the names that go into packets.
 * ReadLeagueOf separates a damaged file from other failures, and LeagueOfListing builds on it for
 * screens that only show games.
 */
#include "session/league_seats.h"

#include "common/error_numbers.h"
#include "common/fields.h"
#include "interbbs/packet.h"

namespace marvolen {
bool LeagueDoorOn(const InterBbsSettings& settings) {
  return settings.LeaguePlayOn() && !settings.outbound.empty();
}

bool ReadLeagueOf(DoorContext& context, int section, int number, const std::string& player1,
                  std::optional<LeagueGame>& out) {
  out.reset();
  bool damaged = false;
  // Damage leaves the step as Ok plus a flag, because the Status of Run isn't looked at. Other
  // errors reach the trap, which may repeat the step or end the call.
  context.trap.Run(section, [&]() -> Status {
    Result<std::optional<LeagueGame>> league = ReadLeagueGame(context.files, number, player1);
    if (!league) {
      if (league.number() != kDamagedFile) return league.status();
      damaged = true;
      return Status::Ok();
    }
    out = std::move(league).value();
    return Status::Ok();
  });
  return !damaged;
}

std::optional<LeagueGame> LeagueOfListing(DoorContext& context, int number,
                                          const std::string& player1) {
  std::optional<LeagueGame> league;
  // The result is dropped on purpose: `league` was reset first, so a damaged file leaves it empty.
  ReadLeagueOf(context, context.section, number, player1, league);
  return league;
}

std::string PacketBoardName(const DoorContext& context) {
  // The test for empty comes after PacketText, so a name with nothing printable in it also falls
  // back to the address.
  std::string name = PacketText(context.state.BbsName, kMaxPacketBoardLength);
  if (name.empty() && context.extensions.interbbs.address) {
    name = FtnAddressText(*context.extensions.interbbs.address);
  }
  return name;
}

std::string PacketPlayerName(const std::string& name) {
  return PacketText(name, kMaxPacketPlayerLength);
}

}  // namespace marvolen
