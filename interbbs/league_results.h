#pragma once
// The league's results, MARVOLEN.LGR in the game folder: every league game that has ended on its
// home board, as that board's `result` packet told every board of the league (the home board
// keeps its own the same way). Every board keeps the same results, so every board replays the
// same league table from them; the file holds nothing of this board's own (no local names, no
// local times).
//
// A text file of CR LF lines, only ever appended to, one line per result and one result per game
// id, each line with one durable write (a line cut short at the file's end is ended first):
//   <game id> TAB <seq> TAB <ending> TAB <MM-DD-YYYY> TAB <moves> TAB <player> TAB <board>
//   TAB <opponent> TAB <opponent-board>
// for example "21:1/101#17\t9\twin\t01-05-2027\t31\tALICE\tNear BBS\tBOB\tFar BBS": the values of
// the packet's lines of those names (interbbs/packet.h), so that the hub can write a result again
// for a board that joins the league later (mvkill --resend) as its home board sent it. No value
// may hold a tab (packets hold no control character).
//
// The reader takes every whole line that holds a result in these forms, the first line of each
// game id, and passes over the rest: a line cut short by a kill (the last one, without its line
// end), a line of bytes that are no result, a second line of a game id.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dates.h"
#include "common/file_names.h"
#include "common/result.h"
#include "game/game_record.h"
#include "interbbs/league_file.h"
#include "interbbs/packet.h"
#include "platform/files.h"

namespace marvolen {

struct LeagueResult {
  LeagueGameId game;
  std::uint32_t seq = 1;  // the home board's seq of its `result` packet on the game
  LeagueEnding ending = LeagueEnding::kWin;
  Date date;
  int moves = 0;
  std::string player;  // the winner (player 1 of a draw), as the packet's `player`
  std::string board;
  std::string opponent;  // the loser (player 2 of a draw)
  std::string opponent_board;
  friend bool operator==(const LeagueResult&, const LeagueResult&) = default;
};

// A `result` packet's result, and the packet of a result (its league and origin left for the
// sender: the origin is the game's home, its dest every board).
LeagueResult LeagueResultOf(const Packet& packet);
Packet ResultPacketOf(const LeagueResult& result, std::string_view league);

// The line of a result, without its line end; and the reading of one (nullopt for a line that is
// not a result in the file's forms).
std::string FormatLeagueResultLine(const LeagueResult& result);
std::optional<LeagueResult> ParseLeagueResultLine(std::string_view line);

struct LeagueResults {
  std::vector<LeagueResult> results;  // in the file's order, one per game id
  int passed_over = 0;                // lines that are no result, or a game id's second line
};
// The results of the file's bytes.
LeagueResults ReadLeagueResults(std::string_view bytes);
// The results of the game folder's file; a missing file holds none.
Result<LeagueResults> LoadLeagueResults(FileSystem& game_folder);

// Appends `result` to the game folder's file unless a result of its game id is there already:
// true when it was added, false when it was there.
Result<bool> KeepLeagueResult(FileSystem& game_folder, const LeagueResult& result);

// The result of league game `league` whose home is this board, as it ended on `record` (finished):
// `winner` the side that won (any side for a draw), each player with his board (`home_board` this
// board's name as packets give it, the remote player's from the league file), the seq taken from
// `league`.
LeagueResult HomeResultOf(const GameRecord& record, LeagueGame& league, std::string_view home_board,
                          LeagueEnding ending, PlayerSide winner, const Date& date, int moves);

}  // namespace marvolen
