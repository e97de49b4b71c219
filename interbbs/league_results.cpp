/*
 * Turns league results into lines of tab-separated fields, and into packets and back, and keeps
 * them in one file of the game folder that is only ever appended to. HomeResultOf makes a result
 * from a finished game, and KeepLeagueResult adds it unless that game already has a readable line.
 * Loading runs each line through the parser, counts what it can't use and goes on, so one damaged
 * line doesn't hide the others.
 */
#include "interbbs/league_results.h"

#include <set>

#include "common/error_numbers.h"
#include "common/line_split.h"
#include "interbbs/packet_values.h"

namespace marvolen {
namespace {

constexpr char kTab = '\t';
constexpr std::size_t kResultFields = 9;

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  // Stops at ten fields, one more than a good line has, so that a line with too many tabs fails
  // the caller's count instead of passing with its tail ignored.
  while (fields.size() <= kResultFields) {
    const std::size_t tab = line.find(kTab, at);
    fields.push_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
    if (tab == std::string_view::npos) break;
    at = tab + 1;
  }
  return fields;
}

// The player's name as a packet gives it, and a board's.
std::string PlayerText(const std::string& name) { return PacketText(name, kMaxPacketPlayerLength); }

}  // namespace

// The values are given by position, so their order must stay that of the members of LeagueResult.
LeagueResult LeagueResultOf(const Packet& packet) {
  return LeagueResult{packet.game,  packet.seq,      packet.ending,
                      packet.date,  packet.moves,    packet.player,
                      packet.board, packet.opponent, packet.opponent_board};
}

Packet ResultPacketOf(const LeagueResult& result, std::string_view league) {
  Packet packet;
  packet.league = std::string(league);
  // The origin is the game's home board, taken from its id, whichever board the winner plays on.
  packet.origin = result.game.home;
  packet.game = result.game;
  packet.seq = result.seq;
  packet.op = PacketOp::kResult;
  packet.player = result.player;
  packet.board = result.board;
  packet.opponent = result.opponent;
  packet.opponent_board = result.opponent_board;
  packet.ending = result.ending;
  packet.date = result.date;
  packet.moves = result.moves;
  return packet;
}

// The field order must match the indexes in ParseLeagueResultLine. The line end is left to the
// caller.
std::string FormatLeagueResultLine(const LeagueResult& result) {
  std::string line = LeagueGameIdText(result.game);
  for (const std::string& value :
       {std::to_string(result.seq), std::string(LeagueEndingText(result.ending)),
        FormatDate4(result.date), std::to_string(result.moves), result.player, result.board,
        result.opponent, result.opponent_board}) {
    line += kTab;
    line += value;
  }
  return line;
}

// All or nothing: one missing, extra or unfit field refuses the line.
std::optional<LeagueResult> ParseLeagueResultLine(std::string_view line) {
  const std::vector<std::string_view> fields = SplitTabs(line);
  if (fields.size() != kResultFields) return std::nullopt;
  const std::optional<LeagueGameId> game = ParseLeagueGameId(fields[0]);
  const std::optional<std::uint32_t> seq = ParsePacketCount(fields[1], kMaxPacketSequence);
  const std::optional<LeagueEnding> ending = ParseLeagueEnding(fields[2]);
  const std::optional<Date> date = ParsePacketDate(fields[3]);
  const std::optional<int> moves = ParseMoveCount(fields[4]);
  if (!game || !seq || !ending || !date || !moves) return std::nullopt;
  if (!GoodPacketText(fields[5], kMaxPacketPlayerLength, false) ||
      !GoodPacketText(fields[6], kMaxPacketBoardLength, false) ||
      !GoodPacketText(fields[7], kMaxPacketPlayerLength, false) ||
      !GoodPacketText(fields[8], kMaxPacketBoardLength, false)) {
    return std::nullopt;
  }
  // What a packet of it would hold, refused alike (a give-up with moves, a player against himself).
  if ((*ending == LeagueEnding::kDefault && *moves != 0) ||
      (fields[5] == fields[7] && fields[6] == fields[8])) {
    return std::nullopt;
  }
  return LeagueResult{*game,
                      *seq,
                      *ending,
                      *date,
                      *moves,
                      std::string(fields[5]),
                      std::string(fields[6]),
                      std::string(fields[7]),
                      std::string(fields[8])};
}

LeagueResults ReadLeagueResults(std::string_view bytes) {
  LeagueResults read;
  std::set<LeagueGameId> seen;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) {
      ++read.passed_over;  // the last line, cut short before its line end
      break;
    }
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 2;
    // Blank lines are skipped without being counted as passed over.
    if (line.empty()) continue;
    std::optional<LeagueResult> result = ParseLeagueResultLine(line);
    // The first good line of a game wins and later ones are counted as passed over. A line that
    // fails to parse never reaches the insert, so it can't block a good line of the same game
    // further down.
    if (!result || !seen.insert(result->game).second) {
      ++read.passed_over;
      continue;
    }
    read.results.push_back(std::move(*result));
  }
  return read;
}

Result<LeagueResults> LoadLeagueResults(FileSystem& game_folder) {
  Result<std::string> bytes = game_folder.ReadFile(kLeagueResultsFileName);
  if (!bytes) {
    // No file yet means no results; any other read error goes to the caller.
    if (bytes.number() == kFileNotFound) return LeagueResults{};
    return bytes.error();
  }
  return ReadLeagueResults(*bytes);
}

// True when the line was written, false when the game already had one, so keeping the same result
// again is harmless.
Result<bool> KeepLeagueResult(FileSystem& game_folder, const LeagueResult& result) {
  Result<std::string> bytes = game_folder.ReadFile(kLeagueResultsFileName);
  // A file that can't be read must not pass for an empty one, or a game already in it would get a
  // second line.
  if (!bytes && bytes.number() != kFileNotFound) return bytes.error();
  const std::string there = bytes ? *bytes : std::string();
  // A last line without its line end is not counted here, so a game whose append was cut short is
  // written again.
  for (const LeagueResult& each : ReadLeagueResults(there).results) {
    if (each.game == result.game) return false;
  }
  std::string line;
  // A line cut short by a kill is ended first, so that this one stands on a line of its own.
  if (!there.empty() && !there.ends_with("\r\n")) line = "\r\n";
  line += FormatLeagueResultLine(result) + "\r\n";
  if (Status written = game_folder.AppendDurably(kLeagueResultsFileName, line); !written) {
    return written.error();
  }
  return true;
}

// Takes the result's seq from the caller's `league`, which is why that is not const. For a draw
// `winner` is ignored.
LeagueResult HomeResultOf(const GameRecord& record, LeagueGame& league, std::string_view home_board,
                          LeagueEnding ending, PlayerSide winner, const Date& date, int moves) {
  const auto name = [&](PlayerSide side) {
    return PlayerText(side == kPlayer1Side ? record.Player1Name : record.Player2Name);
  };
  const auto board = [&](PlayerSide side) {
    return side == SideFromNumber(league.remote_side) ? league.remote_board
                                                      : std::string(home_board);
  };
  // A draw names its players in seat order, as every draw line.
  const PlayerSide first = ending == LeagueEnding::kDraw ? kPlayer1Side : winner;
  const PlayerSide second = OtherSide(first);
  LeagueResult result;
  result.game = league.id;
  result.seq = league.TakeSeq();
  result.ending = ending;
  result.date = date;
  // A default carries no moves, whatever was played: one after 12 moves is kept with 0, since
  // ParseLeagueResultLine would refuse the line otherwise.
  result.moves = ending == LeagueEnding::kDefault ? 0 : moves;
  result.player = name(first);
  result.board = board(first);
  result.opponent = name(second);
  result.opponent_board = board(second);
  return result;
}

}  // namespace marvolen
