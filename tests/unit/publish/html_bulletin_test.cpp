/*
 * Builds the web page of the games from made-up records and checks its markup as text, along with
 * the two helpers that escape names and read the latest results. Most tests take a game from
 * InPlay, change the one field they are about, pass it through Build and then search the whole
 * page or one game's article cut out by Article. The scoreboard is not passed in: the builder
 * reads it from the fixture's temporary folder, so a test that wants results writes that file
 * before it builds. The last test goes through WriteHtmlBulletin instead and looks at what is left
 * on disk.
 */
#include "publish/html_bulletin.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

#include "publish/scoreboard.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::TempDir;

constexpr const char* kPageName = "games.html";

class CountingSink : public ProgressSink {
 public:
  void Dot() override { ++dots; }
  int dots = 0;
};

// The first index is the digit of a square's name and the second its letter counted back from H,
// so [1][7] is A1 and [2][0] is H2. Positive values are WHITE and negative ones BLUE, 1 for a man
// and 2 for a king. Pieces stand only where the two indexes add up to an even number, which gives
// 12 men a side: WHITE on letters H to F, BLUE on C to A.
BoardSquares StartingSquares() {
  BoardSquares squares{};
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      if ((column + row) % 2 != 0) continue;
      if (row <= 2) squares[column][row] = 1;
      if (row >= 5) squares[column][row] = -1;
    }
  }
  return squares;
}

// The board is the starting position whatever `moves` says, and there is no last turn. The fixed
// time stamp is what the page falls back on for the last move, so tests can expect "21:14 on
// 12-19-26".
PageGame InPlay(int number, std::string one, std::string two, std::string next, int moves) {
  return PageGame{BulletinRow{number, std::move(one), std::move(two), std::move(next), moves},
                  "12-19-26 21:14:05", StartingSquares(), std::nullopt};
}

// The last value is the refresh time in seconds; 0 leaves the refresh tag out of the page. The
// fixed date and time make two builds of the same games equal byte for byte.
PageHeading Heading() { return {"The Night Owl BBS", Date{12, 20, 2026}, "10:00:00", 0}; }

// The search goes on one character after each match, so overlapping matches would count too.
int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

// The markup of game `number`'s article.
std::string Article(const std::string& page, int number) {
  // Only a game shown as an article is found. A waiting game is a list item with the same kind of
  // id, so asking for it gives an empty string.
  const std::size_t begin =
      page.find("<article class=\"game\" id=\"game-" + std::to_string(number));
  if (begin == std::string::npos) return "";
  return page.substr(begin, page.find("</article>", begin) - begin);
}

class HtmlBulletinTest : public ::testing::Test {
 protected:
  // Returns an empty string when the build fails, after recording the failure, because a fatal
  // assertion cannot be used in a function that returns a value. The sink belongs to the fixture,
  // so its dots add up over all builds of one test.
  std::string Build(const std::vector<PageGame>& games, const PageHeading& heading = Heading()) {
    Result<std::string> page = BuildHtmlBulletin(*files, games, heading, sink);
    EXPECT_TRUE(page.ok()) << (page.ok() ? "" : page.error().detail);
    return page.ok() ? *page : "";
  }

  // Must stay declared before `files`, whose initializer uses the folder's path; members are
  // initialized in the order they are declared.
  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  CountingSink sink;
};

// Each control byte becomes one space, so CR LF gives two, and bytes 7F and FF give one each. Text
// that already looks like an entity is escaped again, since the input is never taken as markup.
// Some literals are split in two because a hex escape would otherwise swallow a following letter
// such as D or E.
TEST(HtmlText, EscapesMarkupDropsControlBytesAndSpeaksUtf8) {
  struct Case {
    std::string cp437;
    std::string html;
  } cases[] = {
      {"<b>&\"x'", "&lt;b&gt;&amp;&quot;x&#39;"},
      {"&amp;", "&amp;amp;"},
      {"A\x1b[2JB\r\nC\x7f"
       "D\xff",
       "A [2JB  C D "},
      {"M\x81LLER \xe1"
       "ETA \xc4\xcd",
       "M\xc3\xbcLLER \xc3\x9f"
       "ETA \xe2\x94\x80\xe2\x95\x90"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp437);
    EXPECT_EQ(HtmlText(c.cp437), c.html);
  }
}

TEST_F(HtmlBulletinTest, EachGameInPlayHasItsBoardWithExactlyItsPieces) {
  PageGame kings = InPlay(1, "ALPHA", "BRAVO", "PL2", 9);
  BoardSquares& squares = *kings.board;
  // The square's name puts the second index first: 7 steps back from H is A, then the digit 1.
  squares[1][7] = 2;   // A1: a WHITE king where a BLUE man stood
  squares[2][0] = -2;  // H2: a BLUE king where a WHITE man stood
  squares[0][0] = 0;   // H0 gone: 10 WHITE men, 1 king; 11 BLUE men, 1 king
  std::vector<PageGame> games = {kings, InPlay(2, "CHARLIE", "**", "---", 0),
                                 InPlay(3, "DELTA", "ECHO", "PL1", 4)};
  const std::string page = Build(games);

  EXPECT_EQ(Count(page, "<svg class=\"board\""), 2);  // the waiting game has no board
  const std::string first = Article(page, 1);
  // The 24 starting pieces less the one taken from H0. Two of the 23 are kings, marked by capital
  // letters, which leaves the 21 men counted by their inner ring below.
  EXPECT_EQ(Count(first, "data-piece="), 23);
  EXPECT_EQ(Count(first, "data-piece=\"W\""), 1);
  EXPECT_EQ(Count(first, "data-piece=\"B\""), 1);
  EXPECT_THAT(first, HasSubstr("data-square=\"A1\" data-piece=\"W\""));
  EXPECT_THAT(first, HasSubstr("data-square=\"H2\" data-piece=\"B\""));
  EXPECT_THAT(first, Not(HasSubstr("data-square=\"H0\"")));
  EXPECT_THAT(first, HasSubstr("<svg class=\"board\" data-game=\"1\""));
  // Kings and men differ in the picture, not only in the attribute.
  EXPECT_EQ(Count(first, "class=\"crown\""), 2);
  EXPECT_EQ(Count(first, "class=\"inner\""), 21);
  // The text alternative says the position in the words the door reads to a caller, with the
  // record's time stamp as the last move when no history tells its path.
  EXPECT_THAT(first, HasSubstr("<title id=\"board-1-title\">Board of game 1. WHITE men: F0, F2, "
                               "F4, F6, G1, G3, G5, G7, H4, H6. WHITE kings: A1. BLUE men: A3, "
                               "A5, A7, B0, B2, B4, B6, C1, C3, C5, C7. BLUE kings: H2. Last "
                               "move: at 21:14 on 12-19-26.</title>"));
  EXPECT_THAT(first, HasSubstr("BRAVO (BLUE) to move"));
  EXPECT_THAT(Article(page, 3), HasSubstr("DELTA (WHITE) to move"));
  EXPECT_THAT(page,
              HasSubstr("<li id=\"game-2\" class=\"waiting\">Game 2: CHARLIE needs an opponent"));
  // One dot for each game, the waiting one included, although it has no board.
  EXPECT_EQ(sink.dots, 3);
}

TEST_F(HtmlBulletinTest, SaysHowEachGameStands) {
  // `next` is the record's code for whose turn it is or how the game ended. Player one is WHITE
  // and player two BLUE in all of these texts.
  struct Case {
    const char* next;
    const char* says;
  } cases[] = {
      {"PL1", "ALPHA (WHITE) to move"},
      {"PL2", "BRAVO (BLUE) to move"},
      {"W-1", "Game over: ALPHA (WHITE) won"},
      {"W-2", "Game over: BRAVO (BLUE) won"},
      {"***", "Game over: given up"},
      {"DRW", "Game over: drawn"},
      {"X<Y", "X&lt;Y"},  // a code this version does not know is shown as it stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    const std::string article = Article(Build({InPlay(1, "ALPHA", "BRAVO", c.next, 3)}), 1);
    EXPECT_THAT(article, HasSubstr(c.says)) << article;
  }
}

TEST_F(HtmlBulletinTest, NamesFromFilesAreTextAndNeverMarkup) {
  PageHeading heading = Heading();
  heading.bbs_name = "<script>alert(1)</script> & \x1b[5m";
  const std::string page =
      Build({InPlay(1, "<b>&\"x'", "<img src=x onerror=y>", "PL1", 1)}, heading);
  EXPECT_THAT(page, Not(HasSubstr("<b>")));
  EXPECT_THAT(page, Not(HasSubstr("<img")));
  EXPECT_THAT(page, Not(HasSubstr("<script")));
  EXPECT_THAT(page, Not(HasSubstr("\x1b")));
  EXPECT_THAT(page, HasSubstr("&lt;b&gt;&amp;&quot;x&#39;"));
  // There are two spaces before "[5m": the one in the name and the one that replaces the escape
  // byte.
  EXPECT_THAT(page, HasSubstr("<title>&lt;script&gt;alert(1)&lt;/script&gt; &amp;  [5m: Marvolen"));
  // The description attribute stays one attribute.
  std::smatch description;
  // The pattern needs the closing bracket right after the first quote that follows, so a raw quote
  // inside the content would make the match fail.
  ASSERT_TRUE(std::regex_search(page, description,
                                std::regex("<meta name=\"description\" content=\"([^\"]*)\">")));
  EXPECT_THAT(description[1].str(), HasSubstr("&lt;script&gt;"));
}

TEST_F(HtmlBulletinTest, ThePageIsSelfContainedAndRefreshesOnlyWhenAsked) {
  // A finished game is put on the scoreboard so that the hall of fame is also part of the page
  // searched for outside references.
  dir.Write(kScoreboardFileName, "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n");
  std::vector<PageGame> games = {InPlay(1, "ALPHA", "BRAVO", "PL1", 3)};
  const std::string page = Build(games);
  // "http:" with its colon does not match the "http-equiv" of the refresh tag, which is checked
  // separately below.
  for (const char* outside :
       {"http:", "https:", "src=", "href=", "url(", "@import", "<script", "<link", "@font-face"}) {
    EXPECT_THAT(page, Not(HasSubstr(outside))) << outside;
  }
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // page begins with the text.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u);
  EXPECT_THAT(page, HasSubstr("<meta charset=\"utf-8\">"));
  EXPECT_THAT(page, HasSubstr("<meta name=\"viewport\""));
  EXPECT_THAT(page, HasSubstr("prefers-color-scheme:dark"));
  EXPECT_THAT(page, HasSubstr("<time datetime=\"2026-12-20T10:00:00\">12-20-2026 10:00:00</time>"));
  EXPECT_THAT(page, HasSubstr("1 game on the board, 0 games waiting for an opponent"));
  EXPECT_THAT(page, Not(HasSubstr("http-equiv")));
  EXPECT_EQ(page.back(), '\n');

  PageHeading refreshed = Heading();
  refreshed.refresh_seconds = 300;
  // Without seconds the time goes into the datetime attribute just as it is, giving
  // "2026-12-20T03:15".
  refreshed.time_text = "03:15";  // the maintenance run's time
  const std::string again = Build(games, refreshed);
  EXPECT_THAT(again, HasSubstr("<meta http-equiv=\"refresh\" content=\"300\">"));
  EXPECT_THAT(again, HasSubstr("<time datetime=\"2026-12-20T03:15\">"));
}

TEST_F(HtmlBulletinTest, MarksTheLastTurnOnTheBoard) {
  PageGame moved = InPlay(4, "ALPHA", "BRAVO", "PL2", 7);
  // The path uses the same index order as the board: {2, 2} is F2, {4, 4} is D4 and {6, 6} is B6.
  // All three squares are marked, the one passed through as well as the start and the end.
  moved.last_turn = PageLastTurn{1, {{2, 2}, {4, 4}, {6, 6}}, false, "", "12-19-2026", "21:14:05"};
  PageGame gave_up = InPlay(5, "CHARLIE", "DELTA", "W-1", 8);
  // Giving up has no path, so no square is marked and the turn is told in words only.
  gave_up.last_turn = PageLastTurn{2, {}, true, "", "12-19-2026", "21:15:00"};
  PageGame plain = InPlay(6, "ECHO", "FOXTROT", "PL1", 2);
  const std::string page = Build({moved, gave_up, plain});

  const std::string first = Article(page, 4);
  EXPECT_EQ(Count(first, "class=\"last\""), 3);
  for (const char* square : {"F2", "D4", "B6"}) {
    EXPECT_THAT(first, HasSubstr("data-mark=\"" + std::string(square) + "\""));
  }
  EXPECT_THAT(first, HasSubstr("class=\"path\""));
  // In the SVG title, with the history's time of the turn.
  EXPECT_THAT(first, HasSubstr("Last move: WHITE F2-D4-B6 at 21:14 on 12-19-26.</title>"));
  EXPECT_THAT(first, HasSubstr("<dd>WHITE F2-D4-B6</dd>"));
  const std::string second = Article(page, 5);
  EXPECT_EQ(Count(second, "class=\"last\""), 0);
  EXPECT_THAT(second, HasSubstr("<dd>BLUE gave up</dd>"));
  EXPECT_THAT(Article(page, 6), Not(HasSubstr("Last turn")));
}

TEST_F(HtmlBulletinTest, AGameWithoutItsBoardIsStillListed) {
  PageGame unread = InPlay(2, "ALPHA", "BRAVO", "PL1", 3);
  unread.board.reset();
  // "**" in place of a time stamp means no move has been made, and the page says "none yet".
  unread.last_move_time = "**";
  const std::string article = Article(Build({unread}), 2);
  EXPECT_THAT(article, Not(HasSubstr("<svg")));
  EXPECT_THAT(article, HasSubstr("cannot be read just now"));
  EXPECT_THAT(article, HasSubstr("<dd>none yet</dd>"));
}

TEST_F(HtmlBulletinTest, TheHallOfFameListsTheLatestResultsNewestFirst) {
  EXPECT_THAT(Build({}), HasSubstr("No game has been finished yet."));
  EXPECT_THAT(Build({}), HasSubstr("No game is on the board just now."));

  std::string scoreboard;
  // With 250 results and 200 listed, numbers 250 down to 51 appear and the remaining 50 are only
  // counted.
  for (int n = 1; n <= 250; ++n) {
    scoreboard +=
        "WINNER " + std::to_string(n) + " beat LOSER on 12-01-2026 in 9 moves!\r\n-----\r\n";
  }
  dir.Write(kScoreboardFileName, scoreboard);
  const std::string page = Build({});
  EXPECT_EQ(Count(page, "<li>WINNER "), 200);
  EXPECT_LT(page.find("<li>WINNER 250 "), page.find("<li>WINNER 249 "));
  EXPECT_THAT(page, HasSubstr("<li>WINNER 51 "));
  EXPECT_THAT(page, Not(HasSubstr("<li>WINNER 50 ")));
  EXPECT_THAT(page, HasSubstr("50 older results are"));
}

TEST_F(HtmlBulletinTest, LatestResultsReadAnyScoreboardInFixedPieces) {
  struct Case {
    std::string scoreboard;
    std::size_t keep;
    std::vector<std::string> newest_first;
    // Counts every valid result in the file, also those beyond `keep`: with `keep` 0 the list is
    // empty but the total is still 2.
    int64_t total;
  };
  // Whole results of one line each; a line that is not one is left out (a line longer than any
  // result among them).
  auto win = [](const char* name) {
    return std::string(name) + " beat LOSER on 12-01-2026 in 9 moves!";
  };
  // The second case mixes line endings, has blank lines and ends without a newline. In the last
  // two, an overlong line is dropped without losing the result after it, and a line of the right
  // form is still refused when its name has 150 letters.
  const Case cases[] = {
      {"", 5, {}, 0},
      {win("A") + "\r\n-----\r\n" + win("C") + "\n-----\n\r\n   \r\n" + win("E"),
       5,
       {win("E"), win("C"), win("A")},
       3},
      {win("A") + "\r\n-----\r\n" + win("B") + "\r\n-----\r\n" + win("C") + "\r\n-----\r\n",
       2,
       {win("C"), win("B")},
       3},
      {win("A") + "\r\n" + win("B") + "\r\n", 0, {}, 2},
      {"X" + std::string(100000, 'y') + "\r\n" + win("Z") + "\r\n", 5, {win("Z")}, 1},
      {win(std::string(150, 'N').c_str()) + "\r\n", 5, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scoreboard.substr(0, 40));
    dir.Write(kScoreboardFileName, c.scoreboard);
    Result<LatestResults> results = ReadLatestResults(*files, c.keep);
    ASSERT_TRUE(results.ok());
    EXPECT_TRUE(results->exists);
    EXPECT_EQ(results->newest_first, c.newest_first);
    EXPECT_EQ(results->total, c.total);
  }
  // A missing scoreboard is no error; `exists` tells it from an empty one, which the first case
  // above reads as existing with no results.
  std::remove(dir.File(kScoreboardFileName).c_str());
  Result<LatestResults> none = ReadLatestResults(*files, 5);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->exists);
}

TEST_F(HtmlBulletinTest, ReplacesThePageWholeAndAFailedWriteKeepsTheOldOne) {
  std::vector<PageGame> games = {InPlay(1, "ALPHA", "BRAVO", "PL1", 3)};
  dir.Write(kPageName, "old page\n");
  ASSERT_TRUE(WriteHtmlBulletin(*files, kPageName, games, Heading(), sink).ok());
  EXPECT_EQ(dir.Read(kPageName), Build(games));
  // The page must be the only file left in the folder, so a write may leave no temporary file
  // behind.
  std::set<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
    names.insert(file.path().filename().string());
  }
  EXPECT_EQ(names, std::set<std::string>{kPageName});

  // A web server's folder elsewhere, named by its absolute path.
  TempDir web_root;
  ASSERT_TRUE(
      WriteHtmlBulletin(*files, web_root.File("marvolen.html"), games, Heading(), sink).ok());
  EXPECT_EQ(web_root.Read("marvolen.html"), Build(games));

  EXPECT_FALSE(WriteHtmlBulletin(*files, "NO_SUCH_DIR/games.html", games, Heading(), sink).ok());
  // A scoreboard that cannot be read leaves the old page as it was.
  dir.Write(kPageName, "old page\n");
  // A folder under the scoreboard's name makes reading fail, whereas simply having no scoreboard
  // would not. The old text is written again first so that an unchanged page can be told from a
  // new one.
  ASSERT_EQ(::mkdir(dir.File(kScoreboardFileName).c_str(), 0755), 0);
  EXPECT_FALSE(WriteHtmlBulletin(*files, kPageName, games, Heading(), sink).ok());
  EXPECT_EQ(dir.Read(kPageName), "old page\n");
}

}  // namespace
}  // namespace marvolen
