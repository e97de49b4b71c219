/*
 * Ends this board's league games with a board that leaves, and tells the links when the leaver is
 * this board itself. RunLeave settles which address leaves, takes the game folder's lock, loads
 * the league games and the index into a Toss, and hands that to ApplyLeave. ApplyLeave decides
 * each game through ApplyBoardLeft and saves it through SaveGame, setting the toss's games_changed
 * flag, by which RunLeave knows whether the bulletins need rewriting.
 */
#include "maint/leave.h"

#include <memory>
#include <vector>

#include "common/fields.h"
#include "common/game_file_name.h"
#include "maint/league_apply.h"
#include "maint/result_writer.h"
#include "platform/extensions_file.h"

namespace marvolen {
namespace {

// This board's own `leave`, sent to every link and kept for --resend; what became of it, for the
// console's line.
std::string SendLeave(Toss& toss, const InterBbsSettings& league,
                      const OpenDirectory& open_directory) {
  Packet leave;
  leave.league = league.league;
  leave.origin = *league.address;
  leave.op = PacketOp::kLeave;
  const Status sent = SendPacket(league, leave, std::nullopt, open_directory);
  // Kept only once the send has succeeded, so a failed one leaves no copy from here.
  if (sent) toss.KeepCopy(leave);
  return sent ? "; leave sent to every link" : "; leave NOT sent " + ErrorText(sent.number());
}

}  // namespace

Handled ApplyLeave(Toss& toss, const FtnAddress& left) {
  const MaintenanceSettings* config = toss.Config();
  if (config == nullptr) return Handled::Waiting(std::string(kConfigFileName) + " cannot be read");
  const DateTime now = toss.clock.Now();
  const LeagueBoard board{toss.self(), toss.league.league, PacketBoardText(toss, *config),
                          now.date};
  // A copy, so that the walk does not depend on what SaveGame does to the toss it is handed.
  const std::vector<NumberedLeagueGame> games = toss.games;
  for (const NumberedLeagueGame& numbered : games) {
    Result<GameRecord> record = ReadRecord(toss, numbered.number);
    if (!record) {
      toss.Log(GameFileName(numbered.number) + " cannot be read " + ErrorText(record.number()) +
               " - left as it is");
      // An unreadable record is passed over and does not count against the result, whereas a
      // failed save below stops the walk with the later games untouched.
      continue;
    }
    const ApplyResult result =
        ApplyBoardLeft(board, LeagueCopy{*record, numbered.game, {}, 0, std::nullopt}, left,
                       LastMoveText(now.date, FormatTime(now.time)));
    if (result.verdict != ApplyVerdict::kApplied) continue;
    Handled saved = SaveGame(toss, numbered.number, *record, result, now);
    if (!saved.done()) {
      toss.Log(GameFileName(numbered.number) + ": " + saved.reason);
      return Handled::Stuck(std::move(saved.reason));
    }
    toss.Log(GameFileName(numbered.number) + " " + PrintableText(result.reason));
    toss.games_changed = true;
  }
  return Handled::Done();
}

int RunLeave(FileSystem& game, const OpenDirectory& open_directory, Clock& clock,
             const std::string& address_text, std::ostream& out) {
  std::vector<std::string> problems;
  const ExtensionSettings extensions = LoadExtensionSettings(game, problems);
  const InterBbsSettings& league = extensions.interbbs;
  if (LeaguePlayOff(league, "no league to leave", out)) return kTossDone;
  std::optional<FtnAddress> left = league.address;
  // Text that does not parse empties `left` instead of leaving this board's own address there, so
  // a mistyped address cannot make this board leave.
  if (!address_text.empty()) left = ParseFtnAddress(address_text);
  if (!left) {
    out << "mvkill --leave: " << PrintableText(address_text.substr(0, 40))
        << " is not an address (zone:net/node)\n";
    return kTossNoLink;
  }
  // Compared by value: this board's own address typed out counts as leaving too, and the packet is
  // sent.
  const bool self = *left == *league.address;
  // Taken before the games are read and held until the return, so reading, saving and the
  // bulletins all fall under one lock.
  Result<std::unique_ptr<FileLock>> lock = game.TryLock(0, kAllLockBytes, LockKind::kExclusive);
  if (!lock) {
    out << "The game folder is in use " << ErrorText(lock.number()) << ": try again later.\n";
    return kTossBusy;
  }
  Toss toss(game, game, extensions, open_directory, clock);  // no packet of the inbound is read
  std::vector<std::string> league_problems;
  toss.games = ReadLeagueGames(game, league_problems);
  for (const std::string& line : league_problems) toss.Log(PrintableText(line));
  if (Result<IndexLoad> loaded = LoadGameIndex(game, *toss.table); !loaded) {
    out << kIndexFileName << " cannot be read " << ErrorText(loaded.number()) << "\n";
    return kTossNoInbound;
  }
  const Handled handled = ApplyLeave(toss, *left);
  std::string line = FtnAddressText(*left) + (self ? " (this board)" : "") +
                     " leaves the league: its games here are ended";
  if (!handled.done()) line += " but for one that could not be saved (see the log)";
  if (self) line += SendLeave(toss, league, open_directory);
  toss.Log(line);
  out << line << "\n";
  // Done even when ApplyLeave stopped early, since games saved before the stop have already
  // changed.
  if (toss.games_changed) RewriteBulletins(toss);
  return handled.done() ? kTossDone : kTossNoInbound;
}

}  // namespace marvolen
