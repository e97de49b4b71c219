#include "publish/league_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "publish/all_bulletins.h"
#include "publish/ratings_table.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;

constexpr FtnAddress kNear{21, 1, 101};
constexpr FtnAddress kFar{21, 1, 102};

LeagueResult Result(FtnAddress home, std::uint32_t serial, Date date, LeagueEnding ending,
                    const char* player, const char* board, const char* opponent,
                    const char* opponent_board) {
  return LeagueResult{
      {home, serial}, 2,     ending,   date,          ending == LeagueEnding::kDefault ? 0 : 20,
      player,         board, opponent, opponent_board};
}

// Seven results over three days between five players of two boards (ALICE of Near BBS and EVE
// have three games and more; the others fewer).
std::vector<LeagueResult> Season() {
  const Date first{1, 3, 2027};
  const Date second{1, 4, 2027};
  const Date third{1, 9, 2027};
  return {
      Result(kNear, 1, first, LeagueEnding::kWin, "ALICE", "Near BBS", "BOB", "Far BBS"),
      Result(kFar, 1, first, LeagueEnding::kDraw, "EVE", "Far BBS", "ALICE", "Near BBS"),
      Result(kFar, 2, first, LeagueEnding::kDefault, "EVE", "Far BBS", "CAROL", "Near BBS"),
      Result(kNear, 2, second, LeagueEnding::kTime, "BOB", "Far BBS", "ALICE", "Near BBS"),
      Result(kNear, 3, second, LeagueEnding::kWin, "ALICE", "Near BBS", "EVE", "Far BBS"),
      Result(kFar, 3, third, LeagueEnding::kWin, "EVE", "Far BBS", "ALICE", "Near BBS"),
      // Two boards may each have a player of one name: ALICE of Far BBS is another player.
      Result(kFar, 4, third, LeagueEnding::kWin, "ALICE", "Far BBS", "EVE", "Far BBS"),
  };
}

// Every board receives the league's results in its own order (the hub's order, a link down for
// a day, the history written again for a board that joined later): the table is the same.
TEST(LeagueTable, IsTheSameWhateverOrderTheResultsCameIn) {
  const std::vector<LeagueResult> season = Season();
  const LeagueTable table{"DRAUGHTNET", LeagueTableRows(LeagueRatings(season))};
  std::vector<LeagueResult> shuffled = season;
  std::reverse(shuffled.begin(), shuffled.end());
  std::rotate(shuffled.begin(), shuffled.begin() + 3, shuffled.end());
  const LeagueTable again{"DRAUGHTNET", LeagueTableRows(LeagueRatings(shuffled))};
  for (bool ansi : {false, true})
    EXPECT_EQ(LeagueTableText(again, ansi), LeagueTableText(table, ansi));
  EXPECT_EQ(LeagueTableHtml(again), LeagueTableHtml(table));
  // The day a game ended orders the replay, not the file: the last day's games played first
  // give other numbers.
  const RatingTable in_file_order = ReplayRatings([&] {
    std::vector<ScoreboardResult> lines;
    for (const LeagueResult& result : shuffled) {
      lines.push_back({result.ending == LeagueEnding::kDraw ? ResultKind::kDraw : ResultKind::kWin,
                       RemoteName(result.player, result.board),
                       RemoteName(result.opponent, result.opponent_board), FormatDate4(result.date),
                       result.moves});
    }
    return lines;
  }());
  const RatingTable by_day = LeagueRatings(season);
  const PlayerRating* alice = by_day.Find("ALICE@Near BBS");
  ASSERT_NE(alice, nullptr);
  ASSERT_NE(in_file_order.Find("ALICE@Near BBS"), nullptr);
  EXPECT_NE(in_file_order.Find("ALICE@Near BBS")->rating, alice->rating);
}

// The section is laid out as the board's own ratings table, under the league's name: the players
// with three games or more, each with his place in the whole league, named NAME@Board.
TEST(LeagueTable, ShowsThePlayersWithThreeGamesAsTheBoardsOwnTableDoes) {
  const RatingTable ratings = LeagueRatings(Season());
  const LeagueTable table{"DRAUGHTNET", LeagueTableRows(ratings)};
  ASSERT_EQ(table.rows.size(), 2u);  // ALICE of Near BBS (5 games) and EVE (5)
  const PlayerRating* eve = ratings.Find("EVE@Far BBS");
  ASSERT_NE(eve, nullptr);
  EXPECT_EQ(eve->games, 5);
  EXPECT_EQ(eve->wins, 2);
  EXPECT_EQ(eve->draws, 1);
  EXPECT_EQ(eve->losses, 2);
  EXPECT_EQ(ratings.Find("ALICE@Far BBS")->games, 1);  // another ALICE, of another board
  const std::string text = LeagueTableText(table, false);
  ASSERT_THAT(text,
              ::testing::StartsWith(" \r\n" + std::string(29, ' ') + "DRAUGHTNET league table\r\n" +
                                    std::string(78, '\xC4') + "\r\nRank  Player"));
  const std::string eve_row =
      "\r\n   " + std::to_string(eve->rank) + "  EVE@Far BBS" + std::string(19, ' ') + "  " +
      std::to_string(std::lround(eve->rating.rating)) + "  \xF1" +
      std::to_string(std::lround(eve->rating.deviation)) + "      5     2     1     2\r\n";
  EXPECT_THAT(text, HasSubstr(eve_row));
  EXPECT_THAT(LeagueTableText(table, true), HasSubstr("\x1b[0;36;1mDRAUGHTNET league table\r\n"));
  EXPECT_THAT(LeagueTableHtml(table),
              HasSubstr("<tr data-rank=\"" + std::to_string(eve->rank) + "\"><td>" +
                        std::to_string(eve->rank) + "</td><td>EVE@Far BBS</td><td>" +
                        std::to_string(std::lround(eve->rating.rating)) + "</td><td>&plusmn;"));

  // Too few games yet: the section says so.
  const LeagueTable young{"DRAUGHTNET", LeagueTableRows(LeagueRatings({Season()[0]}))};
  EXPECT_THAT(LeagueTableText(young, false), HasSubstr("No player has 3 league games yet.\r\n"));
  EXPECT_THAT(LeagueTableHtml(young), HasSubstr("No player has 3 league games yet."));
}

class NoDots final : public ProgressSink {
 public:
  void Dot() override {}
};

class PlainWriter final : public BulletinWriter {
 public:
  BulletinHeading Heading() override {
    return BulletinHeading{"The Night Owl BBS", Date{1, 20, 2027}, "10:00:00", false};
  }
  ProgressSink& Dots() override { return dots_; }
  Status Write(BulletinFile /*file*/, const std::string& /*path*/,
               const std::function<Status()>& write) override {
    return write();
  }
  void PageSkipped(const std::string& /*line*/) override {}

 private:
  NoDots dots_;
};

// The bulletins and the page gain the section with league play on and a result kept, after
// everything they held before, which stays as it was; without either, nothing changes.
TEST(LeagueTable, FollowsTheHallOfFameOfEveryFileWithLeaguePlayOn) {
  const auto written = [](const std::string& league, const std::string& results) {
    TempDir dir;
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
    dir.Write("MARVOLEN.SCR", "ALPHA beat BRAVO on 01-02-2027 in 30 moves!\r\n-----\r\n");
    if (!results.empty()) dir.Write(kLeagueResultsFileName, results);
    ShownRows shown;
    shown.plain = {{1, "ALPHA", "BRAVO", "PL2", 12}};
    shown.named = shown.plain;
    PlainWriter writer;
    BulletinTargets targets{"A.BLT", "B.BLT", "games.html", 0, false};
    targets.league = league;
    EXPECT_TRUE(WriteAllBulletins(*files, shown, targets, writer));
    return std::vector<std::string>{dir.Read("A.BLT"), dir.Read("B.BLT"), dir.Read("games.html")};
  };
  std::string results;
  for (const LeagueResult& result : Season()) results += FormatLeagueResultLine(result) + "\r\n";
  const std::vector<std::string> classic = written("", "");
  EXPECT_EQ(written("", results), classic);               // league play off: the file is not read
  EXPECT_EQ(written("DRAUGHTNET", ""), classic);          // no result yet: no section
  EXPECT_EQ(written("DRAUGHTNET", "torn\r\n"), classic);  // none that reads
  const std::vector<std::string> league = written("DRAUGHTNET", results);
  const LeagueTable table{"DRAUGHTNET", LeagueTableRows(LeagueRatings(Season()))};
  EXPECT_EQ(league[0], classic[0] + LeagueTableText(table, false));
  EXPECT_EQ(league[1], classic[1] + LeagueTableText(table, true));
  // The page: the section before its end, and the table's style rules in its style sheet.
  const std::string style(RatingsPageStyle());
  const std::size_t style_end = classic[2].find("</style>");
  const std::size_t main_end = classic[2].find("</main>");
  ASSERT_NE(main_end, std::string::npos);
  EXPECT_EQ(league[2], classic[2].substr(0, style_end) + style +
                           classic[2].substr(style_end, main_end - style_end) +
                           LeagueTableHtml(table) + classic[2].substr(main_end));
}

}  // namespace
}  // namespace marvolen
