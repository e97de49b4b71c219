#include "session/league_seats.h"

#include <algorithm>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "interbbs/packet.h"

namespace marvolen {
std::string LeagueLabel(std::string_view player, std::string_view board, std::size_t width) {
  std::string label = RemoteName(player, board);
  if (label.size() > width) label.resize(std::max(width, player.size() + 1));
  TrimText(label);
  return label;
}

bool RemoteSeat(const std::optional<LeagueGame>& league, int side) {
  return league && league->remote_side == side;
}

std::string SeatLabel(const std::optional<LeagueGame>& league, int side, const std::string& name,
                      std::size_t width) {
  if (!league || league->remote_side != side || league->remote_player.empty()) return name;
  return LeagueLabel(league->remote_player, league->remote_board, width);
}

bool LeagueDoorOn(const InterBbsSettings& settings) {
  return settings.LeaguePlayOn() && !settings.outbound.empty();
}

bool ReadLeagueOf(DoorContext& context, int section, int number, const std::string& player1,
                  std::optional<LeagueGame>& out) {
  out.reset();
  bool damaged = false;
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
  ReadLeagueOf(context, context.section, number, player1, league);
  return league;
}

std::string PacketBoardName(const DoorContext& context) {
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
