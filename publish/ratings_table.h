#pragma once
// [ratings] keep: the players' ratings replayed from the scoreboard (game/ratings.h) and how they
// are shown: the caller's line of Y, the table at the end of both bulletins and on the web page,
// and mvkill --ratings' lines. Every text is code page 437 ("\xF1" is the plus-minus sign).
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/ratings.h"
#include "platform/files.h"
#include "publish/progress_sink.h"

namespace marvolen {

// The bulletins and the page show the best kShownRatings players with at least kShownMinGames.
inline constexpr std::size_t kShownRatings = 20;
inline constexpr int kShownMinGames = 3;

// The scoreboard's whole results replayed in file order, read a piece at a time; a torn line is
// left out and told to `sink`, as every reader of the scoreboard does (publish/scoreboard.h). No
// scoreboard: an empty table.
Result<RatingTable> ReadScoreboardRatings(FileSystem& files, ProgressSink* sink = nullptr);

// The players the bulletins and the page show, in rank order (each keeps his rank in the whole
// table).
std::vector<const PlayerRating*> ShownRatings(const RatingTable& table);

// "1st", "2nd", "3rd", "4th", "11th", "21st", ...
std::string OrdinalText(int number);

// Y's line for the caller `name` (his exact name, as the scoreboard holds it): "Your rating: 1662
// (\xF1" "290) after 3 games, 1st of 12.", or, before his first rated game, "You have no rating
// yet: it comes with your first finished game."
std::string CallerRatingLine(const RatingTable& table, std::string_view name);

// A table of rated players in a text bulletin, as both of its tables show one (this board's
// ratings, the league's table): a blank line, `title` centred, a rule, the column heads and one
// line per player of `shown` (CR LF lines; colours in the ANSI one), or the line `none` when
// there is none. And the same players as the page's plain <table class="`table_class`">.
std::string RatedPlayersText(std::string_view title, const std::vector<const PlayerRating*>& shown,
                             std::string_view none, bool ansi);
std::string RatedPlayersHtml(const std::vector<const PlayerRating*>& shown,
                             std::string_view table_class);

// The table's section of a text bulletin, appended after the Hall of Fame: RatedPlayersText of
// the shown players.
std::string RatingsBulletinSection(const RatingTable& table, bool ansi);

// The web page's section: <section id="ratings"> with a plain <table class="ratings">, one
// <tr data-rank="N"> per shown player, no link and no script.
std::string RatingsPageSection(const RatingTable& table);
// The page's style rules for that section, added to its style sheet when the section is there.
std::string_view RatingsPageStyle();

// mvkill --ratings: every player of the table, one line each with LF, tab-separated: rank, name,
// rating and RD (two decimals), volatility (six decimals), games, wins, draws, losses; the name
// made printable (a tab in it a space).
std::string RatingsTabText(const RatingTable& table);

}  // namespace marvolen
