#pragma once
// The league table: the Glicko-2 ratings (game/ratings.h) replayed over the league's results
// (MARVOLEN.LGR, interbbs/league_results.h), shown with league play on as a section of both text
// bulletins and of the web page. Every board of the league keeps the same results, so every board
// shows the same section, byte for byte: the results are replayed in an order of their own (the
// day each game ended, then its game id), never in the order a board received them, and the
// section holds nothing of the board that writes it (its name, its time).
//
// The section is laid out as the board's own ratings table ([ratings] keep, publish/
// ratings_table.h): "<LEAGUE> league table" centred, a rule, the column heads, one row per player
// as NAME@Board, after the Hall of Fame (and after the board's ratings, when it keeps them).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/ratings.h"
#include "interbbs/league_results.h"
#include "platform/files.h"

namespace marvolen {

// The ratings of the league's results, replayed by the day each game ended, then by its game id.
// Every player is named NAME@Board.
RatingTable LeagueRatings(const std::vector<LeagueResult>& results);

// The rows the section shows: as the board's own table, the best kShownRatings players with at
// least kShownMinGames games, each with his rank in the whole table.
std::vector<PlayerRating> LeagueTableRows(const RatingTable& table);

// What the bulletins and the page show of the league: its name and the table's rows.
struct LeagueTable {
  std::string league;
  std::vector<PlayerRating> rows;
};

// The league table of the game folder's results file; nothing when league play is off (`league`
// empty), the file holds no result yet, or it cannot be read (the table is left out, never the
// bulletins).
std::optional<LeagueTable> ReadLeagueTable(FileSystem& game_folder, const std::string& league);

// The text section (ANSI colours when `ansi`).
std::string LeagueTableText(const LeagueTable& table, bool ansi);
// The page's section: <section id="league-table"> with a plain <table class="ratings league">.
std::string LeagueTableHtml(const LeagueTable& table);

}  // namespace marvolen
