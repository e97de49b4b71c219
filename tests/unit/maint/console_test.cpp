// mvkill's sysop commands in-process: how long they wait for a held lock (on the virtual clock),
// the flags of a --list line, and what of a file's text reaches the sysop's terminal.
#include <gtest/gtest.h>

#include <sstream>

#include "common/error_numbers.h"
#include "common/game_file_name.h"
#include "common/lock_retries.h"
#include "game/game_ending.h"
#include "game/game_history.h"
#include "maint/console_commands.h"
#include "maint/console_list.h"
#include "maint/console_reading.h"
#include "tests/support/forwarding_files.h"
#include "tests/support/league_games.h"
#include "tests/support/lobby_files.h"
#include "tests/unit/maint/maintenance_fixture.h"

namespace marvolen {
namespace {

using testing::ForwardingFileSystem;
using testing::MaintenanceFixture;

// The real folder, where another program holds game `held`'s byte for its first `tries` lock
// attempts (-1: for ever).
class HeldGame final : public ForwardingFileSystem {
 public:
  // The lock byte of a game has the game's own number, so `held` is compared straight with the
  // first byte of a lock request.
  HeldGame(FileSystem& real, int held, int tries)
      : ForwardingFileSystem(real), held_(held), tries_(tries) {}
  // Each call counts, whichever byte it asks for, and the count goes up before the comparison.
  // With `tries` at 3, attempts 1 to 3 on the held byte fail and the fourth reaches the real
  // folder. A lock on another byte taken first would use up one of the tries.
  Result<std::unique_ptr<FileLock>> TryLock(int first, int length, LockKind kind) override {
    ++attempts_;
    if (first == held_ && (tries_ < 0 || attempts_ <= tries_)) {
      return Error{kPermissionDenied, "MARVOLEN.LCK held"};
    }
    return ForwardingFileSystem::TryLock(first, length, kind);
  }

 private:
  int held_;
  int tries_;
  int attempts_ = 0;
};

// Each refused attempt but the final one costs one pause. A game freed at the last retry therefore
// takes as long as one held for ever, and only the result of the read tells the two rows apart.
TEST(ConsoleLook, AHeldGameIsWaitedForAsTheDoorWaitsThenBusy) {
  struct Row {
    const char* name;
    int tries;  // attempts the game is held for; -1 for ever
    bool read;
    double waited;
  } rows[] = {
      {"free", 0, true, 0},
      {"freed after three tries", 3, true, 3 * kLockRetryPause},
      {"freed at the last retry", kLockRetryLimit, true, kLockRetryLimit * kLockRetryPause},
      {"held for ever", -1, false, kLockRetryLimit * kLockRetryPause},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MaintenanceFixture fixture;
    // The lock file has to be there beforehand, because a look does not create it.
    fixture.dir.Write(kLockFileName, "");
    fixture.WriteGame(3, MaintenanceFixture::Game("ALICE", "BOB", 1, "12-19-26 10:00:00"));
    HeldGame files(*fixture.files, 3, row.tries);
    ConsoleLook look(files, fixture.clock);
    Result<GameFiles> game = ReadGameFiles(look, 3);
    EXPECT_EQ(game.ok(), row.read);
    if (!row.read) {
      EXPECT_EQ(game.number(), kPermissionDenied);
    }
    // The doubles are compared exactly, so the pauses have to add up to the product without
    // rounding.
    EXPECT_EQ(fixture.clock.elapsed(), row.waited);
  }
}

// Two held games tell a limit for the whole command from a limit for each game: with a separate
// wait for each, the clock would show twice the expected time.
TEST(ConsoleLook, OneCommandWaitsNoLongerThanTheDoorsRetriesWhateverIsHeld) {
  MaintenanceFixture fixture;
  fixture.dir.Write(kLockFileName, "");
  for (int number : {2, 3}) {
    fixture.WriteGame(number, MaintenanceFixture::Game("ALICE", "BOB", 1, "12-19-26 10:00:00"));
  }
  // Every game byte held: the index (byte 0) is free.
  class AllHeld final : public ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    // Only a request that starts at byte 0 gets through, so the list can read the index and still
    // has to report both games as held.
    Result<std::unique_ptr<FileLock>> TryLock(int first, int length, LockKind kind) override {
      if (first != 0) return Error{kPermissionDenied, "MARVOLEN.LCK held"};
      return ForwardingFileSystem::TryLock(first, length, kind);
    }
  } files(*fixture.files);
  ConsoleLook look(files, fixture.clock);
  std::ostringstream out;
  // Busy games are part of a normal list, so the command still returns 0.
  EXPECT_EQ(RunList(look, ExtensionSettings{}, false, out), 0);
  EXPECT_EQ(fixture.clock.elapsed(), kLockRetryLimit * kLockRetryPause);
  EXPECT_NE(out.str().find("   2  in use - busy\n   3  in use - busy\n"), std::string::npos)
      << out.str();
}

// Both ways of reading, a single game and the index, run before the check, so a lock file made by
// either would be found.
TEST(ConsoleLook, AFolderWithoutALockFileIsReadWithoutMakingOne) {
  MaintenanceFixture fixture;
  fixture.WriteGame(1, MaintenanceFixture::Game("ALICE", "BOB", 1, "12-19-26 10:00:00"));
  ConsoleLook look(*fixture.files, fixture.clock);
  auto table = std::make_unique<GameTable>();
  EXPECT_TRUE(ReadGameFiles(look, 1).ok());
  EXPECT_TRUE(ReadIndexForLook(look, *table).ok());
  EXPECT_FALSE(fixture.dir.Exists(kLockFileName));
}

TEST(ConsoleText, NoByteOfAFileCanMoveTheCursorOrStartASequence) {
  // ESC [ 2 J, BEL, CR LF, DEL, 255; CP437's 0x9B (a C1 CSI if sent raw) is its cent sign.
  EXPECT_EQ(ConsoleText("A\x1b[2J\x07\r\nB\x7f\xff"), "A [2J   B  ");
  // The bytes are translated from CP437 to Unicode: 0x9B becomes the cent sign, 0x82 an e with
  // acute, 0xE9 a capital theta, and the plain t stays.
  EXPECT_EQ(ConsoleText("\x9b\x82t\xe9"), "\u00a2\u00e9t\u0398");
}

// The flags of game 1 (in play since 12-17-26, WHITE to move) as --list writes them on
// 12-20-2026, after `change` made its files so.
TEST(ConsoleList, FlagsSayWhatTheGamesFilesSay) {
  struct Row {
    const char* name;
    ExtensionSettings settings;
    // Runs on the record in memory before it is written. An ASSERT inside one of these functions
    // leaves only that function, so the row goes on and may fail a second time further down.
    void (*change)(FileSystem&, GameRecord&);
    std::string flags;
  };
  // Three days have passed between 12-17 and 12-20. A limit of 5 leaves 2 days, a limit of 3
  // leaves 0 and reads as today, and a limit of 2 is already exceeded.
  ExtensionSettings five_days;
  five_days.rules.days_per_move = 5;
  ExtensionSettings three_days;
  three_days.rules.days_per_move = 3;
  ExtensionSettings two_days;
  two_days.rules.days_per_move = 2;
  const Row rows[] = {
      {"nothing", {}, [](FileSystem&, GameRecord&) {}, ""},
      {"deadline in 2 days", five_days, [](FileSystem&, GameRecord&) {}, "deadline in 2 days"},
      {"deadline today", three_days, [](FileSystem&, GameRecord&) {}, "deadline today"},
      {"deadline passed", two_days, [](FileSystem&, GameRecord&) {}, "deadline passed"},
      {"no deadline for a finished game", two_days,
       [](FileSystem&, GameRecord& game) { game.GameOver = 1; }, ""},
      {"history",
       {},
       [](FileSystem& files, GameRecord& game) {
         ASSERT_TRUE(AppendHistory(files, 1, game, {}).ok());
       },
       "history"},
      {"draw offered",
       {},
       [](FileSystem& files, GameRecord& game) {
         // WHITE has made the offer, so the turn goes to the other player before the ending is
         // written from this record. The 3 in the entry equals the move count that the fixture
         // gives a game by default.
         game.Turn = kTurnPlayer2;
         ASSERT_TRUE(AppendEnding(files, 1, game,
                                  {EndingWord::kOffer, 1, 3, "12-17-2026", "10:00:00", 0, {}})
                         .ok());
       },
       "draw offered by WHITE"},
      {"league",
       {},
       [](FileSystem& files, GameRecord&) {
         ASSERT_TRUE(WriteLeagueGame(files, 1, testing::PlayingLeagueGame("ALICE", "BOB")).ok());
       },
       "league"},
      {"league file of another game",
       {},
       [](FileSystem& files, GameRecord&) {
         // ZED is not a player of game 1, so the league file contradicts the record and the flag
         // gains "damaged".
         ASSERT_TRUE(WriteLeagueGame(files, 1, testing::PlayingLeagueGame("ZED", "BOB")).ok());
       },
       "league, damaged"},
      {"values the door never writes",
       {},
       [](FileSystem&, GameRecord& game) { game.Player1Pieces = 13; },
       "damaged"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MaintenanceFixture fixture;
    GameRecord game = MaintenanceFixture::Game("ALICE", "BOB", 1, "12-17-26 10:00:00");
    // The change has to come before WriteGame, or what it does to the record would not reach the
    // disk.
    row.change(*fixture.files, game);
    fixture.WriteGame(1, game);
    ConsoleLook look(*fixture.files, fixture.clock);
    Result<GameFiles> read = ReadGameFiles(look, 1);
    ASSERT_TRUE(read.ok());
    // The table stays as constructed, with no index read into it, so the flags expected here come
    // from the game's files and the settings.
    auto table = std::make_unique<GameTable>();
    const std::string line =
        ListLine(*read, *table, row.settings, testing::kMaintenanceDay.date, false);
    // Flags start at column 80. The length test matters because substr throws when its start lies
    // past the end of the string; a shorter line counts as having no flags.
    const std::string flags = line.size() > 80 ? line.substr(80) : "";
    EXPECT_EQ(flags, row.flags) << line;
  }
}

// The command line of each sysop command: its options where they belong, its operands, the
// folder last; anything else a usage error that looks at nothing.
TEST(ConsoleCommands, EachCommandTakesItsOwnWordsAndOptionsOnly) {
  struct Row {
    std::vector<std::string> args;  // the command line, its option first
    bool folder;                    // the fixture's folder added as the last word
    int status;
  } rows[] = {
      {{"--list"}, true, 0},
      {{"--list", "--color"}, true, 0},
      {{"--list", "--test-pause", "1"}, true, 0},
      {{"--show", "1"}, true, 0},
      {{"--show", "1", "--color"}, true, 0},
      {{"--check"}, true, 0},
      {{"--check", "--color"}, true, 64},
      {{"--show"}, true, 64},  // the folder taken for N is no game number
      {{"--show"}, false, 64},
      {{"--list", "extra"}, true, 64},
      {{"--list", "--colour"}, true, 64},
      {{"--list", "--test-pause", "0"}, true, 64},
      {{"--list", "--test-pause", "1001"}, true, 64},
      {{"--list", "/no/such/folder"}, false, 2},
  };
  for (const Row& row : rows) {
    std::string line;
    for (const std::string& arg : row.args) line += arg + " ";
    SCOPED_TRACE(line);
    MaintenanceFixture fixture;
    fixture.WriteConfig();
    fixture.WriteGame(1, MaintenanceFixture::Game("ALICE", "BOB", 1, "12-19-26 10:00:00"));
    // The entry agrees with game 1 on the players and the side to move, so that --check can return
    // 0.
    testing::WriteIndex(fixture.dir, {testing::Entry("ALICE", "BOB", "PL1", " 3")});
    std::vector<std::string> args = row.args;
    // The folder goes last. After a bare --show it lands where the game number belongs, which
    // makes that row a usage error.
    if (row.folder) args.push_back(fixture.dir.path());
    const ConsoleCommand* command = FindConsoleCommand(args[0]);
    // Has to stop the test here, since the pointer is dereferenced below.
    ASSERT_NE(command, nullptr);
    std::ostringstream out;
    std::ostringstream errors;
    // The command opens its folder through this function, so the row with a missing folder meets
    // the real file system and ends with 2, not with the usage status 64.
    const int status = RunConsoleCommand(
        *command, args, [](const std::string& folder) { return MakePosixFileSystem(folder); },
        fixture.clock, out, errors);
    EXPECT_EQ(status, row.status) << out.str() << errors.str();
    // A usage error leaves the normal output empty and names the command's own usage line on the
    // error stream.
    if (row.status == 64) {
      EXPECT_EQ(out.str(), "");
      EXPECT_NE(errors.str().find("usage: mvkill " + args[0]), std::string::npos) << errors.str();
    }
  }
  // An unknown option gives a null pointer instead of some default command.
  EXPECT_EQ(FindConsoleCommand("--toss"), nullptr);
}

}  // namespace
}  // namespace marvolen
