#include "interbbs/league_results.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

constexpr FtnAddress kNear{21, 1, 101};
constexpr FtnAddress kFar{21, 1, 102};

// What KeepLeagueResult said: "added", "there" or its error.
std::string Kept(const Result<bool>& kept) {
  if (!kept) return "error " + std::to_string(kept.number());
  return *kept ? "added" : "there";
}

LeagueResult Won(std::uint32_t serial, const char* winner, const char* loser) {
  return LeagueResult{{kNear, serial}, 4,     LeagueEnding::kWin, Date{1, 5, 2027}, 31, winner,
                      "Near BBS",      loser, "Far BBS"};
}

std::string Line(const LeagueResult& result) { return FormatLeagueResultLine(result) + "\r\n"; }

TEST(LeagueResults, ALineReadsBackAsWrittenInTheFileForm) {
  LeagueResult drawn = Won(17, "ALICE", "BOB");
  drawn.ending = LeagueEnding::kDraw;
  drawn.game.home = kFar;
  drawn.seq = 999999999;
  drawn.player = "B\x8ERBEL";  // CP437 letters are kept
  EXPECT_EQ(FormatLeagueResultLine(Won(17, "ALICE", "BOB")),
            "21:1/101#17\t4\twin\t01-05-2027\t31\tALICE\tNear BBS\tBOB\tFar BBS");
  for (const LeagueResult& result : {Won(17, "ALICE", "BOB"), drawn}) {
    EXPECT_EQ(ParseLeagueResultLine(FormatLeagueResultLine(result)), result);
    // Its packet says the same: what the hub writes again for a board that joins later.
    EXPECT_EQ(LeagueResultOf(ResultPacketOf(result, "DRAUGHTNET")), result);
  }
}

// Whatever a kill, a disk or a hostile hand left in the file, the reader takes each whole result
// once and passes over the rest, so no board counts a game twice or a game nobody played.
TEST(LeagueResults, TheReaderPassesOverWhatIsNoWholeResult) {
  const std::string alice = Line(Won(1, "ALICE", "BOB"));
  const std::string carol = Line(Won(2, "CAROL", "BOB"));
  const std::string torn = FormatLeagueResultLine(Won(3, "DAVE", "BOB")).substr(0, 40);
  const struct {
    const char* name;
    std::string bytes;
    std::size_t results;
    int passed_over;
  } cases[] = {
      {"two whole lines", alice + carol, 2, 0},
      {"a last line cut short by a kill", alice + torn, 1, 1},
      {"a last line whole but for its line end", alice + carol.substr(0, carol.size() - 2), 1, 1},
      {"a second line of one game id", alice + Line(Won(1, "EVE", "BOB")), 1, 1},
      {"a line with a field too many", alice + carol.substr(0, carol.size() - 2) + "\tX\r\n", 1, 1},
      {"a line with a field missing",
       "21:1/101#1\t4\twin\t01-05-2027\t31\tALICE\tNear BBS\tBOB\r\n", 0, 1},
      {"an escape in a name", Line(Won(1, "AL\x1b[2JICE", "BOB")), 0, 1},
      {"a blank at a name's end", Line(Won(1, "ALICE ", "BOB")), 0, 1},
      {"a name longer than a record holds", Line(Won(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "BOB")), 0,
       1},
      {"a game id of no form", "21:1/101#0" + alice.substr(alice.find('\t')), 0, 1},
      {"a player against himself",
       "21:1/101#1\t4\twin\t01-05-2027\t31\tBOB\tFar BBS\tBOB\tFar BBS\r\n", 0, 1},
      {"a bare LF line end", alice.substr(0, alice.size() - 2) + "\n" + carol, 0, 1},
      {"binary bytes", std::string("\x00\xff\r\n", 4) + alice, 1, 1},
      {"blank lines", "\r\n" + alice + "\r\n", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LeagueResults read = ReadLeagueResults(c.bytes);
    EXPECT_EQ(read.results.size(), c.results);
    EXPECT_EQ(read.passed_over, c.passed_over);
  }
}

TEST(LeagueResults, EachGameIsKeptOnceAndALineCutShortIsEndedFirst) {
  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  ASSERT_EQ(LoadLeagueResults(*files)->results.size(), 0u);  // no file: none
  EXPECT_EQ(Kept(KeepLeagueResult(*files, Won(1, "ALICE", "BOB"))), "added");
  // The same game again (a duplicate, or the hub's history): nothing more, whatever it says.
  EXPECT_EQ(Kept(KeepLeagueResult(*files, Won(1, "EVE", "BOB"))), "there");
  EXPECT_EQ(dir.Read("MARVOLEN.LGR"), Line(Won(1, "ALICE", "BOB")));
  // A kill left half a line: the next result starts a line of its own, and both read.
  dir.Write("MARVOLEN.LGR", dir.Read("MARVOLEN.LGR") + "21:1/101#2\t4\twi");
  EXPECT_EQ(Kept(KeepLeagueResult(*files, Won(3, "CAROL", "BOB"))), "added");
  EXPECT_EQ(dir.Read("MARVOLEN.LGR"),
            Line(Won(1, "ALICE", "BOB")) + "21:1/101#2\t4\twi\r\n" + Line(Won(3, "CAROL", "BOB")));
  const Result<LeagueResults> read = LoadLeagueResults(*files);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->results.size(), 2u);
  EXPECT_EQ(read->results[1], Won(3, "CAROL", "BOB"));
  EXPECT_EQ(read->passed_over, 1);
}

// The home board names each player with his board, the winner first (a draw: player 1 first).
TEST(LeagueResults, TheHomeBoardsResultNamesBothPlayersWithTheirBoards) {
  GameRecord record;
  record.Player1Name = "ALICE";
  record.Player2Name = "BOB";
  LeagueGame league;
  league.id = {kNear, 7};
  league.remote_side = 2;
  league.remote_player = "BOB";
  league.remote_board = "Far BBS";
  league.next_seq = 6;
  const LeagueResult won = HomeResultOf(record, league, "Near BBS", LeagueEnding::kDefault,
                                        kPlayer2Side, Date{1, 5, 2027}, 12);
  EXPECT_EQ(won, (LeagueResult{{kNear, 7},
                               6,
                               LeagueEnding::kDefault,
                               Date{1, 5, 2027},
                               0,
                               "BOB",
                               "Far BBS",
                               "ALICE",
                               "Near BBS"}));
  EXPECT_EQ(league.next_seq, 7u);
  const LeagueResult drawn = HomeResultOf(record, league, "Near BBS", LeagueEnding::kDraw,
                                          kPlayer2Side, Date{1, 5, 2027}, 40);
  EXPECT_EQ(drawn.player, "ALICE");
  EXPECT_EQ(drawn.opponent_board, "Far BBS");
  EXPECT_EQ(drawn.moves, 40);
}

}  // namespace
}  // namespace marvolen
