/*
 * Follows the rating table from the scoreboard replay to each place that shows it: the tab text,
 * the caller's line, the bulletin and the web page. The fixture tests put one scoreboard into a
 * temporary directory and read it into a table; the plain tests build theirs by hand. The bulletin
 * and the page are built with and without the table, so that the ratings prove to be an addition
 * that moves nothing before them.
 */
#include "publish/ratings_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "publish/bulletin.h"
#include "publish/html_bulletin.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/publish/publish_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::PublishFixture;
using testing::TempDir;

// Keeps what the replay leaves out as "number: text", so that a test can compare both at once.
class TornLines : public ProgressSink {
 public:
  void Dot() override {}
  void LeftOut(int64_t number, std::string_view line) override {
    told.push_back(std::to_string(number) + ": " + std::string(line));
  }
  std::vector<std::string> told;
};

// ratings.scr: five rated players over six days, a league player, a default against an empty
// seat and a torn line. The figures are an independent replay's.
constexpr const char* kFixtureTable =
    "1\tECHO\t1714.54\t275.06\t0.060000\t1\t1\t0\t0\n"
    "2\tALPHA\t1527.75\t204.74\t0.059996\t4\t2\t0\t2\n"
    "3\tBRAVO\t1494.92\t214.29\t0.060001\t4\t1\t1\t2\n"
    "4\tALICE@Far BBS\t1473.00\t243.80\t0.060001\t2\t1\t0\t1\n"
    "5\tCHARLIE\t1442.65\t226.54\t0.059999\t3\t1\t1\t1\n";

class RatingsTableTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write(kScoreboardFileName, PublishFixture("ratings.scr")); }
  // A failed read is reported but still gives an empty table, so the caller goes on without
  // touching a missing value. Each call replays the file anew and adds its torn lines to the sink
  // again.
  RatingTable Read() {
    Result<RatingTable> table = ReadScoreboardRatings(*files, &sink);
    EXPECT_TRUE(table.ok());
    return table ? *table : RatingTable{};
  }

  TempDir dir;
  // Members are initialised in the order declared, so dir must stay above files, which needs its
  // path.
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  TornLines sink;
};

TEST_F(RatingsTableTest, ReplaysTheScoreboardInFileOrderAndTellsItsTornLine) {
  EXPECT_EQ(RatingsTabText(Read()), kFixtureTable);
  EXPECT_THAT(sink.told, ElementsAre("15: ALICE@Far BBS beat CHARLIE on 03-06-2026 in 25 mo"));
}

TEST_F(RatingsTableTest, NoScoreboardIsAnEmptyTable) {
  std::remove(dir.File(kScoreboardFileName).c_str());
  EXPECT_TRUE(Read().players.empty());
  EXPECT_EQ(RatingsTabText(Read()), "");
}

// Ranks 3, 6 and so on up to 30 have two games and drop out, which leaves exactly twenty. The
// others are not renumbered: rank 4 follows rank 2.
TEST(RatingsShown, TheBestTwentyWithThreeGamesKeepTheirRanks) {
  RatingTable table;
  for (int i = 1; i <= 30; ++i) {
    // Every third player has played only twice.
    const int games = i % 3 == 0 ? 2 : 3;
    table.players.push_back({i, "P" + std::to_string(i), {2000.0 - i, 100, 0.06}, games, games});
  }
  std::vector<int> ranks;
  for (const PlayerRating* player : ShownRatings(table)) ranks.push_back(player->rank);
  EXPECT_THAT(
      ranks, ElementsAre(1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 22, 23, 25, 26, 28, 29));
}

TEST(RatingsShown, OrdinalsAndTheCallersLine) {
  std::vector<std::string> ordinals;
  // 11, 12 and 13 take "th" despite their last digit, and so do 111 to 113, while 21 and 101 go
  // back to "st".
  for (int n : {1, 2, 3, 4, 10, 11, 12, 13, 14, 21, 22, 23, 101, 111, 112, 113, 1002}) {
    ordinals.push_back(OrdinalText(n));
  }
  EXPECT_THAT(ordinals,
              ElementsAre("1st", "2nd", "3rd", "4th", "10th", "11th", "12th", "13th", "14th",
                          "21st", "22nd", "23rd", "101st", "111th", "112th", "113th", "1002nd"));
  const RatingTable table{{{1, "ALPHA", {1662.5, 290.4, 0.06}, 1, 1},
                           {2, "BRAVO", {1337.49, 290.6, 0.06}, 12, 0, 0, 12}}};
  // 1662.5 rounds up to 1663 and 290.4 down to 290. The literal is split after \xF1 because a hex
  // escape runs on through the digits that follow it and would swallow "290".
  EXPECT_EQ(CallerRatingLine(table, "ALPHA"),
            "Your rating: 1663 (\xF1"
            "290) after 1 game, 1st of 2.");
  EXPECT_EQ(CallerRatingLine(table, "BRAVO"),
            "Your rating: 1337 (\xF1"
            "291) after 12 games, 2nd of 2.");
  // Names are compared with their case, so "Bravo" does not find BRAVO.
  EXPECT_EQ(CallerRatingLine(table, "Bravo"),
            "You have no rating yet: it comes with your first finished game.");
}

TEST_F(RatingsTableTest, BulletinsEndWithTheTableAfterTheHallOfFameUnmoved) {
  const RatingTable table = Read();
  const BulletinHeading heading{"The Night Owl BBS", Date{3, 6, 2026}, "10:00:00", false};
  for (bool ansi : {false, true}) {
    SCOPED_TRACE(ansi ? "ANSI" : "ASCII");
    Result<std::string> classic = BuildBulletin(*files, ansi, {}, heading, sink);
    Result<std::string> rated = BuildBulletin(*files, ansi, {}, heading, sink, &table);
    ASSERT_TRUE(classic.ok() && rated.ok());
    // The plain bulletin must be an exact prefix of the rated one; what remains after it is the
    // ratings section alone.
    ASSERT_TRUE(rated->starts_with(*classic));
    EXPECT_EQ(rated->substr(classic->size()),
              PublishFixture(ansi ? "ratings_section_ansi.txt" : "ratings_section_ascii.txt"));
  }
  // Nobody with three games yet: the section says so.
  EXPECT_THAT(RatingsBulletinSection(RatingTable{}, false),
              HasSubstr("\r\nNo player has 3 rated games yet.\r\n"));
  // No scoreboard: no Hall of Fame, and no table either.
  std::remove(dir.File(kScoreboardFileName).c_str());
  // The table passed here still has its players, so it is the missing file that keeps the section
  // out.
  Result<std::string> bare = BuildBulletin(*files, false, {}, heading, sink, &table);
  ASSERT_TRUE(bare.ok());
  EXPECT_THAT(*bare, Not(HasSubstr("Ratings")));
}

TEST_F(RatingsTableTest, ThePageHasAPlainTableOfEscapedNamesLinkingNowhere) {
  RatingTable table = Read();
  // The second player is ALPHA, with 1527.75 and 204.74 shown below as 1528 and 205. The control
  // character at the end of the name comes out as a space.
  table.players[1].name = "<b>O'HARA & SON\x01";
  const PageHeading heading{"The Night Owl BBS", Date{3, 6, 2026}, "10:00:00", 0};
  Result<std::string> classic = BuildHtmlBulletin(*files, {}, heading, sink);
  Result<std::string> page = BuildHtmlBulletin(*files, {}, heading, sink, &table);
  ASSERT_TRUE(classic.ok() && page.ok());
  const std::size_t start = page->find("<section id=\"ratings\">");
  ASSERT_NE(start, std::string::npos);
  // The Hall of Fame and all before it as without ratings, the style sheet apart.
  EXPECT_EQ(
      page->substr(page->find("<body>"), start - page->find("<body>")),
      classic->substr(classic->find("<body>"), classic->find("</main>") - classic->find("<body>")));
  // The end tag is looked for from the section's own start, so one belonging to an earlier section
  // cannot match.
  const std::string section = page->substr(start, page->find("</section>", start) - start);
  EXPECT_THAT(section,
              HasSubstr("<tr data-rank=\"2\"><td>2</td><td>&lt;b&gt;O&#39;HARA &amp; SON </td>"
                        "<td>1528</td><td>&plusmn;205</td><td>4</td><td>2</td><td>0</td>"
                        "<td>2</td></tr>"));
  // CHARLIE has exactly three games, the fewest that are shown.
  EXPECT_THAT(section, HasSubstr("<tr data-rank=\"5\"><td>5</td><td>CHARLIE</td>"));
  // ECHO and ALICE have fewer than three games.
  EXPECT_THAT(section, Not(HasSubstr("ECHO")));
  EXPECT_THAT(section, Not(HasSubstr("ALICE")));
  for (const char* outside : {"<a ", "href", "<script", "src="}) {
    EXPECT_THAT(section, Not(HasSubstr(outside)));
  }
}

}  // namespace
}  // namespace marvolen
