// The daily run and the files that go with a game: the history is renamed with its game and
// deleted with it, a finished game is archived as PDN before it is deleted, and a history
// without its game is named and never ends up beside another game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "game/game_history.h"
#include "game/game_index.h"
#include "maint/archive.h"
#include "tests/support/faulty_files.h"
#include "tests/support/pdn_replay.h"
#include "tests/unit/maint/maintenance_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::FaultKind;
using testing::FaultyFileSystem;
using testing::FileOp;
using testing::MaintenanceFixture;

constexpr const char* kRecent = "12-19-26 09:00:00";

std::string HistoryOf(const GameRecord& game, const std::string& lines) {
  return HistoryHeader(game) + "\r\n" + lines;
}

GameRecord Named(int n, int16_t turn) {
  return MaintenanceFixture::Game("ONE" + std::to_string(n), "TWO" + std::to_string(n), turn,
                                  kRecent, 0);
}

std::string GaveUpLine(int side) {
  return std::string("0 ") + (side == 1 ? "WHITE" : "BLUE") + " 12-19-2026 09:00:00 GAVE-UP\r\n";
}

TEST(HistoryFiles, RenumberingTakesEachHistoryWithItsGameAndDeletingDeletesIt) {
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  for (int n = 1; n <= 5; ++n) {
    const bool kept = n == 2 || n == 5;
    GameRecord game = Named(n, kept ? 1 : 4);
    game.GameOver = kept ? 0 : 1;
    run.WriteGame(n, game);
    run.dir.Write(GameSideFileName(n, kHistorySuffix), HistoryOf(game, kept ? "" : GaveUpLine(2)));
  }
  EXPECT_EQ(run.Run(), kRunCompleted) << run.Console();
  for (int n = 1; n <= 2; ++n) {
    const int old = n == 1 ? 2 : 5;
    EXPECT_EQ(run.dir.Read(GameSideFileName(n, kHistorySuffix)), HistoryOf(Named(old, 1), ""));
    EXPECT_EQ(UnpackGameRecord(run.dir.Read(GameFileName(n)))->Player1Name,
              "ONE" + std::to_string(old));
  }
  for (int n = 3; n <= 5; ++n) EXPECT_FALSE(run.dir.Exists(GameSideFileName(n, kHistorySuffix)));
  EXPECT_FALSE(run.dir.Exists("MARVOLEN.PDN"));  // no archive without the setting
}

TEST(HistoryFiles, FinishedGamesAreArchivedAsPdnBeforeTheyAreDeleted) {
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  run.dir.Write("MARVOLEN.INI", "[history]\narchive = MARVOLEN.PDN\n");
  GameRecord given_up = Named(1, 4);
  given_up.GameOver = 1;
  run.WriteGame(1, given_up);
  run.dir.Write(GameSideFileName(1, kHistorySuffix), HistoryOf(given_up, GaveUpLine(2)));
  GameRecord idle_unfinished = MaintenanceFixture::Game("IDLE", "GAME", 1, "10-01-26 09:00:00");
  run.WriteGame(2, idle_unfinished);
  GameRecord won = MaintenanceFixture::Game("WIN", "NER", 2, "10-01-26 09:00:00");
  won.GameOver = 1;
  run.WriteGame(3, won);
  run.WriteGame(4, Named(4, 1));

  PdnSource first = *ReadPdnSource(*run.files, 1, "The Test BBS");
  PdnSource third = *ReadPdnSource(*run.files, 3, "The Test BBS");
  EXPECT_EQ(run.Run(), kRunCompleted) << run.Console();

  const std::string archive = run.dir.Read("MARVOLEN.PDN");
  EXPECT_EQ(archive, WritePdnGame(first) + WritePdnGame(third));
  EXPECT_EQ(testing::ReplayPdn(WritePdnGame(first)).result, "2-0");
  EXPECT_EQ(testing::ReplayPdn(WritePdnGame(third)).result, "2-0");
  const std::string log = run.Log();
  EXPECT_THAT(log, HasSubstr("MARVOLEN.001 archived to MARVOLEN.PDN\r\n"));
  EXPECT_THAT(log, HasSubstr("MARVOLEN.003 archived to MARVOLEN.PDN\r\n"));
  EXPECT_THAT(log, Not(HasSubstr("MARVOLEN.002 archived")));  // idle, never finished
  EXPECT_FALSE(run.dir.Exists(GameSideFileName(1, kHistorySuffix)));
  EXPECT_EQ(UnpackGameRecord(run.dir.Read(GameFileName(1)))->Player1Name, "ONE4");

  // A run killed after the archive and before the deletion: the next one does not add the game
  // a second time.
  MaintenanceFixture again;
  again.WriteConfig(10, "NULL", "NULL");
  again.dir.Write("MARVOLEN.INI", "[history]\narchive = MARVOLEN.PDN\n");
  again.WriteGame(1, given_up);
  again.dir.Write("MARVOLEN.PDN", WritePdnGame(*ReadPdnSource(*again.files, 1, "The Test BBS")));
  const std::string before = again.dir.Read("MARVOLEN.PDN");
  EXPECT_EQ(again.Run(), kRunCompleted);
  EXPECT_EQ(again.dir.Read("MARVOLEN.PDN"), before);
  EXPECT_FALSE(again.dir.Exists(GameFileName(1)));
}

// An archive that cannot be written keeps the game: the run stops with its report before the
// game is deleted.
TEST(HistoryFiles, AnArchiveThatCannotBeWrittenKeepsTheGame) {
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  run.dir.Write("MARVOLEN.INI", "[history]\narchive = no/such/folder/MARVOLEN.PDN\n");
  GameRecord given_up = Named(1, 4);
  given_up.GameOver = 1;
  run.WriteGame(1, given_up);
  EXPECT_EQ(run.Run(), kRunStopped);
  EXPECT_EQ(UnpackGameRecord(run.dir.Read(GameFileName(1)))->Player1Name, "ONE1");
}

TEST(HistoryFiles, AHistoryWithoutItsGameIsNamedAndNeverStandsBesideAnotherGame) {
  struct Case {
    const char* name;
    std::string in_the_way;  // MARVOLEN.001.HIS before the run; game 1 is missing
    std::string moved;       // MARVOLEN.002.HIS before the run (game 2 becomes game 1)
    std::string after;       // MARVOLEN.001.HIS after the run
    std::string lost;        // MARVOLEN.001.HIS.LOST after the run
    const char* log;
  };
  const GameRecord game = Named(2, 2);
  const std::string line1 = "1 WHITE 12-19-2026 09:00:00 F2-E3\r\n";
  const std::string line2 = "2 BLUE 12-19-2026 09:01:00 C5-D4\r\n";
  const Case cases[] = {
      {"another game's history", HistoryOf(Named(9, 1), line1), HistoryOf(game, line1 + line2),
       HistoryOf(game, line1 + line2), HistoryOf(Named(9, 1), line1),
       "MARVOLEN.001.HIS had no game file - kept as MARVOLEN.001.HIS.LOST\r\n"},
      {"this game's, moved by a killed run, and a turn added since", HistoryOf(game, line1),
       HistoryOf(game, line2), HistoryOf(game, line1 + line2), "",
       "MARVOLEN.002.HIS added to MARVOLEN.001.HIS\r\n"},
      {"the same players' earlier game", HistoryOf(game, line1 + line2), HistoryOf(game, line1),
       HistoryOf(game, line1), HistoryOf(game, line1 + line2),
       "MARVOLEN.001.HIS had no game file - kept as MARVOLEN.001.HIS.LOST\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaintenanceFixture run;
    run.WriteConfig(10, "NULL", "NULL");
    GameRecord in_play = game;  // after F2-E3 and C5-D4
    in_play.MoveCount = 2;
    in_play.board.at(2, 2) = kEmpty;
    in_play.board.at(3, 3) = kWhiteMan;
    in_play.board.at(5, 5) = kEmpty;
    in_play.board.at(4, 4) = kBlueMan;
    run.WriteGame(2, in_play);
    run.dir.Write("MARVOLEN.001.HIS", c.in_the_way);
    run.dir.Write("MARVOLEN.002.HIS", c.moved);
    run.dir.Write("MARVOLEN.007.HIS", HistoryOf(Named(7, 1), ""));
    EXPECT_EQ(run.Run(), kRunCompleted) << run.Console();
    EXPECT_EQ(run.dir.Read("MARVOLEN.001.HIS"), c.after);
    EXPECT_EQ(run.dir.Read("MARVOLEN.001.HIS.LOST"), c.lost);
    EXPECT_FALSE(run.dir.Exists("MARVOLEN.002.HIS"));
    const std::string log = run.Log();
    EXPECT_THAT(log, HasSubstr("MARVOLEN.001.HIS has no game file - left alone\r\n"));
    EXPECT_THAT(log, HasSubstr("MARVOLEN.007.HIS has no game file - left alone\r\n"));
    EXPECT_THAT(log, HasSubstr(c.log)) << log;
    EXPECT_TRUE(run.dir.Exists("MARVOLEN.007.HIS"));
  }
}

// A history that cannot be its game's, even one naming the same two players, never stays beside
// it: whether the game keeps its number or takes the number the history is at.
TEST(HistoryFiles, AnotherGamesHistoryOfTheSamePlayersIsSetAside) {
  const GameRecord game = Named(1, 1);  // in play, no move yet
  const std::string wrong = HistoryOf(game, "1 WHITE 12-19-2026 09:00:00 F2-E3\r\n");
  struct Case {
    const char* name;
    int game_at;
  } cases[] = {{"the game keeps its number", 1}, {"the game comes down to it", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaintenanceFixture run;
    run.WriteConfig(10, "NULL", "NULL");
    run.WriteGame(c.game_at, game);
    run.dir.Write("MARVOLEN.001.HIS", wrong);
    EXPECT_EQ(run.Run(), kRunCompleted) << run.Console();
    EXPECT_TRUE(run.dir.Exists(GameFileName(1)));
    EXPECT_FALSE(run.dir.Exists("MARVOLEN.001.HIS"));
    EXPECT_EQ(run.dir.Read("MARVOLEN.001.HIS.LOST"), wrong);
    EXPECT_THAT(run.Log(), HasSubstr("MARVOLEN.001.HIS belongs to another game - kept as "
                                     "MARVOLEN.001.HIS.LOST\r\n"))
        << run.Log();
  }
}

TEST(HistoryFiles, PdnOfOneGameOnStandardOutput) {
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  run.WriteGame(1, Named(1, 1));
  struct Case {
    std::string argument;
    int status;
    const char* error;
  } cases[] = {
      {"1", kPdnExported, ""},
      {"2", kPdnNoGame, "mvkill: there is no game 2 (MARVOLEN.002)\n"},
      {"0", kPdnUsage, "usage: mvkill --pdn N [CONFIG]   (N: a game number from 1 to 100)\n"},
      {"x", kPdnUsage, "usage: mvkill --pdn N [CONFIG]   (N: a game number from 1 to 100)\n"},
      {"", kPdnUsage, "usage: mvkill --pdn N [CONFIG]   (N: a game number from 1 to 100)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    std::ostringstream out, errors;
    EXPECT_EQ(ExportPdn(*run.files, c.argument, "", out, errors), c.status);
    EXPECT_EQ(errors.str(), c.error);
    if (c.status == kPdnExported) {
      EXPECT_EQ(out.str(), WritePdnGame(*ReadPdnSource(*run.files, 1, "The Test BBS")));
      EXPECT_EQ(testing::ReplayPdn(out.str()).result, "*");
    } else {
      EXPECT_EQ(out.str(), "");
    }
  }
  EXPECT_FALSE(run.dir.Exists("MARVOLEN.LOG"));  // a look at a game changes nothing
}

// Game `n`, given up by WHITE after F2-E3 and C5-D4, and the clean lines of those two moves and
// the give-up.
GameRecord GivenUpAfterTwoMoves(int n) {
  GameRecord game = Named(n, 4);
  game.GameOver = 1;
  game.MoveCount = 2;
  game.board.at(2, 2) = kEmpty;
  game.board.at(3, 3) = kWhiteMan;
  game.board.at(5, 5) = kEmpty;
  game.board.at(4, 4) = kBlueMan;
  return game;
}
const std::string kFirstMove = "1 WHITE 12-19-2026 09:00:00 F2-E3\r\n";
const std::string kSecondMoveAndGiveUp =
    "2 BLUE 12-19-2026 09:01:00 C5-D4\r\n2 WHITE 12-19-2026 09:02:00 GAVE-UP\r\n";

// The PDN of `game` with the clean history `lines`, as a run in a directory of its own writes it.
std::string CleanPdn(const GameRecord& game, const std::string& lines) {
  MaintenanceFixture clean;
  clean.WriteGame(1, game);
  clean.dir.Write("MARVOLEN.001.HIS", HistoryOf(game, lines));
  return WritePdnGame(*ReadPdnSource(*clean.files, 1, "The Test BBS"));
}

// A damaged history gives the archive what can be read and the log one line about the rest; a
// history of another game is not archived with this one, nor deleted with it: it is set aside.
TEST(HistoryFiles, DamagedAndForeignHistoriesAreLoggedWhenTheirGamesAreArchived) {
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  run.dir.Write("MARVOLEN.INI", "[history]\narchive = MARVOLEN.PDN\n");
  const GameRecord damaged = GivenUpAfterTwoMoves(1);
  run.WriteGame(1, damaged);
  run.dir.Write("MARVOLEN.001.HIS", HistoryOf(damaged, kFirstMove + "\x01\x02\x1b[2J\x7f junk\r\n" +
                                                           "2 BLUE 12-19-2026 09:01:00 Z9-D4\r\n" +
                                                           kSecondMoveAndGiveUp));
  const GameRecord foreign_beside = GivenUpAfterTwoMoves(2);
  run.WriteGame(2, foreign_beside);
  const std::string foreign = HistoryOf(Named(8, 1), kFirstMove);
  run.dir.Write("MARVOLEN.002.HIS", foreign);
  run.WriteGame(3, Named(3, 1));

  // mvkill --pdn says the same on its error stream, and writes the game.
  for (const auto& [argument, said] :
       {std::pair{"1", "mvkill: MARVOLEN.001.HIS: 2 lines could not be read and were skipped\n"},
        std::pair{"2",
                  "mvkill: MARVOLEN.002.HIS belongs to another game - its moves are left "
                  "out\n"}}) {
    SCOPED_TRACE(argument);
    std::ostringstream out, errors;
    EXPECT_EQ(ExportPdn(*run.files, argument, "", out, errors), kPdnExported);
    EXPECT_EQ(errors.str(), said);
    EXPECT_THAT(out.str(), HasSubstr(std::string("[White \"ONE") + argument + "\"]"));
  }

  EXPECT_EQ(run.Run(), kRunCompleted) << run.Console();
  const std::string log = run.Log();
  EXPECT_THAT(log, HasSubstr("MARVOLEN.001.HIS: 2 lines could not be read and were skipped\r\n"
                             "MARVOLEN.001 archived to MARVOLEN.PDN\r\n"));
  EXPECT_THAT(log, HasSubstr("MARVOLEN.002.HIS belongs to another game - its moves are not "
                             "archived, kept as MARVOLEN.002.HIS.LOST\r\n"
                             "MARVOLEN.002 archived to MARVOLEN.PDN\r\n"));
  EXPECT_THAT(log, Not(HasSubstr("junk")));

  // The archive holds the readable moves, replayed to the record's board, and no move of the
  // other game.
  const std::string archive = run.dir.Read("MARVOLEN.PDN");
  const std::string first = CleanPdn(damaged, kFirstMove + kSecondMoveAndGiveUp);
  EXPECT_EQ(archive.substr(0, first.size()), first);
  const testing::PdnReplay replayed = testing::ReplayPdn(first);
  EXPECT_EQ(replayed.moves, 2);
  EXPECT_EQ(replayed.board, damaged.board);
  const testing::PdnReplay second = testing::ReplayPdn(archive.substr(first.size()));
  EXPECT_EQ(second.moves, 0) << archive;
  EXPECT_EQ(second.board, foreign_beside.board);

  EXPECT_FALSE(run.dir.Exists("MARVOLEN.001.HIS"));
  EXPECT_FALSE(run.dir.Exists("MARVOLEN.002.HIS"));
  EXPECT_EQ(run.dir.Read("MARVOLEN.002.HIS.LOST"), foreign);
  EXPECT_EQ(UnpackGameRecord(run.dir.Read(GameFileName(1)))->Player1Name, "ONE3");
}

// A history that the run cannot read (a device error here; a file of another user's would do the
// same) is never deleted: its finished game stays, renumbered and indexed with the games in play,
// the run goes on with one line in the log, and the next run archives the game with its moves.
TEST(HistoryFiles, AHistoryThatCannotBeReadKeepsItsGameForTheNextRun) {
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  run.dir.Write(
      "MARVOLEN.INI",
      "[history]\nkeep = yes\narchive = MARVOLEN.PDN\n[web]\nhtml_bulletin = MVWEB.HTM\n");
  run.WriteGame(1, Named(1, 1));
  run.WriteGame(2, MaintenanceFixture::Game("IDLE", "GAME", 1, "10-01-26 09:00:00"));
  const GameRecord unreadable = GivenUpAfterTwoMoves(3);
  const std::string history = HistoryOf(unreadable, kFirstMove + kSecondMoveAndGiveUp);
  run.WriteGame(3, unreadable);
  run.dir.Write("MARVOLEN.003.HIS", history);
  run.WriteGame(4, Named(4, 2));
  const GameRecord readable = GivenUpAfterTwoMoves(5);
  run.WriteGame(5, readable);
  run.dir.Write("MARVOLEN.005.HIS", HistoryOf(readable, kFirstMove + kSecondMoveAndGiveUp));

  // Game 3's history fails every read, at its number and at the number it comes down to.
  FaultyFileSystem faulty(MakePosixFileSystem(run.dir.path()));
  faulty.Inject({FileOp::kReadFile, "MARVOLEN.00[23].HIS", 1, FaultKind::kIoError, true});
  {
    std::ostringstream out, errors;
    EXPECT_EQ(ExportPdn(faulty, "3", "", out, errors), kPdnNoGame);
    EXPECT_EQ(errors.str(), "mvkill: MARVOLEN.003.HIS cannot be read (error 57)\n");
    EXPECT_EQ(out.str(), "");
  }
  MaintenanceContext context{faulty, run.clock, run.random, run.console};
  EXPECT_EQ(RunMaintenance(context, ""), kRunCompleted) << run.Console();

  const std::string log = run.Log();
  EXPECT_THAT(log, HasSubstr("MARVOLEN.003.HIS cannot be read (error 57) - MARVOLEN.003 is kept "
                             "with it for the next run\r\n"));
  EXPECT_THAT(log, Not(HasSubstr("MARVOLEN.003 archived")));
  EXPECT_THAT(log, HasSubstr("MARVOLEN.005 archived to MARVOLEN.PDN\r\n"));
  EXPECT_THAT(log, Not(HasSubstr("MARVOLEN.002.HIS"))) << log;  // one line, not one per step
  EXPECT_EQ(run.dir.Read("MARVOLEN.PDN"), CleanPdn(readable, kFirstMove + kSecondMoveAndGiveUp));
  EXPECT_TRUE(run.dir.Exists("MVWEB.HTM"));

  // Game 3 is game 2 now, its history beside it, byte for byte, and the index says so.
  EXPECT_EQ(run.dir.Read(GameFileName(2)), PackGameRecord(unreadable));
  EXPECT_EQ(run.dir.Read("MARVOLEN.002.HIS"), history);
  EXPECT_EQ(UnpackGameRecord(run.dir.Read(GameFileName(3)))->Player1Name, "ONE4");
  for (int n : {3, 4, 5}) EXPECT_FALSE(run.dir.Exists(GameSideFileName(n, kHistorySuffix)));
  EXPECT_FALSE(run.dir.Exists(GameFileName(4)));
  auto table = std::make_unique<GameTable>();
  ASSERT_TRUE(LoadGameIndex(*run.files, *table).ok());
  ASSERT_EQ(table->count, 3);
  EXPECT_EQ(table->entry(2).PlayerOne, "ONE3");
  EXPECT_EQ(table->entry(2).NextCode, "***");
  EXPECT_EQ(table->entry(3).PlayerOne, "ONE4");

  // Readable again: the next run archives it with its moves and deletes it.
  EXPECT_EQ(run.Run(), kRunCompleted) << run.Console();
  const std::string archive = run.dir.Read("MARVOLEN.PDN");
  const std::string kept = CleanPdn(unreadable, kFirstMove + kSecondMoveAndGiveUp);
  ASSERT_GE(archive.size(), kept.size());
  EXPECT_EQ(archive.substr(archive.size() - kept.size()), kept);
  EXPECT_EQ(testing::ReplayPdn(kept).board, unreadable.board);
  EXPECT_FALSE(run.dir.Exists("MARVOLEN.002.HIS"));
  EXPECT_EQ(UnpackGameRecord(run.dir.Read(GameFileName(2)))->Player1Name, "ONE4");
}

// The history of a game in play that the run cannot read goes with its game unread, and the run
// goes on: one line in the log, the moves kept.
TEST(HistoryFiles, AnUnreadableHistoryOfAGameInPlayGoesWithItsGame) {
  MaintenanceFixture run;
  run.WriteConfig(10, "NULL", "NULL");
  run.dir.Write("MARVOLEN.INI", "[history]\nkeep = yes\n");
  run.WriteGame(1, Named(1, 1));
  run.WriteGame(2, MaintenanceFixture::Game("IDLE", "GAME", 1, "10-01-26 09:00:00"));
  const GameRecord playing = Named(3, 2);
  const std::string history = HistoryOf(playing, "");
  run.WriteGame(3, playing);
  run.dir.Write("MARVOLEN.003.HIS", history);
  run.WriteGame(4, Named(4, 2));

  FaultyFileSystem faulty(MakePosixFileSystem(run.dir.path()));
  faulty.Inject({FileOp::kReadFile, "MARVOLEN.00[23].HIS", 1, FaultKind::kIoError, true});
  MaintenanceContext context{faulty, run.clock, run.random, run.console};
  EXPECT_EQ(RunMaintenance(context, ""), kRunCompleted) << run.Console();
  const std::string log = run.Log();
  EXPECT_THAT(log, HasSubstr("\r\nMARVOLEN.002.HIS cannot be read (error 57) - left as it is\r\n"))
      << log;
  EXPECT_EQ(log.find("cannot be read"), log.rfind("cannot be read")) << log;
  EXPECT_EQ(run.dir.Read(GameFileName(2)), PackGameRecord(playing));
  EXPECT_EQ(run.dir.Read("MARVOLEN.002.HIS"), history);
  EXPECT_EQ(UnpackGameRecord(run.dir.Read(GameFileName(3)))->Player1Name, "ONE4");
}

}  // namespace
}  // namespace marvolen
