/*
 * Checks the rating arithmetic from the bottom up: one rating period for one player, then a whole
 * list of dated scoreboard results replayed into a ranked table, then the date reading that
 * decides where one period ends and the next begins. The replay cases feed results in order and
 * compare whole rows, so a slip in period grouping, idle growth, renaming or sorting shows up as a
 * wrong number or a row out of place. Expected values are fixed decimals, which ties the tests to
 * a start of 1500 with deviation 350.
 */
#include "game/ratings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marvolen {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The paper's worked example: 1500/200 against 1400/30 (won), 1550/100 (lost), 1700/300 (lost).
TEST(Glicko2, ReproducesThePapersWorkedExample) {
  const Glicko2Rating player{1500, 200, 0.06};
  // Each game pairs the opponent's rating with the player's score, 1.0 for a win and 0.0 for a
  // loss. The three games go in as one period, because rating them one by one would give other
  // numbers.
  const std::vector<Glicko2Game> games = {
      {{1400, 30, 0.06}, 1.0}, {{1550, 100, 0.06}, 0.0}, {{1700, 300, 0.06}, 0.0}};
  const Glicko2Rating after = RatePeriod(player, games);
  // The tolerance is half of the last printed digit, so any result that rounds to the published
  // 1464.05 passes.
  EXPECT_NEAR(after.rating, 1464.05, 0.005);
  EXPECT_NEAR(after.deviation, 151.52, 0.005);
  EXPECT_NEAR(after.volatility, 0.05999, 0.00001);
}

TEST(Glicko2, AnIdlePeriodGrowsOnlyTheDeviationAndNeverPastANewPlayers) {
  const Glicko2Rating player{1620, 80, 0.06};
  const Glicko2Rating one = RatePeriod(player, {});
  // Exact comparison is meant here: a rating sent through the internal scale and back could come
  // out a rounding error away from 1620.
  EXPECT_EQ(one.rating, 1620);
  EXPECT_EQ(one.volatility, 0.06);
  // On the internal scale the squared deviation grows by the squared volatility: 80 / 173.7178 is
  // about 0.4605, and the root of 0.2121 + 0.0036 is about 0.4644, which is a deviation of about
  // 80.68.
  EXPECT_NEAR(one.deviation, 173.7178 * std::sqrt(std::pow(80 / 173.7178, 2) + 0.06 * 0.06), 1e-9);
  EXPECT_EQ(IdlePeriods(player, 1), one);
  EXPECT_EQ(IdlePeriods(player, 0), player);
  // Uncapped, 100000 periods would add 360 to the squared internal deviation and give well over
  // 3000, so this result can only come from the cap at 350.
  EXPECT_DOUBLE_EQ(IdlePeriods(player, 100000).deviation, 350);
}

TEST(Glicko2, GamesWhoseOutcomeWasCertainLeaveTheRatingAsAnIdlePeriodDoes) {
  // So far apart that the expected score is exactly 1: nothing to learn, and no division by 0.
  const Glicko2Rating player{30000, 50, 0.06};
  // The gap of 28500 points makes the losing chance so small that 1 minus it rounds to exactly 1
  // in a double. The game's variance term E(1 - E) is then 0, and its inverse must not be taken.
  const std::vector<Glicko2Game> games = {{{1500, 30, 0.06}, 1.0}};
  EXPECT_EQ(RatePeriod(player, games), IdlePeriods(player, 1));
}

ScoreboardResult Win(std::string winner, std::string loser, std::string date) {
  return {ResultKind::kWin, std::move(winner), std::move(loser), std::move(date), 30};
}

// One row of the table as a case expects it; the rank isn't stored because it follows from the
// row's position.
struct Expected {
  std::string name;
  double rating;
  double deviation;
  int games, wins, draws, losses;
};

// Ratings from an independent computation of the same steps.
constexpr double kNewWinner = 1662.3109;
// Both start at 1500, so one result moves them equally far apart: 1500 + 162.3109 and 1500 -
// 162.3109.
constexpr double kNewLoser = 1337.6891;
constexpr double kAfterOneGame = 290.3190;

TEST(RatingReplay, ReplaysScoreboardsIntoTheTable) {
  struct Case {
    const char* what;
    std::vector<ScoreboardResult> results;
    std::vector<Expected> table;
  };
  // Rows stand in ranking order, by falling rating and then by name. The one-day and next-day
  // cases show the period rule: on the same day CHARLIE gains the full 162.3109, since BRAVO still
  // counts as 1500, but a day later only 116.6419, since BRAVO has dropped to 1337.6891. In the
  // leap-day case, February 20 to March 1, 2024 is ten days, so ALPHA's deviation grows ten times.
  const std::vector<Case> cases = {
      {"a win between new players",
       {Win("ALPHA", "BRAVO", "03-15-2026")},
       {{"ALPHA", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"BRAVO", kNewLoser, kAfterOneGame, 1, 0, 0, 1}}},
      {"a win by default and a win on time are wins",
       {{ResultKind::kDefault, "ALPHA", "BRAVO", "03-15-2026", 0},
        {ResultKind::kTime, "CHARLIE", "DELTA", "03-15-2026", 12}},
       {{"ALPHA", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"CHARLIE", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"BRAVO", kNewLoser, kAfterOneGame, 1, 0, 0, 1},
        {"DELTA", kNewLoser, kAfterOneGame, 1, 0, 0, 1}}},
      {"a draw is half to both, equal ratings ranked by name",
       {{ResultKind::kDraw, "ZULU", "ECHO", "03-15-2026", 40}},
       {{"ECHO", 1500, kAfterOneGame, 1, 0, 1, 0}, {"ZULU", 1500, kAfterOneGame, 1, 0, 1, 0}}},
      {"an empty seat or a player against himself rates nobody",
       {{ResultKind::kDefault, "**", "ALPHA", "03-15-2026", 0},
        {ResultKind::kDefault, "ALPHA", "**", "03-15-2026", 0},
        Win("ALPHA", "ALPHA", "03-15-2026")},
       {}},
      {"games of one day are one period, against the ratings before it",
       {Win("ALPHA", "BRAVO", "03-15-2026"), Win("CHARLIE", "BRAVO", "03-15-2026")},
       {{"ALPHA", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"CHARLIE", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"BRAVO", 1252.6819, 253.4046, 2, 0, 0, 2}}},
      {"the next day is the next period, and who sits it out has his deviation grown",
       {Win("ALPHA", "BRAVO", "03-15-2026"), Win("CHARLIE", "BRAVO", "03-16-2026")},
       {{"ALPHA", kNewWinner, 290.5060, 1, 1, 0, 0},
        {"CHARLIE", 1616.6419, 286.9272, 1, 1, 0, 0},
        {"BRAVO", 1249.4579, 256.3452, 2, 0, 0, 2}}},
      {"an earlier date or no calendar day counts in the period before it",
       {Win("ALPHA", "BRAVO", "03-15-2026"), Win("CHARLIE", "BRAVO", "03-14-2026"),
        Win("DELTA", "ECHO", "02-30-2026")},
       {{"ALPHA", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"CHARLIE", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"DELTA", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"ECHO", kNewLoser, kAfterOneGame, 1, 0, 0, 1},
        {"BRAVO", 1252.6819, 253.4046, 2, 0, 0, 2}}},
      {"ten idle days across a month's end, and a leap day",
       {Win("ALPHA", "BRAVO", "02-20-2024"), Win("CHARLIE", "DELTA", "03-01-2024")},
       {{"ALPHA", kNewWinner, 292.1840, 1, 1, 0, 0},
        {"CHARLIE", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"BRAVO", kNewLoser, 292.1840, 1, 0, 0, 1},
        {"DELTA", kNewLoser, kAfterOneGame, 1, 0, 0, 1}}},
      {"a rename hands the rating on: the new name's later results go on from it",
       {Win("ALPHA", "BRAVO", "03-15-2026"),
        {ResultKind::kRename, "BRAVO", "BRAVO SMITH", "03-16-2026", 0},
        Win("CHARLIE", "BRAVO SMITH", "03-16-2026")},
       {{"ALPHA", kNewWinner, 290.5060, 1, 1, 0, 0},
        {"CHARLIE", 1616.6419, 286.9272, 1, 1, 0, 0},
        {"BRAVO SMITH", 1249.4579, 256.3452, 2, 0, 0, 2}}},
      {"a rename is no game, and one to a rated name or of an unrated one changes nothing",
       {Win("ALPHA", "BRAVO", "03-15-2026"),
        {ResultKind::kRename, "ALPHA", "BRAVO", "03-15-2026", 0},
        {ResultKind::kRename, "XRAY", "YANKEE", "03-15-2026", 0}},
       {{"ALPHA", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"BRAVO", kNewLoser, kAfterOneGame, 1, 0, 0, 1}}},
      {"years away never leave a player less known than a new one",
       {Win("ALPHA", "BRAVO", "01-01-2000"), Win("CHARLIE", "DELTA", "01-01-2030")},
       {{"ALPHA", kNewWinner, 350, 1, 1, 0, 0},
        {"CHARLIE", kNewWinner, kAfterOneGame, 1, 1, 0, 0},
        {"BRAVO", kNewLoser, 350, 1, 0, 0, 1},
        {"DELTA", kNewLoser, kAfterOneGame, 1, 0, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RatingTable table = ReplayRatings(c.results);
    // This must stop the test on a mismatch, as the loop below indexes the replayed table by the
    // expected table's size.
    ASSERT_EQ(table.players.size(), c.table.size());
    for (std::size_t i = 0; i < c.table.size(); ++i) {
      const PlayerRating& got = table.players[i];
      const Expected& want = c.table[i];
      SCOPED_TRACE(want.name);
      // Rank is the plain position, even between equals: in the draw case ECHO is 1 and ZULU is 2.
      EXPECT_EQ(got.rank, static_cast<int>(i) + 1);
      EXPECT_EQ(got.name, want.name);
      EXPECT_NEAR(got.rating.rating, want.rating, 0.0001);
      EXPECT_NEAR(got.rating.deviation, want.deviation, 0.0001);
      // Comparing the four counts as one vector prints them together on failure. The outer
      // parentheses keep the macro from splitting its arguments at the commas.
      EXPECT_EQ((std::vector<int>{got.games, got.wins, got.draws, got.losses}),
                (std::vector<int>{want.games, want.wins, want.draws, want.losses}));
    }
  }
}

TEST(RatingReplay, TheTableCanBeTakenMidwayAndTheReplayGoesOn) {
  RatingReplay replay;
  replay.Add(Win("ALPHA", "BRAVO", "03-15-2026"));
  // Taking the table while March 15 is still the latest day must neither change the replay nor
  // count that day twice, so the final table has to equal that of an uninterrupted replay.
  const RatingTable midway = replay.Table();
  replay.Add(Win("CHARLIE", "BRAVO", "03-16-2026"));
  // CHARLIE was added after the table was taken and must not appear in it.
  EXPECT_EQ(midway.players.size(), 2u);
  EXPECT_EQ(replay.Table().players,
            ReplayRatings(std::vector<ScoreboardResult>{Win("ALPHA", "BRAVO", "03-15-2026"),
                                                        Win("CHARLIE", "BRAVO", "03-16-2026")})
                .players);
  ASSERT_NE(midway.Find("BRAVO"), nullptr);
  EXPECT_EQ(midway.Find("BRAVO")->rank, 2);
  // Names are matched with their case.
  EXPECT_EQ(midway.Find("bravo"), nullptr);
  EXPECT_THAT(ReplayRatings({}).players, IsEmpty());
}

TEST(CalendarDay, CountsGregorianDaysAndRefusesWhatIsNoDay) {
  EXPECT_EQ(CalendarDayOf("01-01-1970"), 0);
  // 2024 has a February 29, so the step to March 1 is two days; 2100 is divisible by 100 but not
  // by 400, so there it is one.
  EXPECT_EQ(CalendarDayOf("03-01-2024").value() - CalendarDayOf("02-28-2024").value(), 2);
  EXPECT_EQ(CalendarDayOf("03-01-2100").value() - CalendarDayOf("02-28-2100").value(), 1);
  EXPECT_EQ(CalendarDayOf("01-01-2027").value() - CalendarDayOf("12-31-2026").value(), 1);
  std::vector<std::string> refused;
  // The refused texts are collected instead of checked one by one, so a failure shows at once
  // which of them was accepted. They cover days and months out of range, a missing digit, another
  // separator and a letter among the digits.
  for (const char* text : {"02-29-2023", "13-01-2026", "00-10-2026", "04-31-2026", "01-00-2026",
                           "1-01-2026", "01/01/2026", "0a-01-2026"}) {
    if (!CalendarDayOf(text)) refused.push_back(text);
  }
  EXPECT_THAT(refused, ElementsAre("02-29-2023", "13-01-2026", "00-10-2026", "04-31-2026",
                                   "01-00-2026", "1-01-2026", "01/01/2026", "0a-01-2026"));
}

}  // namespace
}  // namespace marvolen
