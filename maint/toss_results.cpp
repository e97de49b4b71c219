/*
 * Deals with the two packets about league results: one brings a result to be stored, the other
 * asks the hub for those it holds. A packet dealt with is named in toss.done, or moved to bad/
 * when refused; otherwise the answer is waiting or stuck and its file stays. For a game on this
 * board the result is stored before its seq is recorded, so a toss cut off between the two can
 * safely take the packet again.
 */
#include "maint/toss_results.h"

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "interbbs/league_file.h"
#include "interbbs/league_results.h"
#include "maint/resend.h"

namespace marvolen {

bool ResultJudgedBySeq(const NumberedLeagueGame* game, const Packet& packet) {
  if (game == nullptr) return false;
  const LeagueGame& league = game->game;
  const bool a_player =
      league.state == LeagueState::kPlaying || league.state == LeagueState::kEnded;
  // The state alone is not enough: a game in play against one board gives false for a result that
  // comes from a third.
  return a_player && league.remote_address == packet.origin;
}

Handled KeepTossedResult(Toss& toss, const TakenPacket& taken, NumberedLeagueGame* game) {
  const Packet& packet = taken.packet;
  const std::string game_id = LeagueGameIdText(packet.game);
  const auto drop = [&](const std::string& line) {
    toss.Log(line);
    toss.done.push_back(taken.name);
    ++toss.dropped;
    return Handled::Done();
  };
  if (packet.origin == toss.self()) {
    return drop(Named(taken) + " not applied: a packet of this board's own - deleted");
  }
  // An error means nothing could be stored, true a result newly stored, and false one that was
  // there already.
  const Result<bool> kept = KeepLeagueResult(toss.game, LeagueResultOf(packet));
  if (!kept) {
    return Handled::Waiting(std::string(kLeagueResultsFileName) + " cannot be written " +
                            ErrorText(kept.number()));
  }
  if (game != nullptr) {
    // The seq is marked in a copy, and the game in memory takes it only once the file is written,
    // so a failed write leaves the two in agreement.
    LeagueGame league = game->game;
    league.MarkApplied(packet.origin, packet.seq);
    if (Status written = WriteLeagueGame(toss.game, game->number, league); !written) {
      return Handled::Stuck(LeagueFileName(game->number) + " could not be written " +
                            ErrorText(written.number()));
    }
    game->game = league;
    toss.Log(Named(taken) + " kept in " + kLeagueResultsFileName + ": the result of game " +
             game_id + (*kept ? "" : " (already kept)"));
    toss.done.push_back(taken.name);
    ++toss.applied;
    toss.games_changed = true;
    return Handled::Done();
  }
  // Without a game there is no seq to judge by, so a second copy shows only by its result being
  // there already.
  if (!*kept) {
    return drop(Named(taken) + " (seq " + std::to_string(packet.seq) + " from " +
                FtnAddressText(packet.origin) + "): the result of game " + game_id +
                " was kept before - deleted");
  }
  toss.Log(Named(taken) + " kept in " + kLeagueResultsFileName + ": the result of game " + game_id);
  toss.done.push_back(taken.name);
  ++toss.applied;
  toss.games_changed = true;  // the league table of the bulletins
  return Handled::Done();
}

Handled AnswerResultsWanted(Toss& toss, const TakenPacket& taken) {
  const std::string member = FtnAddressText(taken.packet.origin);
  if (!toss.league.PassesPacketsOn()) {
    toss.Log(Named(taken) + " refused: this board is not the league's hub, moved to bad/");
    const Status moved = MovePacketToBad(toss.inbound, taken.name);
    ++toss.refused;
    if (moved) return Handled::Done();
    toss.Log(Named(taken) + " cannot be moved to bad/ " + ErrorText(moved.number()) +
             ", left in the inbound");
    // The reason is left empty because the line above has already told the log.
    return Handled::Stuck("");
  }
  const Result<int> written =
      WriteLeagueResultsFor(toss.game, toss.league, taken.packet.origin, toss.open_directory);
  if (!written) {
    return Handled::Waiting("the league results cannot be written for " + member + " " +
                            ErrorText(written.number()));
  }
  toss.Log(Named(taken) + ": league results written again for " + member + ": " +
           std::to_string(*written));
  toss.done.push_back(taken.name);
  ++toss.applied;
  return Handled::Done();
}

}  // namespace marvolen
