/*
 * Turns results into Glicko-2 ratings, with a calendar day as the rating period. RatingReplay
 * collects the open day's games in period_games_; when a result of a later day arrives,
 * ClosePeriod rates them all at once from the ratings held before that day. Table closes the open
 * period on a copy, so a replay can go on afterwards. Games refer to players by position in
 * players_, which only grows, and index_ leads from a name to that position, so the two must
 * change together.
 */
#include "game/ratings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/day_count.h"
#include "common/fields.h"
#include "platform/clock.h"

namespace marvolen {

namespace {

// The Glicko-2 scale: mu = (rating - 1500) / kScale, phi = deviation / kScale.
constexpr double kScale = 173.7178;
constexpr double kMaxPhi = kNewPlayerDeviation / kScale;
// Bounds on the volatility's iteration, which converges in a handful of steps for any sound
// input: a hostile list of results cannot make it run for ever.
constexpr int kMaxIterations = 200;

// A game weighs less the less sure the opponent's rating is: 1 at phi 0, about 0.67 at a new
// player's deviation.
double G(double phi) {
  return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (std::numbers::pi * std::numbers::pi));
}

double Expected(double mu, double mu_j, double g_j) {
  return 1.0 / (1.0 + std::exp(-g_j * (mu - mu_j)));
}

// The paper's step 5: the new volatility, by the Illinois algorithm.
double NewVolatility(double sigma, double phi, double v, double delta) {
  // The search runs on x = ln(sigma^2), which is why the result is exp(big_a / 2).
  const double a = std::log(sigma * sigma);
  const double tau2 = kGlicko2Tau * kGlicko2Tau;
  auto f = [&](double x) {
    const double ex = std::exp(x);
    const double d = phi * phi + v + ex;
    return ex * (delta * delta - phi * phi - v - ex) / (2.0 * d * d) - (x - a) / tau2;
  };
  double big_a = a;
  double big_b = 0.0;
  // The root must lie between big_a and big_b. With a large delta the logarithm gives the other
  // end, and the test keeps its argument above 0; otherwise the search goes down from a in steps
  // of tau until f is no longer negative.
  if (delta * delta > phi * phi + v) {
    big_b = std::log(delta * delta - phi * phi - v);
  } else {
    int k = 1;
    while (f(a - k * kGlicko2Tau) < 0 && k < kMaxIterations) ++k;
    big_b = a - k * kGlicko2Tau;
  }
  double f_a = f(big_a);
  double f_b = f(big_b);
  for (int step = 0; std::abs(big_b - big_a) > kGlicko2Epsilon && step < kMaxIterations; ++step) {
    const double big_c = big_a + (big_a - big_b) * f_a / (f_b - f_a);
    const double f_c = f(big_c);
    // With opposite signs the root lies between big_b and big_c. If not, big_a stays and its value
    // is halved, so that end cannot hold up the search.
    if (f_c * f_b <= 0) {
      big_a = big_b;
      f_a = f_b;
    } else {
      f_a /= 2.0;
    }
    big_b = big_c;
    f_b = f_c;
  }
  return std::exp(big_a / 2.0);
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// -1 stands for a non-digit and fails the range tests in CalendarDayOf; the fields of two or four
// characters passed there cannot overflow an int.
int DigitsOf(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "**", with any spaces about it.
bool IsEmptySeat(std::string_view name) {
  while (name.starts_with(' ')) name.remove_prefix(1);
  while (name.ends_with(' ')) name.remove_suffix(1);
  return name == kEmptySeat;
}

}  // namespace

Glicko2Rating IdlePeriods(const Glicko2Rating& player, int64_t periods) {
  if (periods <= 0) return player;
  const double phi = player.deviation / kScale;
  // Each idle period adds the squared volatility to phi squared, so many are added at once:
  // deviation 50 and volatility 0.06 after 100 periods give about 115.6.
  const double grown =
      phi * phi + static_cast<double>(periods) * player.volatility * player.volatility;
  Glicko2Rating idle = player;
  idle.deviation = std::min(std::sqrt(grown), kMaxPhi) * kScale;
  return idle;
}

Glicko2Rating RatePeriod(const Glicko2Rating& player, std::span<const Glicko2Game> games) {
  const double mu = (player.rating - kNewPlayerRating) / kScale;
  const double phi = player.deviation / kScale;
  double information = 0.0;  // 1 / v
  double improvement = 0.0;  // the sum of g(phi_j) (s_j - E)
  for (const Glicko2Game& game : games) {
    const double mu_j = (game.opponent.rating - kNewPlayerRating) / kScale;
    const double g_j = G(game.opponent.deviation / kScale);
    const double e = Expected(mu, mu_j, g_j);
    // e * (1 - e) is greatest, 0.25, for an even match and nears 0 when the outcome is sure.
    information += g_j * g_j * e * (1.0 - e);
    improvement += g_j * (game.score - e);
  }
  // No games, or only games whose outcome was certain (so far apart that they tell nothing):
  // an idle period.
  if (!(information > 0.0) || !std::isfinite(improvement)) return IdlePeriods(player, 1);
  const double v = 1.0 / information;
  const double delta = v * improvement;
  const double sigma = NewVolatility(player.volatility, phi, v, delta);
  const double phi_star = std::sqrt(phi * phi + sigma * sigma);
  const double new_phi = 1.0 / std::sqrt(1.0 / (phi_star * phi_star) + 1.0 / v);
  const double new_mu = mu + new_phi * new_phi * improvement;
  // A NaN rating would break the ordering Table sorts by.
  if (!std::isfinite(new_mu) || !std::isfinite(new_phi) || !std::isfinite(sigma)) {
    return IdlePeriods(player, 1);
  }
  return Glicko2Rating{new_mu * kScale + kNewPlayerRating, new_phi * kScale, sigma};
}

const PlayerRating* RatingTable::Find(std::string_view name) const {
  for (const PlayerRating& player : players) {
    if (player.name == name) return &player;
  }
  return nullptr;
}

std::optional<RatedGame> RatedGameOf(const ScoreboardResult& result) {
  if (result.kind == ResultKind::kRename) return std::nullopt;
  if (IsEmptySeat(result.first) || IsEmptySeat(result.second)) return std::nullopt;
  if (result.first == result.second) return std::nullopt;
  // A result that is not a draw counts as a win for the first name.
  const double first_score = result.kind == ResultKind::kDraw ? 0.5 : 1.0;
  return RatedGame{result.first, result.second, first_score, result.date};
}

std::optional<int64_t> CalendarDayOf(std::string_view date) {
  if (date.size() != 10 || date[2] != '-' || date[5] != '-') return std::nullopt;
  const int month = DigitsOf(date.substr(0, 2));
  const int day = DigitsOf(date.substr(3, 2));
  const int year = DigitsOf(date.substr(6, 4));
  if (month < 1 || month > 12 || day < 1 || year < 0) return std::nullopt;
  // Needs the month test above, as it indexes by month - 1; 02-29 passes in 2028, not in 2026.
  const int length = month == 2 && IsLeapYear(year) ? 29 : kMonthLengths[month - 1];
  if (day > length) return std::nullopt;
  return DaysFromCivil(Date{month, day, year});
}

int RatingReplay::PlayerIndex(const std::string& name) {
  // The new index is the size before the push, so the push must follow. Dating him a day before
  // the open period gives ClosePeriod no idle days to add.
  auto [at, added] = index_.try_emplace(name, static_cast<int>(players_.size()));
  if (added) players_.push_back(Player{name, Glicko2Rating{}, period_day_.value_or(0) - 1});
  return at->second;
}

void RatingReplay::Rename(const std::string& old_name, const std::string& new_name) {
  const auto old_entry = index_.find(old_name);
  if (old_entry == index_.end() || index_.contains(new_name)) return;
  // Copied out before the erase, which ends old_entry. Games of the open period hold this
  // position, so they follow the player to his new name.
  const int player = old_entry->second;
  index_.erase(old_entry);
  index_.emplace(new_name, player);
  players_[player].name = new_name;
}

void RatingReplay::Add(const ScoreboardResult& result) {
  if (result.kind == ResultKind::kRename) {
    Rename(result.first, result.second);
    return;
  }
  if (std::optional<RatedGame> game = RatedGameOf(result)) Add(*game);
}

void RatingReplay::Add(const RatedGame& game) {
  const std::optional<int64_t> day = CalendarDayOf(game.date);
  // Must come before period_day_ changes, since ClosePeriod dates the games by it. An earlier or
  // unreadable date closes nothing, and its game joins the open period.
  if (day && period_day_ && *day > *period_day_) ClosePeriod();
  if (day && (!period_day_ || *day > *period_day_)) {
    // The first dated result gives its day to the games of the period so far; a later one opens
    // the next period.
    if (!period_day_) {
      // Until now these players stood at day -1; left there, they would be given idle days since
      // 1970.
      for (Player& player : players_) player.rated_day = *day - 1;
    }
    period_day_ = day;
  }
  const int first = PlayerIndex(game.first);
  const int second = PlayerIndex(game.second);
  period_games_.push_back(PeriodGame{first, second, game.first_score});
}

void RatingReplay::Count(int player, double score) {
  Player& p = players_[player];
  ++p.games;
  if (score == 1.0) {
    ++p.wins;
  } else if (score == 0.0) {
    ++p.losses;
  } else {
    ++p.draws;
  }
}

void RatingReplay::ClosePeriod() {
  if (period_games_.empty()) return;
  const int64_t day = period_day_.value_or(0);
  // Every player of the period gets a slot, with his rating before it (grown over the days he sat
  // out) and his games against the others' ratings before it.
  slot_.resize(players_.size(), -1);
  std::vector<int> involved;
  std::vector<Glicko2Rating> before;
  std::vector<std::vector<Glicko2Game>> games;
  // Gives a player his slot on first sight: before and games are indexed by slot, and involved
  // leads back to the player.
  auto join = [&](int player) {
    if (slot_[player] >= 0) return slot_[player];
    slot_[player] = static_cast<int>(involved.size());
    involved.push_back(player);
    const Player& p = players_[player];
    // Rated up to day 10 and playing on day 15, he sat out 4 days; RatePeriod accounts for the
    // 15th itself.
    before.push_back(IdlePeriods(p.rating, day - 1 - p.rated_day));
    games.emplace_back();
    return slot_[player];
  };
  for (const PeriodGame& game : period_games_) {
    const int first = join(game.first);
    const int second = join(game.second);
    games[first].push_back({before[second], game.first_score});
    games[second].push_back({before[first], 1.0 - game.first_score});
    Count(game.first, game.first_score);
    Count(game.second, 1.0 - game.first_score);
  }
  for (std::size_t i = 0; i < involved.size(); ++i) {
    Player& p = players_[involved[i]];
    p.rating = RatePeriod(before[i], games[i]);
    p.rated_day = day;
    slot_[involved[i]] = -1;
  }
  period_games_.clear();
}

RatingTable RatingReplay::Table() const {
  RatingReplay replay = *this;
  replay.ClosePeriod();
  const int64_t last_day = replay.period_day_.value_or(0);
  RatingTable table;
  table.players.reserve(replay.players_.size());
  for (const Player& player : replay.players_) {
    table.players.push_back(PlayerRating{0, player.name,
                                         IdlePeriods(player.rating, last_day - player.rated_day),
                                         player.games, player.wins, player.draws, player.losses});
  }
  std::sort(table.players.begin(), table.players.end(),
            [](const PlayerRating& a, const PlayerRating& b) {
              // Names are unique through index_, so no two entries tie and the order is fixed.
              if (a.rating.rating != b.rating.rating) return a.rating.rating > b.rating.rating;
              return a.name < b.name;
            });
  for (std::size_t i = 0; i < table.players.size(); ++i) {
    table.players[i].rank = static_cast<int>(i) + 1;
  }
  return table;
}

RatingTable ReplayRatings(std::span<const ScoreboardResult> results) {
  // An empty list gives an empty table.
  RatingReplay replay;
  for (const ScoreboardResult& result : results) replay.Add(result);
  return replay.Table();
}

}  // namespace marvolen
