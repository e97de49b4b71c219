// The league table through real binkd: three boards of a hub league end league games on
// different boards, and every board shows the same table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "interbbs/league_results.h"
#include "platform/files.h"
#include "tests/e2e/binkd_boards.h"
#include "tests/support/door_call.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::BinkdBoard;
using testing::Exchange;
using testing::LeagueBed;
using testing::ReadWhole;
using testing::TempDir;

constexpr int kHub = 0;
constexpr int kNear = 1;
constexpr int kFar = 2;

// A board with both bulletins and the web page.
testing::BoardPlan Board(const char* name, int node) {
  return {.bbs_name = name,
          .node = node,
          .ini_extra = "[web]\r\nhtml_bulletin = MVWEB.HTM\r\n",
          .ascii_bulletin = "BULLETIN.TXT",
          .ansi_bulletin = "BULLETIN.ANS"};
}

testing::BoardPlan Member(const char* name, int node) {
  testing::BoardPlan plan = Board(name, node);
  plan.links = {100};
  plan.hub = 100;
  return plan;
}

std::string Call(const BinkdBoard& board, const std::string& name, const std::string& keys) {
  return testing::CallAtPrompt(board.folder, name, 1, keys);
}

// From a text bulletin: the league table's section, from its title line to the file's end.
std::string TextSection(const std::string& bulletin) {
  const std::size_t title = bulletin.find("DRAUGHTNET league table");
  if (title == std::string::npos) return "";
  return bulletin.substr(bulletin.rfind("\r\n", title) + 2);
}

// From the web page: its league table's section.
std::string PageSection(const std::string& page) {
  const std::size_t begin = page.find("<section id=\"league-table\">");
  if (begin == std::string::npos) return "";
  return page.substr(begin, page.find("</section>", begin) + 10 - begin);
}

// The league's results from before Far BBS joined: games of Old BBS (21:1/104), which has left
// the league since, against players of the hub and of Near BBS.
const char* const kHistory =
    "21:1/104#1\t3\twin\t12-01-2026\t31\tCAROL\tHub BBS\tDAVE\tOld BBS\r\n"
    "21:1/104#2\t4\tdefault\t12-01-2026\t0\tALICE\tNear BBS\tDAVE\tOld BBS\r\n"
    "21:1/104#3\t5\tdraw\t12-02-2026\t40\tDAVE\tOld BBS\tCAROL\tHub BBS\r\n"
    "21:1/104#4\t6\ttime\t12-03-2026\t12\tEVE\tHub BBS\tALICE\tNear BBS\r\n";

// Three league games, each ending on another board: ALICE gives up her own game at Near BBS,
// CAROL gives up BOB's game at the hub, BOB gives up CAROL's game at Far BBS. Each game's home
// board sends its result to every board by way of the hub (the home board's own door, or its
// toss answering the give-up). Far BBS joined the league after Old BBS's games, so its sysop
// asks the hub for the league's history (mvkill --resend HUB), which the hub's toss writes
// again, and Far keeps what it lacks. Then every board holds the same seven results, and its
// bulletins and web page show the same league table, byte for byte, though each board received the
// results in its own order.
TEST(LeagueBinkdTable, ThreeBoardsEndGamesOnDifferentBoardsAndShowOneLeagueTable) {
  SKIP_WITHOUT_BINKD();
  TempDir dir;
  LeagueBed bed(dir.path(),
                {Board("Hub BBS", 100), Member("Near BBS", 101), Member("Far BBS", 102)});
  BinkdBoard& hub = bed.board(kHub);
  BinkdBoard& near = bed.board(kNear);
  BinkdBoard& far = bed.board(kFar);
  for (const BinkdBoard* board : {&hub, &near}) {
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(board->folder);
    ASSERT_TRUE(files->Append(kLeagueResultsFileName, kHistory));
  }
  std::string why;
  for (int board : {kHub, kNear, kFar}) ASSERT_TRUE(bed.Start(board, &why)) << why;
  const auto down = [&](int to) { return Exchange(bed, kHub, to); };
  const auto up = [&](int from) { return Exchange(bed, from, kHub); };
  const auto seen = [](const std::string& screen, const char* text) {
    EXPECT_THAT(screen, HasSubstr(text)) << screen;
  };

  // Game 1, Near's: ALICE against BOB of Far, given up by ALICE at home.
  seen(Call(near, "ALICE", "B\r\r\r\r"), "Your game has been offered to the league.");
  ASSERT_TRUE(up(kNear));
  ASSERT_TRUE(down(kFar));
  seen(Call(far, "BOB", "J\ry\r\r"), "Your join has been sent");
  ASSERT_TRUE(up(kFar));
  ASSERT_TRUE(down(kNear));
  ASSERT_TRUE(up(kNear));  // the joined, to every board
  ASSERT_TRUE(down(kFar));
  seen(Call(near, "ALICE", "M\r1\rG\rY\r\r"), "Your give-up has been sent to BOB@Far BBS.");
  ASSERT_TRUE(up(kNear));
  ASSERT_TRUE(down(kFar));

  // Game 2, Far's: BOB against CAROL of the hub, given up by CAROL at the hub.
  seen(Call(far, "BOB", "B\r\r\r\r"), "Your game has been offered to the league.");
  ASSERT_TRUE(up(kFar));
  ASSERT_TRUE(down(kNear));
  seen(Call(hub, "CAROL", "J\ry\r\r"), "Your join has been sent");
  ASSERT_TRUE(down(kFar));
  ASSERT_TRUE(up(kFar));
  ASSERT_TRUE(down(kNear));
  seen(Call(far, "BOB", "M\r2\rF0-E1\r\r\r"), "Your move has been sent to CAROL@Hub BBS.");
  ASSERT_TRUE(up(kFar));
  seen(Call(hub, "CAROL", "M\r2\rG\rY\r\r"), "Your give-up has been sent to BOB@Far BBS.");
  ASSERT_TRUE(down(kFar));
  ASSERT_TRUE(up(kFar));  // Far's result, answering the give-up
  ASSERT_TRUE(down(kNear));

  // Game 3, the hub's: CAROL against BOB of Far, given up by BOB at Far.
  seen(Call(hub, "CAROL", "B\r\r\r\r"), "Your game has been offered to the league.");
  ASSERT_TRUE(down(kNear));
  ASSERT_TRUE(down(kFar));
  seen(Call(far, "BOB", "J\ry\r\r"), "Your join has been sent");
  ASSERT_TRUE(up(kFar));
  ASSERT_TRUE(down(kFar));
  ASSERT_TRUE(down(kNear));
  seen(Call(hub, "CAROL", "M\r3\rF0-E1\r\r\r"), "Your move has been sent to BOB@Far BBS.");
  ASSERT_TRUE(down(kFar));
  seen(Call(far, "BOB", "M\r3\rG\rY\r\r"), "Your give-up has been sent to CAROL@Hub BBS.");
  ASSERT_TRUE(up(kFar));
  ASSERT_TRUE(down(kNear));
  ASSERT_TRUE(down(kFar));

  // Far asks for the history by itself: its resend to the hub carries a results-wanted, which
  // the hub's toss answers with every result it keeps; Far keeps the four it lacks (the rest it
  // has: dropped as kept before).
  const testing::Finished asked =
      testing::RunToEnd(far.folder, {testing::kMvkillProgram, "--resend", "21:1/100"});
  EXPECT_EQ(asked.status, 0) << asked.output;
  EXPECT_THAT(asked.output, HasSubstr("League results asked of 21:1/100\n"));
  ASSERT_TRUE(up(kFar));
  // Every result but that of Far's own game.
  EXPECT_THAT(ReadWhole(hub.Game("MARVOLEN.LOG")),
              HasSubstr(": league results written again for 21:1/102: 6\r\n"));
  ASSERT_TRUE(down(kFar));

  std::vector<std::vector<LeagueResult>> results;
  for (const BinkdBoard* board : {&hub, &near, &far}) {
    SCOPED_TRACE(board->bbs_name);
    const LeagueResults read = ReadLeagueResults(ReadWhole(board->Game(kLeagueResultsFileName)));
    EXPECT_EQ(read.results.size(), 7u);
    EXPECT_EQ(read.passed_over, 0);
    std::vector<LeagueResult> sorted = read.results;
    std::sort(sorted.begin(), sorted.end(),
              [](const LeagueResult& a, const LeagueResult& b) { return a.game < b.game; });
    results.push_back(sorted);
    EXPECT_EQ(testing::NamesIn(board->settings.inbound), std::vector<std::string>{});
    EXPECT_THAT(ReadWhole(board->Game("MARVOLEN.LOG")), Not(HasSubstr("moved to bad/")));
  }
  EXPECT_EQ(results[1], results[0]);
  EXPECT_EQ(results[2], results[0]);
  // Far received them in another order than the hub holds them: its file's lines differ.
  EXPECT_NE(ReadWhole(far.Game(kLeagueResultsFileName)),
            ReadWhole(hub.Game(kLeagueResultsFileName)));

  const std::string table = TextSection(ReadWhole(hub.Game("BULLETIN.TXT")));
  const std::string ansi = TextSection(ReadWhole(hub.Game("BULLETIN.ANS")));
  const std::string page = PageSection(ReadWhole(hub.Game("MVWEB.HTM")));
  // ALICE, BOB, CAROL and DAVE have three games or more; EVE one.
  EXPECT_THAT(table, HasSubstr("Rank  Player"));
  EXPECT_THAT(table, HasSubstr("BOB@Far BBS"));
  EXPECT_THAT(table, HasSubstr("ALICE@Near BBS"));
  EXPECT_THAT(table, HasSubstr("CAROL@Hub BBS"));
  EXPECT_THAT(table, HasSubstr("DAVE@Old BBS"));
  EXPECT_THAT(table, Not(HasSubstr("EVE@Hub BBS")));
  EXPECT_THAT(table.substr(table.find("BOB@Far BBS")),
              HasSubstr("      3     2     0     1\r\n"));  // games, won, drawn, lost
  EXPECT_THAT(page, HasSubstr("<td>BOB@Far BBS</td>"));
  for (const BinkdBoard* board : {&near, &far}) {
    SCOPED_TRACE(board->bbs_name);
    EXPECT_EQ(TextSection(ReadWhole(board->Game("BULLETIN.TXT"))), table);
    EXPECT_EQ(TextSection(ReadWhole(board->Game("BULLETIN.ANS"))), ansi);
    EXPECT_EQ(PageSection(ReadWhole(board->Game("MVWEB.HTM"))), page);
  }
}

}  // namespace
}  // namespace marvolen
