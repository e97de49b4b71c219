/*
 * Replays the scoreboard into ratings and formats them for the caller's line, the text bulletins,
 * the web page and a tab-separated listing. ReadScoreboardRatings builds the table that the other
 * functions only read. ShownRatings picks the rows, and RatedPlayersText and RatedPlayersHtml lay
 * them out for whichever table they are given, so a change to either also alters the league table.
 * Text columns are padded by bytes, which works because the text is code page 437, one byte to a
 * character.
 */
#include "publish/ratings_table.h"

#include <cmath>
#include <cstdio>

#include "common/fields.h"
#include "publish/bulletin_text.h"
#include "publish/html_bulletin.h"
#include "publish/scoreboard.h"

namespace marvolen {

namespace {

constexpr const char* kPlusMinus = "\xF1";  // code page 437 character 241
constexpr std::size_t kNameWidth = 30;      // a league's NAME@Board is at most 29
// The 20 and the 3 here, and the 3 in the next text, repeat kShownRatings and kShownMinGames by
// hand; change them together.
constexpr const char* kBulletinTitle = "Ratings: the best 20 players with 3 games or more";
constexpr const char* kNoneShown = "No player has 3 rated games yet.";

// Halves round away from zero: 1662.5 gives 1663.
long Rounded(double value) { return std::lround(value); }

// Text already as wide as the column, or wider, comes back whole: no digit is lost, but the rest
// of that row moves right.
std::string RightAligned(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The columns after the name, as the heading and every row line them up.
std::string NumberColumns(const std::string& rating, const std::string& deviation,
                          const std::string& games, const std::string& wins,
                          const std::string& draws, const std::string& losses) {
  // These widths add up to 37. With 6 for the rank and 30 for the name a row takes 73 characters,
  // so widening a column lengthens each line.
  return RightAligned(rating, 6) + RightAligned(deviation, 6) + RightAligned(games, 7) +
         RightAligned(wins, 6) + RightAligned(draws, 6) + RightAligned(losses, 6);
}

// The cut at 29 leaves a space between the longest name and the rating; resize then makes the
// column exactly 30.
std::string NameColumn(std::string_view name) {
  std::string shown = PrintableText(name.substr(0, kNameWidth - 1));
  shown.resize(kNameWidth, ' ');
  return shown;
}

// The rank's 4 places and the two spaces match the six characters of "Rank  " in the heading.
std::string RatingRow(const PlayerRating& player) {
  return RightAligned(std::to_string(player.rank), 4) + "  " + NameColumn(player.name) +
         NumberColumns(std::to_string(Rounded(player.rating.rating)),
                       kPlusMinus + std::to_string(Rounded(player.rating.deviation)),
                       std::to_string(player.games), std::to_string(player.wins),
                       std::to_string(player.draws), std::to_string(player.losses));
}

// The argument goes in as markup, so names must pass through HtmlText first.
std::string Cell(const std::string& html) { return "<td>" + html + "</td>"; }

}  // namespace

Result<RatingTable> ReadScoreboardRatings(FileSystem& files, ProgressSink* sink) {
  RatingReplay replay;
  Result<bool> read = ForEachScoreboardResult(files, sink, [&replay](std::string&& line) {
    // Every line handed on is a whole result.
    if (std::optional<ScoreboardResult> result = ParseResultLine(line)) replay.Add(*result);
  });
  // A failed read drops what was replayed so far, so no ratings from half a scoreboard are shown.
  if (!read) return read.error();
  return replay.Table();
}

// Keeps the order of table.players. A player with too few games is passed over without using up a
// place, so the ranks shown can have gaps: if rank 2 has played 2 games, the rows run 1, 3, 4. The
// pointers lead into `table`, which must outlive them.
std::vector<const PlayerRating*> ShownRatings(const RatingTable& table) {
  std::vector<const PlayerRating*> shown;
  for (const PlayerRating& player : table.players) {
    if (shown.size() == kShownRatings) break;
    if (player.games >= kShownMinGames) shown.push_back(&player);
  }
  return shown;
}

std::string OrdinalText(int number) {
  const int tens = number % 100;
  const int units = number % 10;
  const char* ending = "th";
  // 11, 12 and 13 keep "th" in every hundred: 111 leaves 11 and gives "111th", while 121 leaves 21
  // and gives "121st".
  if (tens < 11 || tens > 13) {
    if (units == 1) ending = "st";
    if (units == 2) ending = "nd";
    if (units == 3) ending = "rd";
  }
  return std::to_string(number) + ending;
}

// The rank and the total count all players in the table, also those with too few games for the
// bulletins, so a caller can read a rank here and not find himself in the printed table.
std::string CallerRatingLine(const RatingTable& table, std::string_view name) {
  const PlayerRating* player = table.Find(name);
  if (!player) return "You have no rating yet: it comes with your first finished game.";
  return "Your rating: " + std::to_string(Rounded(player->rating.rating)) + " (" + kPlusMinus +
         std::to_string(Rounded(player->rating.deviation)) + ") after " +
         std::to_string(player->games) + (player->games == 1 ? " game, " : " games, ") +
         OrdinalText(player->rank) + " of " + std::to_string(table.players.size()) + ".";
}

std::string RatedPlayersText(std::string_view title, const std::vector<const PlayerRating*>& shown,
                             std::string_view none, bool ansi) {
  std::string section = std::string(" ") + kLineEnd;
  // Centring goes by the title's length alone; the colour code is added afterwards, since it takes
  // no room on the screen.
  section.append(static_cast<std::size_t>(CentringSpaces(title.size())), ' ');
  if (ansi) section += kAnsiBrightCyan;
  section += std::string(title) + kLineEnd;
  section.append(kRuleWidth, kSingleLine);
  section += kLineEnd;
  // Returning here leaves out the column heads when there is nobody to list.
  if (shown.empty()) {
    section += (ansi ? kAnsiWhite : "") + std::string(none) + kLineEnd;
    return section;
  }
  if (ansi) section += kAnsiBrightYellow;
  section +=
      std::string("Rank  ") + NameColumn("Player") +
      NumberColumns("Rating", std::string(kPlusMinus) + "RD", "Games", "Won", "Drawn", "Lost") +
      kLineEnd;
  if (ansi) section += kAnsiWhite;
  for (const PlayerRating* player : shown) section += RatingRow(*player) + kLineEnd;
  return section;
}

// `table_class` enters the attribute unescaped, so pass only fixed class names, as both callers
// do.
std::string RatedPlayersHtml(const std::vector<const PlayerRating*>& shown,
                             std::string_view table_class) {
  std::string html = "<table class=\"" + std::string(table_class) +
                     "\">\n<thead><tr><th scope=\"col\">Rank</th>"
                     "<th scope=\"col\">Player</th><th scope=\"col\">Rating</th>"
                     "<th scope=\"col\">RD</th><th scope=\"col\">Games</th>"
                     "<th scope=\"col\">Won</th><th scope=\"col\">Drawn</th>"
                     "<th scope=\"col\">Lost</th></tr></thead>\n<tbody>\n";
  for (const PlayerRating* player : shown) {
    const std::string rank = std::to_string(player->rank);
    // The deviation uses the &plusmn; reference instead of kPlusMinus, because the page is UTF-8
    // and the lone code page 437 byte would not be valid there.
    html += "<tr data-rank=\"" + rank + "\">" + Cell(rank) + Cell(HtmlText(player->name)) +
            Cell(std::to_string(Rounded(player->rating.rating))) +
            Cell("&plusmn;" + std::to_string(Rounded(player->rating.deviation))) +
            Cell(std::to_string(player->games)) + Cell(std::to_string(player->wins)) +
            Cell(std::to_string(player->draws)) + Cell(std::to_string(player->losses)) + "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

std::string RatingsBulletinSection(const RatingTable& table, bool ansi) {
  return RatedPlayersText(kBulletinTitle, ShownRatings(table), kNoneShown, ansi);
}

std::string RatingsPageSection(const RatingTable& table) {
  std::string html = "<section id=\"ratings\">\n<h2>Ratings</h2>\n";
  const std::vector<const PlayerRating*> shown = ShownRatings(table);
  if (shown.empty()) return html + "<p class=\"none\">" + kNoneShown + "</p>\n</section>\n";
  html += RatedPlayersHtml(shown, "ratings");
  // Unlike the bulletin title, this note takes its numbers from the constants and follows them by
  // itself.
  html += "<p class=\"note\">The best " + std::to_string(kShownRatings) +
          " players with at least " + std::to_string(kShownMinGames) +
          " games, by their Glicko-2 rating (&plusmn; its deviation).</p>\n</section>\n";
  return html;
}

// The league table has the class "ratings league", so these rules style it too. The second column
// is the left-aligned one because it holds the names; moving that column means changing nth-child.
// The --line colour has to come from the page's own style sheet.
std::string_view RatingsPageStyle() {
  return ".ratings{border-collapse:collapse;margin:0}\n"
         ".ratings th,.ratings td{padding:.2rem .6rem;border-bottom:1px solid var(--line);"
         "text-align:right}\n"
         ".ratings th:nth-child(2),.ratings td:nth-child(2){text-align:left;"
         "overflow-wrap:anywhere}\n";
}

std::string RatingsTabText(const RatingTable& table) {
  std::string text;
  for (const PlayerRating& player : table.players) {
    text += std::to_string(player.rank) + "\t" + PrintableText(player.name) + "\t" +
            Fixed(player.rating.rating, 2) + "\t" + Fixed(player.rating.deviation, 2) + "\t" +
            Fixed(player.rating.volatility, 6) + "\t" + std::to_string(player.games) + "\t" +
            std::to_string(player.wins) + "\t" + std::to_string(player.draws) + "\t" +
            std::to_string(player.losses) + "\n";
  }
  return text;
}

}  // namespace marvolen
