// The real mvkill in temporary directories: console text, log lines, files and bytes. The games
// are dated relative to the real date, so these checks hold on any day; the date-exact cases run
// in-process with a virtual clock (tests/unit/maint/).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/day_count.h"
#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

// Needs to be an absolute path, because the child is already in the test's directory when it calls
// execv.
constexpr const char* kMvkill = MARVOLEN_BIN_DIR "/maint/mvkill";
// The closing line of a run, on the console and in the log alike. The byte 0x01 at its end belongs
// to the line and is compared with it.
constexpr const char* kCompletion = "- Marvolen Daily Maintenance completed - \x01";
const std::string kRule(78, '\xC4');
const std::string kDoubleRule(78, '\xCD');

// What a run left behind: its exit status, -1 if it did not exit normally, and its standard
// output. Standard error is not collected here.
struct Finished {
  int status = -1;
  std::string console;
};

// Runs mvkill in `dir` with `args`; standard output is a pipe, so the console is plain text.
Finished RunMvkill(const TempDir& dir, const std::vector<std::string>& args = {}) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    // mvkill finds its configuration and writes its log in the working directory, so each run must
    // start inside the test's own one. The exits 126 and 127 cannot be taken for mvkill's 0, 1 or
    // 2.
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(kMvkill)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(kMvkill, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Finished finished;
  char buffer[4096];
  // Reading to the end before waitpid keeps a talkative child from blocking on a full pipe while
  // the parent waits for it.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    finished.console.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

// The real date, because the mvkill process started by the tests reads the real clock as well.
Date Today() { return MakeSystemClock()->Now().date; }

// A LastMoveTime that the idle count makes exactly `days` old today.
std::string DaysAgo(int days) {
  const Date today = Today();
  // The idle count need not equal the calendar distance, so the dates around it are tried: for 45
  // days those from 42 to 48 days back, the latest first. The first one that DaysSinceLastMove
  // counts as exactly 45 is taken.
  for (int back = days - 3; back <= days + 3; ++back) {
    std::string text = LastMoveText(CivilFromDays(DaysFromCivil(today) - back), "09:15:00");
    if (DaysSinceLastMove(text, today) == days) return text;
  }
  // Reports a failure in the running test and still returns a text, the "**" of a game without a
  // move.
  ADD_FAILURE() << "no date " << days << " days ago";
  return "**";
}

// A record at the starting position with the fields that maintenance looks at. In these tests
// `turn` is 0 for a game waiting for a player, 1 or 2 for the player to move and 4 for a game
// given up.
GameRecord Game(const std::string& one, const std::string& two, int16_t turn,
                const std::string& last_move, int16_t moves = 3) {
  GameRecord game;
  SetInitialPosition(game);
  game.Player1Name = one;
  game.Player2Name = two;
  game.Turn = turn;
  game.MoveCount = moves;
  game.LastMoveTime = last_move;
  return game;
}

// The lines are read by position: the sixth is the highest number of games, and the two after it
// name the bulletin files that the tests read back.
void WriteConfig(const TempDir& dir, int max_games, const std::string& name = "MARVOLEN.CFG") {
  dir.Write(name, "DEFAULT\r\nThe E2E BBS\r\nSy\r\nSop\r\nDEFAULT\r\n" + std::to_string(max_games) +
                      "\r\nMVBULL.ASC\r\nMVBULL.ANS\r\nHello!\r\n");
}

// Splits at `end` and keeps an unended last piece: "a\r\nb" gives two lines, "a\r\n" one. A log
// whose last line lacks its line break therefore still shows that line.
std::vector<std::string> Lines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find(end, at)) != std::string::npos; at = next + end.size()) {
    lines.push_back(text.substr(at, next - at));
  }
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Unpacks whole entries and passes over a shorter rest at the end, so a test that cares about the
// exact length checks the size of the file as well.
std::vector<IndexEntry> Index(const TempDir& dir) {
  std::string bytes = dir.Read("MARVOLEN.NDX");
  std::vector<IndexEntry> entries;
  for (std::size_t at = 0; at + kIndexEntrySize <= bytes.size(); at += kIndexEntrySize) {
    entries.push_back(UnpackIndexEntry(std::string_view(bytes).substr(at, kIndexEntrySize)));
  }
  return entries;
}

// Checks that a run reached its end: the completion line must stand last in both console and log.
// Runs stopped by a lock print it too, so the exit status is checked separately.
void ExpectCompleted(const Finished& run, const TempDir& dir) {
  // Guards the subtraction below, which would wrap around for a shorter text. A failing ASSERT
  // leaves this helper only, and the calling test goes on.
  ASSERT_GE(run.console.size(), 2u);
  EXPECT_EQ(run.console.substr(run.console.size() - 2), "\x01\n");
  EXPECT_TRUE(Contains(run.console, std::string("\n") + kCompletion + "\n"));
  std::vector<std::string> log = Lines(dir.Read("MARVOLEN.LOG"), "\r\n");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), kCompletion);
}

TEST(MvkillTest, WithoutAConfigurationItAbortsWithoutTheCompletionLine) {
  TempDir dir;
  Finished run = RunMvkill(dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.console, "\nCan't open MARVOLEN.CFG - aborting!\n");
  std::vector<std::string> log = Lines(dir.Read("MARVOLEN.LOG"), "\r\n");
  // Just the opening line and the error: an aborted run must not log the completion line, which
  // would make it look finished.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, 24), "--------MvKILL invoked [");
  // 24 characters of heading, 19 of date and time and 15 of closing make 58. The time itself
  // differs from run to run, so its length alone is checked.
  EXPECT_EQ(log[0].size(), 24u + 19u + 15u);
  EXPECT_EQ(log[0].substr(24 + 19), "] -------------");
  EXPECT_EQ(log[1], "Can't open MARVOLEN.CFG - aborting!");
}

TEST(MvkillTest, APathArgumentIsNamedInTheMessages) {
  TempDir dir;
  Finished missing = RunMvkill(dir, {"/no/such/place/MY.CFG"});
  EXPECT_EQ(missing.console, "\nCan't open /no/such/place/MY.CFG - aborting!\n");
  // The last line is the one to look at, since the opening line comes before it.
  EXPECT_EQ(Lines(dir.Read("MARVOLEN.LOG"), "\r\n").back(),
            "Can't open /no/such/place/MY.CFG - aborting!");

  WriteConfig(dir, 3, "OTHER.CFG");
  Finished found = RunMvkill(dir, {"OTHER.CFG"});
  EXPECT_EQ(found.status, 0);
  // The 36 characters are the whole notice, from the leading line break to the blank line after
  // it.
  EXPECT_EQ(found.console.substr(0, 36), "\nOpening [OTHER.CFG] as data file.\n\n");
  ExpectCompleted(found, dir);
}

TEST(MvkillTest, ExpiresGivenUpAndIdleGamesAndRenumbersTheRest) {
  TempDir dir;
  WriteConfig(dir, 6);
  // One day short of the limit: 44 idle days keep a game, 45 in game 3 remove it. The 'Y' in
  // Reserved must come out as DrawnSide 1 in the new index.
  GameRecord idle44 = Game("IDLE", "FORTYFOUR", 1, DaysAgo(44), 12);
  idle44.Reserved = 'Y';
  // Won by capture but just two days old. Such a game stays until it has been idle long enough;
  // "GAME OVER" in the log is for games with turn 4.
  GameRecord captured = Game("WINNER", "LOSER", 2, DaysAgo(2), 30);
  captured.GameOver = 1;
  captured.Player2Pieces = 0;
  // Games 1, 3 and 5 go and 2, 4 and 6 stay, so each one kept has to move down. Game 5 is both
  // given up and idle, and LONELY has no date from which to count.
  const std::vector<GameRecord> games = {
      Game("GAVE", "UP", 4, DaysAgo(1)),         idle44,
      Game("IDLE", "FORTYFIVE", 2, DaysAgo(45)), Game("LONELY", "**", 0, "**", 0),
      Game("BOTH", "WAYS", 4, DaysAgo(60)),      captured,
  };
  for (std::size_t i = 0; i < games.size(); ++i) {
    dir.Write(GameFileName(static_cast<int>(i + 1)), PackGameRecord(games[i]));
  }
  Finished run = RunMvkill(dir);
  EXPECT_EQ(run.status, 0);

  // The dots are progress marks: six for the files searched, three for the renames, three for the
  // rows of each bulletin, and one more than the games kept for the index.
  EXPECT_TRUE(Contains(run.console,
                       "Searching the Database  ......\n\n"
                       "Time to Delete any finished games ...\n\n"
                       "Renaming files! ...\n"
                       "Updated the ASCII Bulletin ...\n"
                       "Updated the ANSI Bulletin ...\n"
                       "Creating new Index file ....\n" +
                           std::string(kCompletion) + "\n"))
      << run.console;
  ExpectCompleted(run, dir);

  std::vector<std::string> log = Lines(dir.Read("MARVOLEN.LOG"), "\r\n");
  // Everything after the opening line, whose time cannot be foretold. Game 5 is logged once for
  // each of its two reasons. The first eight characters of the move time are its date.
  const std::vector<std::string> expected_tail = {
      "MARVOLEN.001 toggled for deletion: GAME OVER",
      "MARVOLEN.003 toggled for deletion: 45 Days since " + DaysAgo(45).substr(0, 8) + ".",
      "MARVOLEN.005 toggled for deletion: GAME OVER",
      "MARVOLEN.005 toggled for deletion: 60 Days since " + DaysAgo(60).substr(0, 8) + ".",
      "Updated the ASCII Bulletin ",
      "Updated the ANSI Bulletin ",
      "Updated Index File",
      kCompletion,
  };
  // Must hold before the comparison below, which skips the first line and so needs at least one.
  ASSERT_EQ(log.size(), 1 + expected_tail.size());
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.end()), expected_tail);

  // Games 2, 4 and 6 are now 1, 2 and 3, byte for byte.
  EXPECT_EQ(dir.Read("MARVOLEN.001"), PackGameRecord(games[1]));
  EXPECT_EQ(dir.Read("MARVOLEN.002"), PackGameRecord(games[3]));
  EXPECT_EQ(dir.Read("MARVOLEN.003"), PackGameRecord(games[5]));
  for (int gone = 4; gone <= 6; ++gone) EXPECT_FALSE(dir.Exists(GameFileName(gone)));

  std::string index = dir.Read("MARVOLEN.NDX");
  ASSERT_EQ(index.size(), 3 * kIndexEntrySize);
  std::vector<IndexEntry> entries = Index(dir);
  EXPECT_EQ(entries[0], (IndexEntry{"IDLE", "FORTYFOUR", "PL1", " 12", 1}));
  // Unpacking drops the padding at the end, so the raw bytes are checked too: the count fills four
  // bytes with a space after it.
  EXPECT_EQ(index.substr(kIndexLayout.MoveText.offset, 4), " 12 ");
  // The number takes two bytes, low byte first. The length is passed because a plain literal would
  // end at its zero byte.
  EXPECT_EQ(index.substr(kIndexLayout.DrawnSide.offset, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(entries[1].PlayerTwo, "**");
  EXPECT_EQ(entries[1].NextCode, "---");
  EXPECT_EQ(entries[2].NextCode, "PL2");  // won by capture, not yet idle
  EXPECT_EQ(entries[2].MoveText, " 30");

  std::vector<std::string> bulletin = Lines(dir.Read("MVBULL.ASC"), "\r\n");
  // Nine lines of heading up to the rule, one row for each of the three games, and the closing
  // double rule.
  ASSERT_EQ(bulletin.size(), 13u);
  EXPECT_TRUE(Contains(bulletin[7], "Next   Guesses"));
  EXPECT_EQ(bulletin[9],
            "  1 IDLE                         FORTYFOUR                    PL1      12");
  // The waiting game's "**" is shown to the readers as an invitation instead of a name.
  EXPECT_EQ(bulletin[10],
            "  2 LONELY                       Play me - I dare you!        ---       0");
  EXPECT_EQ(bulletin[11],
            "  3 WINNER                       LOSER                        PL2      30");
  EXPECT_EQ(bulletin[12], kDoubleRule);
  EXPECT_TRUE(Contains(dir.Read("MVBULL.ANS"), "\x1b[0;33;1mPlay me - I dare you!"));
}

TEST(MvkillTest, AGapClosesWithTwoRenames) {
  TempDir dir;
  WriteConfig(dir, 5);
  for (int game = 1; game <= 5; ++game) {
    // Two gaps of different size: game 2 moves down by one to 1, and game 5 by three to 2.
    bool kept = game == 2 || game == 5;
    dir.Write(GameFileName(game),
              PackGameRecord(Game("P" + std::to_string(game), "Q", kept ? 1 : 4, DaysAgo(3))));
  }
  // Read before the run, as these names hold other games or nothing afterwards.
  const std::string second = dir.Read("MARVOLEN.002");
  const std::string fifth = dir.Read("MARVOLEN.005");
  Finished run = RunMvkill(dir);
  // One dot for each rename, 2 to 1 and 5 to 2; moving game 5 down step by step would take more.
  EXPECT_TRUE(Contains(run.console, "\nRenaming files! ..\n")) << run.console;
  EXPECT_EQ(dir.Read("MARVOLEN.001"), second);
  EXPECT_EQ(dir.Read("MARVOLEN.002"), fifth);
  for (int gone = 3; gone <= 5; ++gone) EXPECT_FALSE(dir.Exists(GameFileName(gone)));
  std::vector<IndexEntry> entries = Index(dir);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].PlayerOne, "P2");
  EXPECT_EQ(entries[0].DrawnSide, 2);  // Reserved is a space
  EXPECT_EQ(entries[1].PlayerOne, "P5");
  ExpectCompleted(run, dir);
}

TEST(MvkillTest, EveryGameDeletedLeavesEmptyBulletinsAndAnEmptyIndex) {
  TempDir dir;
  WriteConfig(dir, 100);
  // Given up today: turn 4 removes a game at once, whatever its age. The next one goes for its 90
  // idle days.
  dir.Write("MARVOLEN.001", PackGameRecord(Game("A", "B", 4, DaysAgo(0))));
  dir.Write("MARVOLEN.002", PackGameRecord(Game("C", "D", 1, DaysAgo(90))));
  dir.Write("MARVOLEN.NDX", std::string(2 * kIndexEntrySize, ' '));
  Finished run = RunMvkill(dir);
  EXPECT_EQ(run.status, 0);
  // With no game kept there are no dots for renames or bulletin rows, and just the index's one
  // extra dot remains.
  EXPECT_TRUE(Contains(run.console,
                       "Renaming files! \nUpdated the ASCII Bulletin \n"
                       "Updated the ANSI Bulletin \nCreating new Index file .\n"))
      << run.console;
  EXPECT_FALSE(dir.Exists("MARVOLEN.001"));
  EXPECT_FALSE(dir.Exists("MARVOLEN.002"));
  // The index stays as an empty file here, while a directory without a single game file loses it,
  // as the next test shows.
  EXPECT_TRUE(dir.Exists("MARVOLEN.NDX"));
  EXPECT_EQ(dir.Read("MARVOLEN.NDX"), "");
  std::vector<std::string> bulletin = Lines(dir.Read("MVBULL.ASC"), "\r\n");
  // The ten lines are the heading and the two rules, with no row between them.
  ASSERT_EQ(bulletin.size(), 10u);
  EXPECT_EQ(bulletin[8], kRule);
  EXPECT_EQ(bulletin[9], kDoubleRule);
  ExpectCompleted(run, dir);
}

TEST(MvkillTest, NoGameFileAtAllRemovesTheIndexAndKeepsTheBulletins) {
  TempDir dir;
  WriteConfig(dir, 100);
  // An index left over without any game file: one blank entry, which the run must remove.
  dir.Write("MARVOLEN.NDX", std::string(kIndexEntrySize, ' '));
  dir.Write("MVBULL.ASC", "yesterday's bulletin");
  Finished run = RunMvkill(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.console,
                       "\n\nNo games are presently underway...\n"
                       "You don't need me...quitting..sob sob.\n\n" +
                           std::string(kCompletion) + "\n"));
  EXPECT_FALSE(dir.Exists("MARVOLEN.NDX"));
  // This run stops before the bulletins, so the old one keeps its text and the missing one is not
  // made.
  EXPECT_EQ(dir.Read("MVBULL.ASC"), "yesterday's bulletin");
  EXPECT_FALSE(dir.Exists("MVBULL.ANS"));
  std::vector<std::string> log = Lines(dir.Read("MARVOLEN.LOG"), "\r\n");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "No games are presently underway...");
  ExpectCompleted(run, dir);
}

TEST(MvkillTest, ADoorPlayingGameThreeStopsTheRunAndNothingChanges) {
  TempDir dir;
  WriteConfig(dir, 5);
  for (int game = 1; game <= 5; ++game) {
    // Every game is given up, so a run that went on despite the lock would delete files and be
    // noticed.
    dir.Write(GameFileName(game), PackGameRecord(Game("P", "Q", 4, DaysAgo(1))));
  }
  dir.Write("MARVOLEN.NDX", "the old index");

  // The door: another process holding game 3's byte of the lock file, as a visit to play does.
  int ready[2];
  // `ready` tells the test that the lock is held, and `release` lets the door go when its write
  // end closes. The child has to close its own copy of that end, or its read would never see the
  // end.
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t door = ::fork();
  if (door == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
    // Game n is locked through byte n of the lock file, so this takes one byte at offset 3.
    Result<std::unique_ptr<FileLock>> lock = files->TryLock(3, 1, LockKind::kExclusive);
    char held = lock.ok() ? 'y' : 'n';
    if (::write(ready[1], &held, 1) != 1) ::_exit(1);
    char ignored;
    // Blocks until the test closes the other end. `lock` stays in scope meanwhile, so the byte is
    // held for the whole run of mvkill.
    while (::read(release[0], &ignored, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char held = 0;
  // Waits for the door's answer, so that mvkill cannot start before the lock is taken. Should the
  // door die first, the read returns 0 rather than 1 and the test stops.
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y');

  Finished run = RunMvkill(dir);
  ::close(release[1]);
  ::close(ready[0]);
  ::waitpid(door, nullptr, 0);

  // A locked game has a status of its own, 2, although the completion line is printed as after a
  // full run.
  EXPECT_EQ(run.status, 2);
  // Three dots: the search stops at the third file, the one the door holds.
  EXPECT_TRUE(Contains(run.console,
                       "Searching the Database  ...\n"
                       "Sorry..a file is locked and therefore the Maintenance "
                       "program cannot\n"
                       "run as scheduled.  Try again later.\n\n" +
                           std::string(kCompletion) + "\n"))
      << run.console;
  std::vector<std::string> log = Lines(dir.Read("MARVOLEN.LOG"), "\r\n");
  ASSERT_EQ(log.size(), 5u);
  // Games 1 and 2 were already marked when the search met game 3. Marking does not delete: all
  // five files must still be there afterwards, with the old index and no bulletin.
  EXPECT_EQ(log[1], "MARVOLEN.001 toggled for deletion: GAME OVER");
  EXPECT_EQ(log[2], "MARVOLEN.002 toggled for deletion: GAME OVER");
  EXPECT_EQ(log[3], "A file was locked... run Maintenance again later");
  EXPECT_EQ(log[4], kCompletion);
  for (int game = 1; game <= 5; ++game) EXPECT_TRUE(dir.Exists(GameFileName(game)));
  EXPECT_EQ(dir.Read("MARVOLEN.NDX"), "the old index");
  EXPECT_FALSE(dir.Exists("MVBULL.ASC"));
}

}  // namespace
}  // namespace marvolen
