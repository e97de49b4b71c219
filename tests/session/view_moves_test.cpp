// View with [history] keep = yes: the moves under the board.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lobby/view_game.h"
#include "play/move_list.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::SessionFixture;

// The names must match the record WriteViewedGame makes, or View treats the history as another
// game's.
constexpr const char* kHeader = "MARVOLEN HISTORY P1 vs Q1\r\n";

// Odd turns are White's and even ones Blue's, so the number alone gives the side.
std::string Turn(int number, const char* what) {
  return std::to_string(number) + (number % 2 ? " WHITE" : " BLUE") + " 12-20-2026 10:00:00 " +
         what + "\r\n";
}

// Game 1 with `moves` moves and `history` as its history file, keep as given.
void WriteViewedGame(SessionFixture& f, int16_t moves, const std::string& history,
                     bool keep = true) {
  GameRecord game = testing::GameInPlay("P1", "Q1");
  game.MoveCount = moves;
  testing::WriteGame(f.dir, 1, game);
  testing::WriteIndex(f.dir, {testing::Entry("P1", "Q1", "PL1")});
  // The index has to be written before it is loaded. A failed ASSERT leaves only this helper, not
  // the test that called it.
  ASSERT_TRUE(LoadGameIndex(*f.files, f.context.table).ok());
  f.dir.Write("MARVOLEN.001.HIS", history);
  f.context.extensions.history.keep = keep;
}

// Cuts after the last column ruler, so the text must contain a board.
std::string AfterBoard(const std::string& transcript) {
  const std::string columns = "0  1  2  3  4  5  6  7\n";
  return transcript.substr(transcript.rfind(columns) + columns.size());
}

TEST(ViewMoves, TheMovesFollowTheBoardWithTheLastTurnHighlighted) {
  SessionFixture f;
  // Giving up has the number of the last move, 3, and is not counted in the record's three moves.
  // It is still the last turn, so it alone is yellow.
  WriteViewedGame(f, 3,
                  std::string(kHeader) + Turn(1, "F2-E3") + Turn(2, "C5-D4") + Turn(3, "E3-C5") +
                      Turn(3, "GAVE-UP"));
  f.door.Type({"1", ""});
  ViewGameCommand(f.context);
  EXPECT_EQ(AfterBoard(f.door.Transcript()),
            "\n{cyan}Moves so far:\n{white}1.F2-E3  2.C5-D4  3.E3-C5  {yellow}3.WHITE gave up\n"
            "\n{cyan}See a Game in Progress --- Please choose an Option\n"
            "(L)ist Players, (ENTER)=Quit to Menu, or Enter Game # ? \n");
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.LOG"));
}

TEST(ViewMoves, WithoutTheSettingTheHistoryIsNotShown) {
  SessionFixture f;
  // The history is valid and matches the game, so the setting alone keeps it off the screen.
  WriteViewedGame(f, 1, std::string(kHeader) + Turn(1, "F2-E3"), false);
  f.door.Type({"1", ""});
  ViewGameCommand(f.context);
  EXPECT_THAT(f.door.Screen(), Not(HasSubstr("Moves so far:")));
}

TEST(ViewMoves, ALongGameIsWrappedToTheScreenAndPagedEveryTwentyLines) {
  std::string history = kHeader;
  for (int n = 1; n <= 300; ++n) history += Turn(n, n % 2 ? "F2-E3" : "C5-D4");
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    // For the full list: turns 1 to 9 fill one line, 10 to 97 take 11 lines of eight, 98 to 104
    // share one, and 105 to 300 take 28 lines of seven, 41 in all.
    std::size_t lines;
  } cases[] = {
      {"to the end", {"1", "", "", ""}, 41},  // a pause after lines 20 and 40
      {"N at the pause", {"1", "N", ""}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    WriteViewedGame(f, 300, history);
    for (const std::string& reply : c.replies) f.door.Type(reply);
    ViewGameCommand(f.context);
    EXPECT_EQ(f.door.Unread(), 0u);
    // The first reply picks the game and the last leaves View; those between answer the pauses.
    EXPECT_EQ(f.door.Count(EventKind::kMore), c.replies.size() - 2);
    const std::string screen = AfterBoard(f.door.Screen());
    // 14 is the length of the heading with its newline.
    const std::size_t start = screen.find("Moves so far:\n") + 14;
    // The match begins at the empty line before the prompt, so one less is the newline that ends
    // the last move line.
    const std::size_t end = screen.find("\nSee a Game", start) - 1;
    std::size_t lines = 0;
    for (std::size_t at = start; at < end;) {
      std::size_t next = screen.find('\n', at);
      // Also catches npos, so the walk stops at the end of the list.
      if (next > end) next = end;
      EXPECT_LE(next - at, 79u);
      if (next > at) ++lines;  // the pause leaves an empty line
      at = next + 1;
    }
    EXPECT_EQ(lines, c.lines);
    if (c.lines == 41) {
      EXPECT_THAT(screen, HasSubstr("  300.C5-D4\n"));
    }
  }
}

// A damaged history: what can be read is shown, the rest is logged once per view.
TEST(ViewMoves, ADamagedHistoryShowsWhatCanBeRead) {
  SessionFixture f;
  // Two lines of raw bytes and a move from I1, a square off the board, stand among good turns;
  // reading must go on past them to 2.C5-D4. Turn 4 lies beyond the record's three moves and is
  // not shown either.
  WriteViewedGame(f, 3,
                  std::string(kHeader) + Turn(1, "F2-E3") + std::string(300, '\x01') + "\r\n" +
                      "\x1b[2J\xff\xfe\r\n" + Turn(2, "I1-H0") + Turn(2, "C5-D4") +
                      Turn(4, "G1-F2"));
  f.door.Type({"1", ""});
  ViewGameCommand(f.context);
  EXPECT_THAT(f.door.Screen(), HasSubstr("Moves so far:\n1.F2-E3  2.C5-D4\n"));
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
            "Node 1: MARVOLEN.001.HIS: 3 lines could not be read and were skipped\r\n");
  // Another game's history, left in the way, is not shown as this game's.
  SessionFixture g;
  // The move itself is readable; the names in the header, A and B instead of P1 and Q1, are what
  // rule it out.
  WriteViewedGame(g, 3, "MARVOLEN HISTORY A vs B\r\n" + Turn(1, "F2-E3"));
  g.door.Type({"1", ""});
  ViewGameCommand(g.context);
  EXPECT_THAT(g.door.Screen(), Not(HasSubstr("Moves so far:")));
  EXPECT_EQ(g.dir.Read("MARVOLEN.LOG"),
            "Node 1: MARVOLEN.001.HIS belongs to another game - its moves are not shown\r\n");
}

TEST(MoveList, ALineHoldsWhatFitsInItsWidthExactly) {
  std::vector<HistoryTurn> turns;
  for (int n = 1; n <= 10; ++n) {
    turns.push_back(
        HistoryTurn{n, 1, "12-20-2026", "10:00:00", TurnKind::kMove, {{2, 2}, {3, 3}}, ""});
  }
  const MoveList list = MakeMoveList(turns);
  ASSERT_EQ(list.lines.size(), 2u);
  // 9 x 7 + 8 x 2 = 79 must still fit, so the limit is inclusive; a tenth turn would need 10 more.
  EXPECT_EQ(list.lines[0].size(), 79u);  // nine turns of 7 and eight gaps of 2
  EXPECT_EQ(list.lines[1], "10.F2-E3");
  // The position is counted within the last line, where turn 10 stands alone at the start.
  EXPECT_EQ(list.last_turn_at, 0u);
  EXPECT_TRUE(MakeMoveList({}).lines.empty());
}

}  // namespace
}  // namespace marvolen
