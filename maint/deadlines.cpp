#include "maint/deadlines.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "common/day_count.h"
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_result.h"
#include "interbbs/league_file.h"
#include "interbbs/league_names.h"
#include "interbbs/league_results.h"
#include "interbbs/outbound.h"
#include "maint/scan.h"
#include "publish/scoreboard.h"

namespace marvolen {
namespace {

// The ending line of game `game`'s loss on time by its side to move at `now`.
EndingLine TimeLossLine(const GameRecord& game, const DateTime& now) {
  EndingLine line;
  line.Word = EndingWord::kTime;
  line.Side = game.Turn;
  line.Moves = game.MoveCount;
  line.Date = FormatDate4(now.date);
  line.Time = FormatTime(now.time);
  return line;
}

// The log's line for game `entry` lost on time by `loser_name`, `days` after its last move on
// `since`.
std::string TimeLossText(const ScanEntry& entry, const std::string& loser_name, int days,
                         const std::string& since) {
  return entry.FileName + " lost on time by " + PrintableText(loser_name) + ": " +
         std::to_string(days) + " Days since " + since + ".";
}

// Game `entry` in the scan's table as its loss on time by `loser` left it.
void MarkLostOnTime(MaintenanceRun& run, ScanEntry& entry, PlayerSide loser) {
  entry.GameOver = 1;
  entry.Overdue = false;
  entry.NextCode = WinCodeAgainst(loser);
  run.console.Print(".");
}

// The `time-lost` that tells the other player's board, at the game's next seq, with the digest
// of the record as it ends.
Packet TimeLostPacket(const InterBbsSettings& settings, LeagueGame& league, const GameRecord& game,
                      int loser) {
  Packet lost;
  lost.league = settings.league;
  lost.origin = *settings.address;
  lost.dest = league.remote_address;
  lost.game = league.id;
  lost.seq = league.TakeSeq();
  lost.op = PacketOp::kTimeLost;
  lost.side = loser;
  lost.digest = RecordDigest(game);
  return lost;
}

// League game `entry` of this board's home lost on time by its side to move: as a game of this
// board's alone, its names as every board's result lines give them (the other board's player
// with his board), and the loss told to the other player's board by a `time-lost` kept before
// the result is decided (the write-ahead the heal of the next run finishes: a result decided and
// not saved is saved first, then the packet goes out), written after the save, the league file
// last.
Status TimeOutLeagueGame(MaintenanceRun& run, ScanEntry& entry, GameFile& file,
                         const GameRecord& game, LeagueGame league) {
  const InterBbsSettings& settings = run.extensions.interbbs;
  const DateTime now = run.clock.Now();
  const PlayerSide loser = SideFromNumber(game.Turn);
  const ResultNames names = LeagueResultNames(game, league);
  const std::string& loser_name = loser == kPlayer1Side ? names.player1 : names.player2;
  const int days = DaysSinceLastMove(game.LastMoveTime, now.date);
  const std::string since = PrintableText(game.LastMoveTime.substr(0, 8));
  EndingLine line = TimeLossLine(game, now);
  std::optional<GameRecord> finished = RecordAfterResult(game, line);
  if (!finished) return Status::Ok();  // a loss on time fits every record in play
  const Packet lost = TimeLostPacket(settings, league, *finished, loser);
  // The league's result goes to every board with it, the game's last packet.
  std::string board = PacketText(run.settings.BbsName, kMaxPacketBoardLength);
  if (board.empty()) board = FtnAddressText(*settings.address);  // as the door and the toss name it
  const LeagueResult result = HomeResultOf(*finished, league, board, LeagueEnding::kTime,
                                           OtherSide(loser), now.date, finished->MoveCount);
  const Packet told_league = ResultPacketOf(result, settings.league);
  std::unique_ptr<FileSystem> sent =
      run.open_directory ? OpenSentFolder(run.files, run.open_directory) : nullptr;
  if (sent) (void)KeepSentCopy(*sent, settings, lost);
  if (sent) (void)KeepSentCopy(*sent, settings, told_league);
  bool replaced_foreign = false;
  Status written = DecideResult(run.files, entry.number, game, names, line, &replaced_foreign);
  if (!written) return written;
  if (replaced_foreign) {
    written = run.Log(GameSideFileName(entry.number, kEndingSuffix) +
                      " belonged to another game - started anew");
    if (!written) return written;
  }
  written = SaveGameRecord(file, *finished);
  if (written) written = ResultSaved(run.files, entry.number, true);
  if (!written) return written;
  file.Close();
  if (Result<bool> kept = KeepLeagueResult(run.files, result); !kept) {
    written = run.Log(std::string(kLeagueResultsFileName) + ": the result of game " +
                      LeagueGameIdText(league.id) + " could not be added (error " +
                      std::to_string(kept.number()) + ")");
    if (!written) return written;
  }
  Status told = run.open_directory ? SendPacket(settings, lost, std::nullopt, run.open_directory)
                                   : Status(Error{kPathNotFound, kSentFolder});
  if (told) told = SendPacket(settings, told_league, std::nullopt, run.open_directory);
  league.state = LeagueState::kEnded;
  written = WriteLeagueGame(run.files, entry.number, league);
  if (!written) return written;
  written = run.Log(
      TimeLossText(entry, loser_name, days, since) +
      (told ? " The other board is told."
            : " The other board could not be told (error " + std::to_string(told.number()) + ")."));
  if (!written) return written;
  MarkLostOnTime(run, entry, loser);
  return Status::Ok();
}

// Game `entry` lost on time by its side to move.
Status TimeOutGame(MaintenanceRun& run, ScanEntry& entry) {
  Result<GameFile> file = OpenGameFile(run.files, entry.number, GamePurpose::kPlay);
  if (!file) return file.status();
  Result<GameRecord> loaded = LoadGameRecord(*file);
  if (!loaded) return loaded.status();
  GameRecord game = std::move(loaded).value();
  if (game.GameOver != 0 || (game.Turn != kTurnPlayer1 && game.Turn != kTurnPlayer2))
    return Status::Ok();
  const DateTime now = run.clock.Now();
  const PlayerSide loser = SideFromNumber(game.Turn);
  const std::string& loser_name = loser == kPlayer1Side ? game.Player1Name : game.Player2Name;
  const int days = DaysSinceLastMove(game.LastMoveTime, now.date);
  const std::string since = PrintableText(game.LastMoveTime.substr(0, 8));
  run.files_changed = true;
  if (std::optional<LeagueGame> league = LeagueGameOfFile(run, entry.number);
      league && league->remote_side != 0 && league->remote_address) {
    return TimeOutLeagueGame(run, entry, *file, game, std::move(*league));
  }
  // Decided in the ending file, then its scoreboard line, then the record: a run killed in
  // between leaves a result that the game's next open or the next run finishes.
  EndingLine line = TimeLossLine(game, now);
  bool replaced_foreign = false;
  Status written = DecideResult(run.files, entry.number, game, line, &replaced_foreign);
  if (!written) return written;
  if (replaced_foreign) {
    written = run.Log(GameSideFileName(entry.number, kEndingSuffix) +
                      " belonged to another game - started anew");
    if (!written) return written;
  }
  const std::optional<GameRecord> finished = RecordAfterResult(game, line);
  if (finished) game = *finished;
  written = SaveGameRecord(*file, game);
  if (written)
    written = ResultSaved(run.files, entry.number, run.extensions.rules.EndingsMayTell());
  if (!written) return written;
  file->Close();
  written = run.Log(TimeLossText(entry, loser_name, days, since));
  if (!written) return written;
  MarkLostOnTime(run, entry, loser);
  return Status::Ok();
}

}  // namespace

Status ApplyDeadlines(MaintenanceRun& run, ScanTable& table) {
  // A league game of this board's home runs under its own deadline, whatever this board's is.
  const bool any_overdue =
      std::any_of(table.begin(), table.end(), [](const ScanEntry& entry) { return entry.Overdue; });
  if (run.extensions.rules.days_per_move <= 0 && !any_overdue) return Status::Ok();
  run.section = kMaintenanceDelete;
  run.console.PrintLine();
  run.console.Print("Time to end overdue games ");
  for (ScanEntry& entry : table) {
    if (!entry.Overdue) continue;
    Status ended = TimeOutGame(run, entry);
    if (!ended) return ended;
  }
  run.console.PrintLine();
  return Status::Ok();
}

}  // namespace marvolen
