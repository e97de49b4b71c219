/*
 * Turns the stored league results into a ranked table and writes it as bulletin text or as HTML.
 * ReadLeagueTable loads the results, LeagueRatings sorts and replays them, and LeagueTableRows
 * copies out the rows to show; the two writers then only format those rows, through the same table
 * writers as the board's own ratings.
 */
#include "publish/league_table.h"

#include <algorithm>

#include "common/fields.h"
#include "interbbs/league_file.h"
#include "publish/html_bulletin.h"
#include "publish/ratings_table.h"

namespace marvolen {
namespace {

// The 3 repeats kShownMinGames by hand, so the two must change together.
constexpr const char* kNoneShown = "No player has 3 league games yet.";

// The pointers lead into table.rows and hold only while that table lives unchanged.
std::vector<const PlayerRating*> Shown(const LeagueTable& table) {
  std::vector<const PlayerRating*> shown;
  for (const PlayerRating& row : table.rows) shown.push_back(&row);
  return shown;
}

// RatingReplay takes scoreboard results, so a league result is recast as one. The names carry
// their board, which keeps two players of the same name on different boards apart in the ratings.
ScoreboardResult ReplayedResult(const LeagueResult& result) {
  ScoreboardResult replayed;
  switch (result.ending) {
    case LeagueEnding::kWin: replayed.kind = ResultKind::kWin; break;
    case LeagueEnding::kDefault: replayed.kind = ResultKind::kDefault; break;
    case LeagueEnding::kTime: replayed.kind = ResultKind::kTime; break;
    case LeagueEnding::kDraw: replayed.kind = ResultKind::kDraw; break;
  }
  replayed.first = RemoteName(result.player, result.board);
  replayed.second = RemoteName(result.opponent, result.opponent_board);
  replayed.date = FormatDate4(result.date);
  replayed.moves = result.moves;
  return replayed;
}

}  // namespace

RatingTable LeagueRatings(const std::vector<LeagueResult>& results) {
  std::vector<const LeagueResult*> ordered;
  ordered.reserve(results.size());
  for (const LeagueResult& result : results) ordered.push_back(&result);
  // A date that gives no calendar day counts as day 0, so each result still has a number to sort
  // by.
  const auto day = [](const LeagueResult* result) {
    return CalendarDayOf(FormatDate4(result->date)).value_or(0);
  };
  std::sort(ordered.begin(), ordered.end(), [&](const LeagueResult* a, const LeagueResult* b) {
    const int64_t day_a = day(a);
    const int64_t day_b = day(b);
    if (day_a != day_b) return day_a < day_b;
    return a->game < b->game;
  });
  RatingReplay replay;
  for (const LeagueResult* result : ordered) replay.Add(ReplayedResult(*result));
  return replay.Table();
}

// Rows are copied because ShownRatings returns pointers into its table, and ReadLeagueTable passes
// a temporary one that is gone once its return statement ends.
std::vector<PlayerRating> LeagueTableRows(const RatingTable& table) {
  std::vector<PlayerRating> rows;
  for (const PlayerRating* player : ShownRatings(table)) rows.push_back(*player);
  return rows;
}

std::optional<LeagueTable> ReadLeagueTable(FileSystem& game_folder, const std::string& league) {
  if (league.empty()) return std::nullopt;
  Result<LeagueResults> read = LoadLeagueResults(game_folder);
  if (!read || read->results.empty()) return std::nullopt;
  return LeagueTable{league, LeagueTableRows(LeagueRatings(read->results))};
}

// RatedPlayersText writes its title as given, so the league name is made printable here.
std::string LeagueTableText(const LeagueTable& table, bool ansi) {
  return RatedPlayersText(PrintableText(table.league) + " league table", Shown(table), kNoneShown,
                          ansi);
}

std::string LeagueTableHtml(const LeagueTable& table) {
  std::string html =
      "<section id=\"league-table\">\n<h2>" + HtmlText(table.league) + " league table</h2>\n";
  // Results may exist while nobody has enough games; the section then keeps its heading and says
  // so.
  if (table.rows.empty()) {
    return html + "<p class=\"none\">" + kNoneShown + "</p>\n</section>\n";
  }
  return html + RatedPlayersHtml(Shown(table), "ratings league") + "</section>\n";
}

}  // namespace marvolen
