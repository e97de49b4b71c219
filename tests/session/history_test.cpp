// The history of a game ([history] keep = yes): what the make-a-move command adds to
// MARVOLEN.nnn.HIS, and that nothing is added without the setting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "game/game_history.h"
#include "lobby/begin_game.h"
#include "play/make_move.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::Entry;
using testing::GameInPlay;
using testing::SessionFixture;

constexpr const char* kHeader = "MARVOLEN HISTORY JOHN DOE vs JANE ROE\r\n";

class HistoryTest : public ::testing::Test {
 protected:
  HistoryTest() {
    testing::WriteIndex(f.dir, {Entry("JOHN DOE", "JANE ROE", "PL1", "0")});
    testing::WriteGame(f.dir, 1, GameInPlay("JOHN DOE", "JANE ROE"));
    f.context.extensions.history.keep = true;
  }
  void Visit(std::initializer_list<std::string> script) {
    f.door.Type(script);
    EXPECT_EQ(f.Run([&] { MakeMoveCommand(f.context); }), -1);
    EXPECT_EQ(f.door.Unread(), 0u);
    f.context.ResetVisit();
  }
  std::string History() { return f.dir.Read("MARVOLEN.001.HIS"); }

  SessionFixture f;
};

TEST_F(HistoryTest, EachSavedTurnIsOneLineAfterTheFirstLine) {
  Visit({"1", "F2-E3", ""});
  EXPECT_EQ(History(), std::string(kHeader) + "1 WHITE 12-20-2026 10:00:00 F2-E3\r\n");
  f.context.CallerName = "JANE ROE";
  f.clock.Advance(65);
  Visit({"1", "C5-D4", ""});
  EXPECT_EQ(History(), std::string(kHeader) +
                           "1 WHITE 12-20-2026 10:00:00 F2-E3\r\n"
                           "2 BLUE 12-20-2026 10:01:05 C5-D4\r\n");
  // A visit that only leaves a message saves the game but adds no turn.
  Visit({"1", "L", "see you", "<key>", ""});
  EXPECT_EQ(testing::GameOnDisk(f.dir, 1).Player2Message, "see you");
  EXPECT_EQ(History(), std::string(kHeader) +
                           "1 WHITE 12-20-2026 10:00:00 F2-E3\r\n"
                           "2 BLUE 12-20-2026 10:01:05 C5-D4\r\n");
}

TEST_F(HistoryTest, AChainOfCapturesAndAGiveUpInOneVisitAreOneWrite) {
  GameRecord game = GameInPlay("JOHN DOE", "JANE ROE");
  game.board = Board{};
  game.board.at(2, 2) = kWhiteMan;  // F2
  game.board.at(3, 3) = kBlueMan;   // E3
  game.board.at(5, 5) = kBlueMan;   // C5
  game.board.at(1, 7) = kBlueMan;   // A1
  game.Player1Pieces = 1;
  game.Player2Pieces = 3;
  game.MoveCount = 6;
  testing::WriteGame(f.dir, 1, game);
  Visit({"1", "F2-D4", "B6", "", "G", "Y"});
  EXPECT_EQ(History(), std::string(kHeader) +
                           "7 WHITE 12-20-2026 10:00:00 F2-D4-B6\r\n"
                           "7 WHITE 12-20-2026 10:00:00 GAVE-UP\r\n");
  Result<GameHistory> history = LoadHistory(*f.files, 1, testing::GameOnDisk(f.dir, 1));
  ASSERT_TRUE(history.ok());
  ASSERT_EQ(history->turns.size(), 2u);
  EXPECT_EQ(history->turns[1].Kind, TurnKind::kGiveUp);
  EXPECT_EQ(history->BadLines, 0);
}

TEST_F(HistoryTest, WithoutTheSettingNoHistoryFileAppears) {
  f.context.extensions.history.keep = false;
  Visit({"1", "F2-E3", ""});
  EXPECT_EQ(testing::GameOnDisk(f.dir, 1).MoveCount, 1);
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.001.HIS"));
}

// A history that cannot be added to never stops the save: the record and the index entry are
// written, the log says why the turn is missing.
TEST(History, AHistoryThatCannotBeAddedToIsLoggedAndTheSaveGoesOn) {
  struct Case {
    const char* name;
    std::function<void(const testing::TempDir&)> setup;
    const char* log;
  } cases[] = {
      {"another game's file",
       [](const testing::TempDir& dir) {
         dir.Write("MARVOLEN.001.HIS",
                   "MARVOLEN HISTORY ALPHA vs BRAVO\r\n1 WHITE "
                   "12-01-2026 09:00:00 F2-E3\r\n");
       },
       "Node 1: MARVOLEN.001.HIS belongs to another game - the turn was not added\r\n"},
      {"a directory in its place",
       [](const testing::TempDir& dir) {
         ASSERT_EQ(mkdir(dir.File("MARVOLEN.001.HIS").c_str(), 0755), 0);
       },
       "Node 1: MARVOLEN.001.HIS: the turn could not be added (error 75)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture g;
    testing::WriteIndex(g.dir, {Entry("JOHN DOE", "JANE ROE", "PL1", "0")});
    testing::WriteGame(g.dir, 1, GameInPlay("JOHN DOE", "JANE ROE"));
    g.context.extensions.history.keep = true;
    c.setup(g.dir);
    const std::string before = g.dir.Read("MARVOLEN.001.HIS");
    g.door.Type({"1", "F2-E3", ""});
    EXPECT_EQ(g.Run([&] { MakeMoveCommand(g.context); }), -1);
    EXPECT_EQ(testing::GameOnDisk(g.dir, 1).MoveCount, 1);
    EXPECT_EQ(testing::IndexEntryOnDisk(g.dir, 1).NextCode, "PL2");
    EXPECT_EQ(g.dir.Read("MARVOLEN.001.HIS"), before);
    const std::string log = g.dir.Read("MARVOLEN.LOG");
    EXPECT_THAT(log, HasSubstr(c.log)) << log;
  }
}

// A history left at a number where no game is (its game went without it) is set aside when a new
// game begins there, so the new game is never shown the old one's moves.
TEST(History, ANewGameBegunWhereAnOldHistoryStayedSetsItAside) {
  SessionFixture f;
  testing::WriteIndex(f.dir, {Entry("ALPHA", "BRAVO", "PL1", "0")});
  testing::WriteGame(f.dir, 1, GameInPlay("ALPHA", "BRAVO"));
  const std::string old =
      "MARVOLEN HISTORY JOHN DOE vs **\r\n0 WHITE 12-01-2026 09:00:00 GAVE-UP\r\n";
  f.dir.Write("MARVOLEN.002.HIS", old);
  f.dir.Write("MARVOLEN.002.HIS.LOST", "an older one\r\n");
  ASSERT_TRUE(LoadGameIndex(*f.files, f.context.table).ok());
  f.door.Type("");  // the key wait
  EXPECT_EQ(f.Run([&] { BeginGameCommand(f.context); }), -1) << f.door.Screen();
  EXPECT_EQ(testing::GameOnDisk(f.dir, 2).Player1Name, "JOHN DOE");
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.002.HIS"));
  EXPECT_EQ(f.dir.Read("MARVOLEN.002.HIS.LOST2"), old);
  EXPECT_THAT(
      f.dir.Read("MARVOLEN.LOG"),
      HasSubstr("Node 1: MARVOLEN.002.HIS had no game file - kept as MARVOLEN.002.HIS.LOST2\r\n"));
}

}  // namespace
}  // namespace marvolen
