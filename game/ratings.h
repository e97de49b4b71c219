#pragma once
// Ratings: every player's strength as Glicko-2 (Glickman, "Example of the Glicko-2 system",
// 2012) makes it from a list of results, replayed in their order. Pure: the results come from
// the caller (the scoreboard's lines, publish/ratings_table.h, or any other list of results), and
// nothing is kept between replays, so the same results always give the same table.
//
// One rating period is one calendar day of the results' dates. A result dated before the day of
// the result replayed before it (an edited or merged list) counts in that later day's period, and
// so does a result whose date is no calendar day (02-30-2026): time never runs backwards in a
// replay. A player who plays no game in a period has his deviation grown as a period passes, never
// past a new player's 350. Who plays nobody counts for nobody: a result with an empty seat ("**",
// a game given up before anyone joined) or a player against himself rates no one.
//
// A rename line (ResultKind::kRename, "OLD was renamed NEW on DATE", written by mvkill --rename)
// is no game: from it on OLD's rating, games and counts are NEW's, and NEW's later results go on
// from them. mvkill refuses a rename to a name that already has results; a rename line whose NEW
// has a rating already (a scoreboard edited by hand) changes nothing, and so does one whose OLD
// has none.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/result_line.h"

namespace marvolen {

// A player's rating on the usual scale.
inline constexpr double kNewPlayerRating = 1500.0;
inline constexpr double kNewPlayerDeviation = 350.0;
inline constexpr double kNewPlayerVolatility = 0.06;
// How much the volatility may change in a period.
inline constexpr double kGlicko2Tau = 0.5;
// Where the volatility's iteration stops.
inline constexpr double kGlicko2Epsilon = 0.000001;

struct Glicko2Rating {
  double rating = kNewPlayerRating;
  double deviation = kNewPlayerDeviation;
  double volatility = kNewPlayerVolatility;
  friend bool operator==(const Glicko2Rating&, const Glicko2Rating&) = default;
};

// One game of a rating period: the opponent's rating before the period, and the player's score
// (1 a win, 0.5 a draw, 0 a loss).
struct Glicko2Game {
  Glicko2Rating opponent;
  double score = 0.0;
};

// The player's rating after a period in which he played `games` (all of them rated against the
// opponents' ratings before the period). No games: the deviation grows as for an idle period.
Glicko2Rating RatePeriod(const Glicko2Rating& player, std::span<const Glicko2Game> games);
// The rating after `periods` idle periods: the deviation grown by the volatility each period,
// never past kNewPlayerDeviation.
Glicko2Rating IdlePeriods(const Glicko2Rating& player, int64_t periods);

// One player's line of the table.
struct PlayerRating {
  int rank = 0;  // from 1: the place by rating, highest first (equal ratings by name)
  std::string name;
  Glicko2Rating rating;
  int games = 0;
  int wins = 0;
  int draws = 0;
  int losses = 0;
  friend bool operator==(const PlayerRating&, const PlayerRating&) = default;
};

// Every player with at least one rated game, in rank order.
struct RatingTable {
  std::vector<PlayerRating> players;
  // The player of that exact name, or nothing.
  const PlayerRating* Find(std::string_view name) const;
};

// The scores of a result: who played whom and what each scored. Nothing when it rates nobody.
struct RatedGame {
  std::string first;
  std::string second;
  double first_score = 0.0;  // the second's is 1 - first_score
  std::string date;          // MM-DD-YYYY
};
// Nothing for a rename line either.
std::optional<RatedGame> RatedGameOf(const ScoreboardResult& result);

// The replay: results added one at a time in their order, the table taken at the end (a
// scoreboard of any length is replayed as it is read, without keeping its lines).
class RatingReplay {
 public:
  void Add(const ScoreboardResult& result);
  void Add(const RatedGame& game);
  // The table after every result added; the replay may go on after it.
  RatingTable Table() const;

 private:
  struct Player {
    std::string name;
    Glicko2Rating rating;
    int64_t rated_day = 0;  // the last period day this rating accounts for
    int games = 0;
    int wins = 0;
    int draws = 0;
    int losses = 0;
  };
  struct PeriodGame {
    int first = 0;
    int second = 0;
    double first_score = 0.0;
  };
  int PlayerIndex(const std::string& name);
  void Rename(const std::string& old_name, const std::string& new_name);
  void Count(int player, double score);
  void ClosePeriod();

  std::vector<Player> players_;
  std::unordered_map<std::string, int> index_;
  std::optional<int64_t> period_day_;  // the day of the open period, once a result gave one
  std::vector<PeriodGame> period_games_;
  std::vector<int> slot_;  // a player's place among the open period's players, or -1
};

// The table of `results` replayed in their order.
RatingTable ReplayRatings(std::span<const ScoreboardResult> results);

// The day number of a MM-DD-YYYY date (days since 01-01-1970 by the Gregorian calendar), or
// nothing for a text that is no calendar day.
std::optional<int64_t> CalendarDayOf(std::string_view date);

}  // namespace marvolen
