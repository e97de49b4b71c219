/*
 * Runs the whole daily maintenance against real files and compares its return code, console text,
 * log and remaining files with exact expectations. A run reads the configuration, searches the
 * games, deletes the finished ones, renumbers the rest to close the gaps, writes the bulletins and
 * the web page, and rebuilds the index. The tests pin what must hold when a step fails: entry k of
 * the index goes on describing the game file numbered k, and nothing is deleted before the search
 * has succeeded. Faults are injected through a forwarding file system handed to RunMaintenance in
 * a second context, while clock, random source and console stay the fixture's.
 */
#include "maint/maintenance_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/error_numbers.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "maint/error_report.h"
#include "tests/support/forwarding_files.h"
#include "tests/unit/maint/maintenance_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::MaintenanceFixture;

// The last line of completed and stopped runs alike. A run that cannot open its configuration ends
// without it.
constexpr const char* kCompletion = "- Marvolen Daily Maintenance completed - \x01";

// The real file system with one operation made to fail.
class FaultyFiles final : public testing::ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  std::string fail_rename_to;  // RenameNoReplace to this name fails with 58
  std::string fail_replace;    // ReplaceFile of this name fails with 61

  Status ReplaceFile(const std::string& path, std::string_view bytes) override {
    // Returns before the real call, so the file keeps its old contents, as after a replacement
    // that failed.
    if (path == fail_replace) return Error{kDiskFull, "full"};
    return ForwardingFileSystem::ReplaceFile(path, bytes);
  }
  Status RenameNoReplace(const std::string& from, const std::string& to) override {
    // Fails even when no file has the target name, and leaves the source under its old number.
    if (to == fail_rename_to) return Error{kFileAlreadyExists, "exists"};
    return ForwardingFileSystem::RenameNoReplace(from, to);
  }
};

// Splits an index file into entries, where entries[k - 1] belongs to game k. A tail shorter than
// one entry is dropped, so the number of entries alone does not show that the file ends on an
// entry boundary.
std::vector<IndexEntry> IndexEntries(const std::string& bytes) {
  std::vector<IndexEntry> entries;
  for (std::size_t at = 0; at + kIndexEntrySize <= bytes.size(); at += kIndexEntrySize) {
    entries.push_back(UnpackIndexEntry(std::string_view(bytes).substr(at, kIndexEntrySize)));
  }
  return entries;
}

// Game 1 has Turn 4 and is deleted, number 3 was never used, and games 2 and 4 become 1 and 2. The
// search prints one dot for each of the five possible numbers, present or not, while renaming
// prints one for each file moved, here two.
TEST(MaintenanceRunTest, ConsoleAndLogOfAWholeRun) {
  MaintenanceFixture run;
  run.WriteConfig(5, "MVBULL.ASC", "NULL");
  run.WriteGame(1, MaintenanceFixture::Game("ALPHA", "BRAVO", 4, "12-19-26 09:00:00"));
  run.WriteGame(2, MaintenanceFixture::Game("CHARLIE", "DELTA", 1, "12-18-26 09:00:00"));
  run.WriteGame(4, MaintenanceFixture::Game("ECHO", "**", 0, "**", 0));
  EXPECT_EQ(run.Run(), kRunCompleted);

  const std::string console = run.Console();
  const std::string tail =
      "Searching the Database  .....\n"
      "\n"
      "Time to Delete any finished games .\n"
      "\n"
      "Renaming files! ..\n"
      "Updated the ASCII Bulletin ..\n"
      "\n"
      "Creating new Index file ...\n"
      "- Marvolen Daily Maintenance completed - \x01\n";
  // Must stop the test when the console is too short: the unsigned subtraction below would wrap
  // round and substr would throw.
  ASSERT_GE(console.size(), tail.size());
  EXPECT_EQ(console.substr(console.size() - tail.size()), tail);
  // 39 is the length of the expected opening, both line ends after it included.
  EXPECT_EQ(console.substr(0, 39), "\nOpening [MARVOLEN.CFG] as data file.\n\n");
  EXPECT_THAT(console,
              HasSubstr("\n                                  The Test BBS\n\n"
                        "                Multiplayer Marvolen Door Daily Maintenance Utility\n"));
  // Compared whole, so an extra or missing log line fails too. Log lines end in CR LF, the
  // console's in LF.
  EXPECT_EQ(run.Log(),
            "--------MvKILL invoked [12-20-2026 04:30:00] -------------\r\n"
            "MARVOLEN.001 toggled for deletion: GAME OVER\r\n"
            "Updated the ASCII Bulletin \r\n"
            "Updated Index File\r\n"
            "- Marvolen Daily Maintenance completed - \x01\r\n");
  // Two entries for the two games left, not five for the configured maximum.
  EXPECT_EQ(IndexEntries(run.dir.Read("MARVOLEN.NDX")).size(), 2u);
  // The second bulletin is configured as "NULL", so no file is made for it.
  EXPECT_FALSE(run.dir.Exists("MVBULL.ANS"));
  EXPECT_FALSE(run.dir.Exists("MARVOLEN.003"));
}

TEST(MaintenanceRunTest, ExtensionProblemsAreLoggedAfterTheHeader) {
  MaintenanceFixture run;
  run.WriteConfig(5, "NULL", "NULL");
  run.dir.Write("MARVOLEN.INI", "[History]\nKeep = Yes\nfrobnicate = 3\n");
  run.WriteGame(1, MaintenanceFixture::Game("ALPHA", "BRAVO", 1, "12-19-26 09:00:00"));
  EXPECT_EQ(run.Run(), kRunCompleted);
  EXPECT_EQ(run.Log(),
            "--------MvKILL invoked [12-20-2026 04:30:00] -------------\r\n"
            "MARVOLEN.INI line 3: unknown setting [history] frobnicate, ignored\r\n"
            "Updated Index File\r\n"
            "- Marvolen Daily Maintenance completed - \x01\r\n");
}

// Dates in a game carry two-digit years, so 99 must be taken as 1999 on a day in 2000. From
// 12-28-99 to 01-27-2000 is 3 + 27 = 30 days, and game 1 stays; from 12-13-99 it is 18 + 27 = 45
// days, and game 2 goes. Read as 2099, both dates would lie in the future and neither game would
// have an age.
TEST(MaintenanceRunTest, TwoDigitYearsAcrossTheCentury) {
  MaintenanceFixture run(DateTime{Date{1, 27, 2000}, TimeOfDay{3, 0, 0}});
  run.WriteConfig(10, "NULL", "NULL");
  run.WriteGame(1, MaintenanceFixture::Game("OLD", "TIMER", 1, "12-28-99 22:00:00"));
  run.WriteGame(2, MaintenanceFixture::Game("IDLE", "ONE", 2, "12-13-99 22:00:00"));
  EXPECT_EQ(run.Run(), kRunCompleted);
  EXPECT_THAT(run.Log(),
              HasSubstr("MARVOLEN.002 toggled for deletion: 45 Days since 12-13-99.\r\n"));
  EXPECT_THAT(run.Log(), Not(HasSubstr("MARVOLEN.001 toggled")));
  std::vector<IndexEntry> index = IndexEntries(run.dir.Read("MARVOLEN.NDX"));
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0].PlayerOne, "OLD");
}

// Values the door never writes do not stop the daily run: such a game is kept, renumbered and
// indexed from its fields; a file too short for a record gets the empty game's entry. Each is
// named once in the log, and the run completes.
TEST(MaintenanceRunTest, UnusualGameFilesAreKeptRenumberedAndIndexed) {
  MaintenanceFixture run;
  run.WriteConfig(10, "MVBULL.ASC", "NULL");
  run.WriteGame(1, MaintenanceFixture::Game("ALPHA", "BRAVO", 4, "12-19-26 09:00:00"));
  // The odd values are patched into packed bytes at the layout's offsets, so the rest of the
  // record stays a normal one. The last move has no seconds here, which is not reported as unusual
  // either.
  std::string turn_three = PackGameRecord(MaintenanceFixture::Game("C", "D", 1, "12-19-26 09:00"));
  // Changes only the first byte of the field. The other byte is 0 from the packed Turn of 1, so
  // the field reads as 3.
  turn_three[kRecordLayout.Turn.offset] = 3;
  run.dir.Write("MARVOLEN.003", turn_three);
  std::string odd_pieces = PackGameRecord(MaintenanceFixture::Game("E", "F", 2, "12-19-26 09:00"));
  odd_pieces[kRecordLayout.Player1Pieces.offset] = 13;
  // The first byte of the squares is H0, the name the log gives it.
  odd_pieces[kRecordLayout.Squares.offset] = 7;
  run.dir.Write("MARVOLEN.004", odd_pieces);
  // Cut to 100 of the 362 bytes, so no record can be unpacked from it.
  const std::string short_file = turn_three.substr(0, 100);
  run.dir.Write("MARVOLEN.006", short_file);
  // A stale index that has to be replaced as a whole; any of it left in front would shift the
  // entries read below.
  run.dir.Write("MARVOLEN.NDX", "old index");
  EXPECT_EQ(run.Run(), kRunCompleted);

  EXPECT_THAT(run.Console(), Not(HasSubstr("Oops!"))) << run.Console();
  // Three dots for three moves: 3 to 1, 4 to 2 and 6 to 3.
  EXPECT_THAT(run.Console(), HasSubstr("Renaming files! ...\n")) << run.Console();
  // The warnings give the numbers the files had during the search, before renaming. MARVOLEN.003
  // in the log is therefore the file read as MARVOLEN.001 further down.
  EXPECT_EQ(run.Log(),
            "--------MvKILL invoked [12-20-2026 04:30:00] -------------\r\n"
            "MARVOLEN.001 toggled for deletion: GAME OVER\r\n"
            "MARVOLEN.003 holds values the door never writes (Turn 3) - kept, indexed from its "
            "fields\r\n"
            "MARVOLEN.004 holds values the door never writes (Player1Pieces 13, square H0 = 7) - "
            "kept, indexed from its fields\r\n"
            "MARVOLEN.006 is too short for a game record (100 of 362 bytes) - kept, indexed as an "
            "empty game\r\n"
            "Updated the ASCII Bulletin \r\n"
            "Updated Index File\r\n" +
                std::string(kCompletion) + "\r\n");
  // Renumbered 1 to 3, the bytes of each file as they were.
  EXPECT_FALSE(run.dir.Exists("MARVOLEN.004"));
  EXPECT_EQ(run.dir.Read("MARVOLEN.001"), turn_three);
  EXPECT_EQ(run.dir.Read("MARVOLEN.002"), odd_pieces);
  EXPECT_EQ(run.dir.Read("MARVOLEN.003"), short_file);
  std::vector<IndexEntry> index = IndexEntries(run.dir.Read("MARVOLEN.NDX"));
  // The short file has to have an entry as well; without one, a game after it would be described
  // by the wrong entry.
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[0].PlayerOne, "C");
  EXPECT_EQ(index[0].NextCode, "");  // a Turn of 3 has no next code
  EXPECT_EQ(index[0].MoveText, " 3");
  EXPECT_EQ(index[1].PlayerOne, "E");
  EXPECT_EQ(index[1].NextCode, "PL2");
  EXPECT_EQ(index[2].PlayerOne, "**");
  EXPECT_EQ(index[2].NextCode, "---");
  // The bulletin also lists the short file, under its new number 3 and as an empty game.
  EXPECT_THAT(run.dir.Read("MVBULL.ASC"), HasSubstr("  3 **"));
}

// In the lock file, byte n stands for game n and byte 0 for the index. The run needs each of them
// exclusively, so even a viewer's shared lock stops it. The dots show how far it came: the dot for
// a game is printed before its lock is tried, so a lock on game 3 gives three dots, and a lock on
// the index is met only after all five.
TEST(MaintenanceRunTest, AGameHeldByADoorStopsTheRun) {
  struct Row {
    const char* name;
    int byte;
    LockKind kind;
    const char* searched;
  };
  const Row rows[] = {
      {"game 3 played", 3, LockKind::kExclusive, "Searching the Database  ...\n"},
      {"game 2 viewed", 2, LockKind::kShared, "Searching the Database  ..\n"},
      {"index held while a game is begun", 0, LockKind::kExclusive,
       "Searching the Database  .....\n\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MaintenanceFixture run;
    run.WriteConfig(5);
    for (int game = 1; game <= 4; ++game) {
      // Turn 4 marks all four games for deletion. With game 3 locked, games 1 and 2 have already
      // been searched, so their survival shows that deleting waits until the search is over and
      // the locks are held.
      run.WriteGame(
          game, MaintenanceFixture::Game("A" + std::to_string(game), "B", 4, "12-19-26 09:00:00"));
    }
    // A second file system on the same directory acts as another process, because its locks belong
    // to a different open file.
    std::unique_ptr<FileSystem> door = MakePosixFileSystem(run.dir.path());
    // Has to stay in scope during the run, as the lock ends with this object. It is destroyed
    // before the fixture removes the directory.
    Result<std::unique_ptr<FileLock>> held = door->TryLock(row.byte, 1, row.kind);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(run.Run(), kRunStopped);
    EXPECT_THAT(run.Console(),
                HasSubstr(std::string(row.searched) +
                          "Sorry..a file is locked and therefore the Maintenance program "
                          "cannot\nrun as scheduled.  Try again later.\n\n" +
                          kCompletion + "\n"))
        << run.Console();
    EXPECT_THAT(run.Log(), HasSubstr("A file was locked... run Maintenance again later\r\n" +
                                     std::string(kCompletion) + "\r\n"));
    for (int game = 1; game <= 4; ++game) EXPECT_TRUE(run.dir.Exists(GameFileName(game)));
    // The index is not written either, since a stopped search has changed no file that it
    // describes.
    EXPECT_FALSE(run.dir.Exists("MARVOLEN.NDX"));
  }
}

// Games 1 and 2 are over and deleted, game 3 takes number 1, and then moving game 5 to number 2
// fails. The run stops there, but it has already moved a file, so it must still write an index
// that matches the directory as it now is.
TEST(MaintenanceRunTest, ARenameThatMeetsAnExistingFileStopsAndTheIndexFollowsTheFiles) {
  MaintenanceFixture run;
  FaultyFiles faulty(*run.files);
  faulty.fail_rename_to = "MARVOLEN.002";
  // The fixture's own context refers to the real file system, so a second one is built around the
  // failing one. It shares the console, which is why run.Console() still shows this run.
  MaintenanceContext context{faulty, run.clock, run.random, run.console};
  run.WriteConfig(5);
  run.WriteGame(1, MaintenanceFixture::Game("GONE", "ONE", 4, "12-19-26 09:00:00"));
  run.WriteGame(2, MaintenanceFixture::Game("GONE", "TWO", 4, "12-19-26 09:00:00"));
  run.WriteGame(3, MaintenanceFixture::Game("KEPT", "THREE", 1, "12-19-26 09:00:00"));
  run.WriteGame(5, MaintenanceFixture::Game("KEPT", "FIVE", 2, "12-19-26 09:00:00"));
  // Four entries of filler: if the run left the old index in place, the size and the names below
  // would not match.
  run.dir.Write("MARVOLEN.NDX", std::string(4 * kIndexEntrySize, 'x'));
  EXPECT_EQ(RunMaintenance(context, ""), kRunStopped);

  EXPECT_THAT(run.Console(), HasSubstr("Renaming files! .\nOops!  Error  58 Occurred! in line  4 \n"
                                       "Please Fix! Sysrun message: (if any)\n\n" +
                                       std::string(kCompletion)))
      << run.Console();
  // Game 3 became 1; game 5 kept its number. Entry k still describes MARVOLEN.k.
  std::vector<IndexEntry> index = IndexEntries(run.dir.Read("MARVOLEN.NDX"));
  // The index has to reach entry 5, because the last game still lies in MARVOLEN.005.
  ASSERT_EQ(index.size(), 5u);
  EXPECT_EQ(index[0].PlayerTwo, "THREE");
  // Game 2 was deleted and nothing took its number, so its entry is the empty game's.
  EXPECT_EQ(index[1].PlayerOne, "**");
  EXPECT_EQ(index[4].PlayerTwo, "FIVE");
  EXPECT_EQ(index[4].NextCode, "PL2");
  EXPECT_TRUE(run.dir.Exists("MARVOLEN.005"));
  EXPECT_THAT(run.Log(), HasSubstr("Updated Index File\r\n" + std::string(kCompletion)));
}

// By the time the bulletins are written, game 2 has become game 1. Stopping without a new index
// would leave the renamed file undescribed, so the index is written although the run returns
// kRunStopped.
TEST(MaintenanceRunTest, ABulletinThatCannotBeWrittenStillLeavesTheIndexInStep) {
  MaintenanceFixture run;
  FaultyFiles faulty(*run.files);
  faulty.fail_replace = "MVBULL.ANS";
  MaintenanceContext context{faulty, run.clock, run.random, run.console};
  run.WriteConfig(5);
  run.WriteGame(2, MaintenanceFixture::Game("KEPT", "TWO", 1, "12-19-26 09:00:00"));
  EXPECT_EQ(RunMaintenance(context, ""), kRunStopped);
  // Error 61 adds a line of its own after the system message, which error 58 does not have.
  EXPECT_THAT(run.Console(),
              HasSubstr("Oops!  Error  61 Occurred! in line  6 \n"
                        "Please Fix! Sysrun message: (if any)\nYour Disk is Full!\n"));
  std::vector<IndexEntry> index = IndexEntries(run.dir.Read("MARVOLEN.NDX"));
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0].PlayerTwo, "TWO");
  EXPECT_TRUE(run.dir.Exists("MARVOLEN.001"));
}

// The daily run's bulletins and page leave a torn result line out and log it once.
TEST(MaintenanceRunTest, ATornScoreboardLineIsLeftOutAndLoggedOnce) {
  MaintenanceFixture run;
  run.WriteConfig(5, "MVBULL.ASC", "MVBULL.ANS");
  run.dir.Write("MARVOLEN.INI", "[web]\nhtml_bulletin = games.html\n");
  run.WriteGame(1, MaintenanceFixture::Game("ALPHA", "BRAVO", 2, "12-19-26 09:00:00"));
  // The first line breaks off after "in 2", while the second is whole and must still appear.
  // Together they show that only the torn line is dropped, not the scoreboard after it.
  run.dir.Write("MARVOLEN.SCR",
                "ALPHA beat BRAVO on 03-15-1991 in 2\r\n"
                "CHARLIE won the game Vs. DELTA by default on 03-16-1991\r\n-----\r\n");
  EXPECT_EQ(run.Run(), kRunCompleted);
  // All three outputs show the scoreboard, so each one meets the torn line and has to leave it
  // out.
  for (const char* file : {"MVBULL.ASC", "MVBULL.ANS", "games.html"}) {
    EXPECT_THAT(run.dir.Read(file), HasSubstr("CHARLIE won the game Vs. DELTA")) << file;
    EXPECT_THAT(run.dir.Read(file), Not(HasSubstr("in 2"))) << file;
  }
  const std::string torn =
      "MARVOLEN.SCR line 1 is not a whole result - left out: ALPHA beat BRAVO "
      "on 03-15-1991 in 2\r\n";
  const std::string log = run.Log();
  // Asserted first, because if the text were missing, find and rfind would both return npos and
  // the comparison below would pass.
  ASSERT_THAT(log, HasSubstr(torn));
  // The first and the last occurrence are the same one, so the line was logged once, although
  // three files were written from the scoreboard.
  EXPECT_EQ(log.find(torn), log.rfind(torn));
}

TEST(MaintenanceRunTest, TheWebPageFollowsTheBulletinsWithTheNewNumbers) {
  MaintenanceFixture run;
  run.WriteConfig(5, "MVBULL.ASC", "NULL");
  run.dir.Write("MARVOLEN.INI",
                "[web]\nhtml_bulletin = games.html\nrefresh = 60\n[history]\nkeep = yes\n");
  GameRecord first = MaintenanceFixture::Game("ALPHA", "BRAVO", 2, "12-19-26 09:00:00");
  // Moves a piece from (2, 2) to (3, 3). Columns count from H, so these squares are F2 and E3 on
  // the page.
  first.board.at(2, 2) = 0;
  first.board.at(3, 3) = 1;
  // Game 1 is given up and goes; game 2 becomes game 1 and its history goes with it.
  run.WriteGame(1, MaintenanceFixture::Game("GAVE", "UP", 4, "12-19-26 09:00:00"));
  run.WriteGame(2, first);
  run.WriteGame(3, MaintenanceFixture::Game("ECHO", "**", 0, "**", 0));
  // Records the same move as the board, under the record's own MoveCount of 3, so that history and
  // record agree on the last turn.
  HistoryTurn last{first.MoveCount,  1, "12-19-2026", "09:00:00", TurnKind::kMove,
                   {{2, 2}, {3, 3}}, ""};
  // Stored for game 2, its number before the run; the page can show it under number 1 only if the
  // history is renumbered along with the game.
  ASSERT_TRUE(AppendHistory(*run.files, 2, first, {last}).ok());
  EXPECT_EQ(run.Run(), kRunCompleted);

  const std::string console = run.Console();
  // The skipped ANSI bulletin still ends its console line, as it always has.
  EXPECT_THAT(console, HasSubstr("Updated the ASCII Bulletin ..\n\nUpdated the HTML Bulletin ..\n"
                                 "Creating new Index file ..."))
      << console;
  EXPECT_THAT(run.Log(), HasSubstr("Updated the ASCII Bulletin \r\nUpdated the HTML Bulletin \r\n"
                                   "Updated Index File\r\n"));
  const std::string page = run.dir.Read("games.html");
  EXPECT_THAT(page, HasSubstr("<svg class=\"board\" data-game=\"1\""));
  // The piece stands on its new square, which comes from the game record.
  EXPECT_THAT(page, HasSubstr("data-square=\"E3\" data-piece=\"w\""));
  // F2 is the square the last turn left, known from the history. Its mark shows that the history
  // was found under the new number.
  EXPECT_THAT(page, HasSubstr("data-mark=\"F2\""));
  // Game 3 is game 2 now, as in the bulletin and the index.
  EXPECT_THAT(page, HasSubstr("<li id=\"game-2\" class=\"waiting\">Game 2: ECHO"));
  EXPECT_THAT(page, Not(HasSubstr("GAVE")));
  EXPECT_THAT(page, HasSubstr("The Test BBS"));
  // The time is the virtual clock's, which is why it can be compared exactly.
  EXPECT_THAT(page, HasSubstr("<time datetime=\"2026-12-20T04:30\">12-20-2026 04:30</time>"));
  EXPECT_THAT(page, HasSubstr("<meta http-equiv=\"refresh\" content=\"60\">"));
}

// The page is an extension: one that cannot be written is logged and skipped, and the run
// completes (the index after it included).
TEST(MaintenanceRunTest, AWebPageThatCannotBeWrittenIsLoggedAndSkippedAndKeepsTheOldPage) {
  MaintenanceFixture run;
  FaultyFiles faulty(*run.files);
  // Only the page fails; the log and the index still go through the real file system.
  faulty.fail_replace = "games.html";
  MaintenanceContext context{faulty, run.clock, run.random, run.console};
  run.WriteConfig(5, "NULL", "NULL");
  run.dir.Write("MARVOLEN.INI", "[web]\nhtml_bulletin = games.html\n");
  run.dir.Write("games.html", "old page");
  run.WriteGame(2, MaintenanceFixture::Game("KEPT", "TWO", 1, "12-19-26 09:00:00"));
  // Unlike a bulletin that cannot be written, which stops the run, this failure leaves the return
  // code at completed.
  EXPECT_EQ(RunMaintenance(context, ""), kRunCompleted);
  EXPECT_THAT(run.Console(), Not(HasSubstr("Oops!"))) << run.Console();
  // The step is logged before the write is tried, so its "Updated" line is there even on failure,
  // and the reason follows on the next line.
  EXPECT_THAT(run.dir.Read("MARVOLEN.LOG"),
              HasSubstr("Updated the HTML Bulletin \r\ngames.html could not be written (error 61: "
                        "Disk is full!) - the web page was left as it was\r\n"));
  EXPECT_EQ(run.dir.Read("games.html"), "old page");
  std::vector<IndexEntry> index = IndexEntries(run.dir.Read("MARVOLEN.NDX"));
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0].PlayerOne, "KEPT");
}

TEST(MaintenanceRunTest, ConfigurationFaultsGiveTheReportAndTheCompletionLine) {
  struct Row {
    const char* text;
    const char* report;
    const char* logged;  // the report's line in the log: what to fix
  };
  const Row rows[] = {
      {"A\r\nBig, Bad BBS\r\nC\r\nD\r\nE\r\n10\r\nNULL\r\nNULL\r\n",
       "Oops!  Error  13 Occurred! in line  1 \nPlease Fix! Sysrun message: (if any)\n"
       "MaxGames in the configuration is not a number\n\n",
       "Error 13 in line 1 (start-up): MaxGames in the configuration is not a number - "
       "MARVOLEN.CFG: line 6 (MaxGames) must be a whole number, not \"E\" (read from line 5; a "
       "comma in lines 1 to 5 or an empty line shifts the values)"},
      {"A\r\nB\r\nC\r\n",
       "Oops!  Error  62 Occurred! in line  1 \n"
       "Please Fix! Sysrun message: (if any)\n\n",
       "Error 62 in line 1 (start-up): Input past end of file. - MARVOLEN.CFG ends before line 4 "
       "(lines 1 to 8 are needed)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    MaintenanceFixture run;
    run.dir.Write("MARVOLEN.CFG", row.text);
    run.WriteGame(1, MaintenanceFixture::Game("ALPHA", "BRAVO", 4, "12-19-26 09:00:00"));
    EXPECT_EQ(run.Run(), kRunStopped);
    // Starts at "as data file." so that the report must follow the opening line directly, with no
    // title or search between them.
    EXPECT_THAT(run.Console(), HasSubstr(std::string("as data file.\n") + row.report + kCompletion))
        << run.Console();
    EXPECT_EQ(run.Log(), "--------MvKILL invoked [12-20-2026 04:30:00] -------------\r\n" +
                             std::string(row.logged) + "\r\n" + kCompletion + "\r\n");
    // Turn 4 would have this game deleted, so its survival shows that the run stopped before it
    // touched a game.
    EXPECT_TRUE(run.dir.Exists("MARVOLEN.001"));
  }
}

TEST(MaintenanceRunTest, ConfigurationTextsReachTheConsoleAndLogPrintable) {
  MaintenanceFixture run;
  // The literal is split after \x07 because a hex escape takes in every hex digit that follows,
  // and the B of "BBS" is one.
  run.dir.Write("MARVOLEN.CFG",
                "A\r\nThe\x1b[2J\x07"
                "BBS\r\nC\r\nD\r\nE\r\n0\r\nNULL\r\nNULL\r\n");
  EXPECT_EQ(run.Run(), kRunCompleted);
  // Each control character becomes one space, which makes the name 11 characters long. It is
  // centred on 80 columns: 40 less half of 11, rounded down to 5, gives 35 spaces.
  EXPECT_THAT(run.Console(), HasSubstr("\n" + std::string(35, ' ') + "The [2J BBS\n"))
      << run.Console();
  EXPECT_THAT(run.Console(), Not(HasSubstr("\x1b")));

  MaintenanceFixture missing;
  // CR and LF in the file name become a space each, so the message stays on one line of the
  // console and of the log.
  EXPECT_EQ(missing.Run("NO\r\nSUCH.CFG"), kRunNoConfiguration);
  EXPECT_EQ(missing.Console(), "\nCan't open NO  SUCH.CFG - aborting!\n");
  EXPECT_EQ(missing.Log(),
            "--------MvKILL invoked [12-20-2026 04:30:00] -------------\r\n"
            "Can't open NO  SUCH.CFG - aborting!\r\n");
}

// With a maximum of 0 the run has no numbers to search: it prints no dots, removes the index and
// ends as completed. It writes no bulletin, so the old one stays.
TEST(MaintenanceRunTest, NoGamesEndingPausesBrieflyAndRemovesTheIndex) {
  MaintenanceFixture run;
  run.WriteConfig(0);
  run.WriteGame(1, MaintenanceFixture::Game("ALPHA", "BRAVO", 4, "12-19-26 09:00:00"));
  run.dir.Write("MARVOLEN.NDX", "old");
  run.dir.Write("MVBULL.ASC", "old bulletin");
  EXPECT_EQ(run.Run(), kRunCompleted);
  EXPECT_THAT(run.Console(),
              HasSubstr("Searching the Database  \n\nNo games are presently underway...\n"
                        "You don't need me...quitting..sob sob.\n\n" +
                        std::string(kCompletion) + "\n"))
      << run.Console();
  EXPECT_FALSE(run.dir.Exists("MARVOLEN.NDX"));
  EXPECT_EQ(run.dir.Read("MVBULL.ASC"), "old bulletin");
  EXPECT_TRUE(run.dir.Exists("MARVOLEN.001"));  // a maximum of 0 looks at no game file
  // The pause runs on the virtual clock, so the test can measure it without waiting.
  EXPECT_GT(run.clock.elapsed(), 0.0);
  EXPECT_LT(run.clock.elapsed(), 2.0);
}

}  // namespace
}  // namespace marvolen
