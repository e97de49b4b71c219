// The real mvkill's sysop commands on folders of games: --list and --show against the records
// field for field, a game held by a door, and --check on a healthy folder and on a table of
// damaged ones, none of which it changes.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "common/day_count.h"
#include "common/game_file_name.h"
#include "game/board_text.h"
#include "game/computer_seat.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "game/result_line.h"
#include "interbbs/league_file.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/league_games.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::Entry;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;

// The child changes into the game folder before execv, so a relative MARVOLEN_BIN_DIR would be
// looked up from there and the child would end with 127.
constexpr const char* kMvkill = MARVOLEN_BIN_DIR "/maint/mvkill";

// The result of one run. The status stays -1 when no pipe could be made, and is also -1 when a
// signal ended mvkill; neither matches a status the tests expect.
struct Finished {
  int status = -1;
  std::string output;  // standard output and standard error
};

// Serves as both the user and the group number when a test running as root gives up its rights.
constexpr uid_t kNobody = 65534;

// Runs mvkill in `folder` with `args`; as nobody when `as_nobody` (and the test runs as root).
Finished RunMvkillIn(const std::string& folder, const std::vector<std::string>& args,
                     bool as_nobody = false) {
  int out[2];
  // Without a pipe the default Finished goes back, and its -1 fails the caller's check of the
  // status.
  if (::pipe(out) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. A failure ends the child with 125, so that mvkill does not run with root's rights by
    // mistake and make a rights test meaningless.
    if (as_nobody && ::geteuid() == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(125);
      }
    }
    // This happens after the change of user, so the folder must be open to that user too. The
    // exits 125, 126 and 127 lie apart from the 0, 1, 2 and 64 that the tests expect of mvkill
    // itself.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    // execv wants an array of non-const pointers closed by a null one, hence the casts. The
    // pointers refer to the strings in `args`, which outlive the call.
    std::vector<char*> argv{const_cast<char*>(kMvkill)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(kMvkill, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  Finished finished;
  char buffer[4096];
  // The output is read to its end before waitpid. Waiting first could hang: a child that fills the
  // pipe blocks until somebody reads. The end comes only when every write end is closed, which is
  // why the parent has closed its own copy.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    finished.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // WEXITSTATUS means something only after a normal exit, so an mvkill ended by a signal counts as
  // -1.
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return finished;
}

// Runs mvkill from inside the game folder, so that a command without a folder argument works on
// that folder.
Finished RunMvkill(const TempDir& dir, const std::vector<std::string>& args) {
  return RunMvkillIn(dir.path(), args);
}

// Splits at line feeds and drops whatever follows the last one: "a\nb" gives just "a". A last line
// that mvkill left unended would therefore be missing from the count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t next; (next = text.find('\n', at)) != std::string::npos; at = next + 1) {
    lines.push_back(text.substr(at, next - at));
  }
  return lines;
}

// Takes the padding off a column of the list, at both ends. A text of spaces alone is emptied by
// the loop, so find_first_not_of gives npos and the result is "".
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

// A move made today at a time built from its number: move 2 is at 09:02:00, which the --show test
// expects. The single digit after "09:0" limits `number` to 0 through 9.
HistoryTurn Move(int number, int side, Square from, Square to) {
  const std::string date = FormatDate4(MakeSystemClock()->Now().date);
  return HistoryTurn{number,          side,       date, "09:0" + std::to_string(number) + ":00",
                     TurnKind::kMove, {from, to}, ""};
}

// A folder as a door leaves it: the configuration, MARVOLEN.INI, the lock file, and
//   1 ALICE vs BOB, two moves made (F2-E3, C1-D0) with its history, WHITE to move, a message each
//   2 CAROL waiting for an opponent
//   3 ALICE vs DAVE of Far BBS, a league game
//   4 ERIN vs THE COMPUTER (level 3), finished: won by ERIN
// with a matching index and one whole result on the scoreboard.
struct Folder {
  // The steps use EXPECT because ASSERT returns from its function and so cannot stand in a
  // constructor. A failed step is reported, and the test goes on with the folder as it is.
  Folder() {
    dir.Write("MARVOLEN.CFG", testing::ConfigText{}.Text());
    dir.Write("MARVOLEN.INI", "[history]\r\nkeep = yes\r\n[rules]\r\ndays_per_move = 7\r\n");
    dir.Write(kLockFileName, "");
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());

    GameRecord first = testing::GameInPlayToday("ALICE", "BOB");
    // In a square the first number is the digit and the second the letter's row, with F as 2, E as
    // 3, D as 4 and C as 5. So {2, 2} to {3, 3} is F2-E3, and {1, 5} to {0, 4} is C1-D0.
    const std::vector<HistoryTurn> turns{Move(1, 1, {2, 2}, {3, 3}), Move(2, 2, {1, 5}, {0, 4})};
    // The record's board must stand where the history leads, since --check replays the moves and
    // compares. Without this step the healthy folder would be reported as having another game's
    // history.
    for (const HistoryTurn& turn : turns) ApplyHistoryMove(first.board, turn);
    first.MoveCount = 2;
    first.Player1Message = "Your move, Bob";
    first.Player2Message = "Nice opening";
    EXPECT_TRUE(AppendHistory(*files, 1, first, turns).ok());
    testing::WriteGame(dir, 1, first);

    GameRecord second = testing::NewGame("CAROL");
    // Dates the waiting game today, so that its row in the list shows 0 days like the other three.
    second.LastMoveTime = testing::TodaysMoveTime();
    testing::WriteGame(dir, 2, second);

    GameRecord third = testing::GameInPlayToday("ALICE", "DAVE");
    third.Turn = kTurnPlayer2;
    EXPECT_TRUE(WriteLeagueGame(*files, 3, testing::PlayingLeagueGame("ALICE", "DAVE")).ok());
    testing::WriteGame(dir, 3, third);

    // A finished game keeps a player's turn in its record: GameOver says that it is over, while
    // Turn still names player 2. TurnWord and the index code W-1 depend on that pair.
    GameRecord fourth = testing::GameInPlayToday("ERIN", "THE COMPUTER");
    fourth.GameOver = 1;
    fourth.Turn = kTurnPlayer2;
    fourth.MoveCount = 40;
    EXPECT_TRUE(SaveComputerSeat(*files, 4, ComputerSeat{kPlayer2Side, 3, "THE COMPUTER"}).ok());
    testing::WriteGame(dir, 4, fourth);

    // Entry n belongs to game n, so the order here must follow the file numbers, and each code and
    // move count must agree with its record. --check reports a difference as a problem.
    testing::WriteIndex(
        dir, {Entry("ALICE", "BOB", "PL1", " 2"), Entry("CAROL", "**", "---"),
              Entry("ALICE", "DAVE", "PL2", " 0"), Entry("ERIN", "THE COMPUTER", "W-1", " 40")});
    dir.Write(kScoreboardFileName,
              FormatResultLine({ResultKind::kWin, "ERIN", "THE COMPUTER",
                                FormatDate4(MakeSystemClock()->Now().date), 40}) +
                  "\r\n");
  }
  // Reads the record back from disk, so the tests compare mvkill's output with the stored game. An
  // unreadable file gives a default record, whose fields then fail the comparison.
  GameRecord Game(int number) const {
    Result<GameRecord> game = UnpackRecordFields(dir.Read(GameFileName(number)));
    return game ? *game : GameRecord{};
  }
  TempDir dir;
};

// Every file of the folder: its bytes and its time of last change.
std::map<std::string, std::pair<std::string, int64_t>> Snapshot(const TempDir& dir) {
  std::map<std::string, std::pair<std::string, int64_t>> files;
  for (const std::string& name : testing::NamesIn(dir.path())) {
    struct stat info {};
    ::stat(dir.File(name).c_str(), &info);
    // The time is kept in nanoseconds, seconds times 1000000000 plus the rest, so that a file
    // written again with the same bytes still shows as changed. A file that is new or gone shows
    // as a different set of keys.
    files[name] = {dir.Read(name),
                   static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
  }
  return files;
}

// The control characters of UTF-8 `text` but its line ends (C0, DEL, C1, as code points), and
// any byte that is no UTF-8.
std::string ControlCharacters(const std::string& text) {
  std::string found;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte gives the length of the sequence: below 0x80 one byte, 0xC3 two, 0xE2 three,
    // 0xF0 four. A stray continuation byte such as 0x9B also gets length two here and is turned
    // away in the loop below.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) {
      // Past the end of the text `next` is 0, which is no continuation byte, so a sequence cut
      // short is reported and nothing is read out of bounds.
      const auto next = at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0;
      // A lead below 0xC2 is either a continuation byte out of place or the start of an overlong
      // form. The scan stops here, since after a bad byte the next boundary is not known.
      if ((next & 0xC0) != 0x80 || lead < 0xC2) return found + " not UTF-8";
      point = (point << 6) | (next & 0x3F);
    }
    // Working on code points finds C1 controls that are validly encoded: C2 9B gives (2 << 6) |
    // 0x1B = 155, reported as " 155". A carriage return or a tab counts as a control too.
    if ((point < 32 && point != '\n') || (point >= 0x7F && point <= 0x9F)) {
      found += " " + std::to_string(point);
    }
    at += length;
  }
  return found;
}

// The word expected in the list's turn column. Being over is tested first, because game 4 is
// finished while its Turn still names player 2; the other order would give BLUE.
std::string TurnWord(const GameRecord& game) {
  if (game.GameOver != 0 || game.Turn == kTurnGivenUp) return "over";
  if (game.Turn == kTurnWaiting) return "join";
  return game.Turn == kTurnPlayer1 ? "WHITE" : "BLUE";
}

TEST(MvkillConsole, ListShowsEveryGameAsItsRecordAndIndexSayFieldForField) {
  Folder folder;
  const auto before = Snapshot(folder.dir);
  Finished run = RunMvkill(folder.dir, {"--list"});
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> lines = Lines(run.output);
  // One heading and four games. This is an ASSERT because the loop below indexes `lines` by game
  // number.
  ASSERT_EQ(lines.size(), 5u) << run.output;
  EXPECT_EQ(lines[0].substr(0, 6), "Game  ");
  // Written out by hand, since the list adds what the record lacks: the other board's name for the
  // league game and the level for the computer's seat.
  const std::string shown_two[] = {"BOB", "**", "DAVE@Far BBS", "THE COMPUTER (level 3)"};
  // Game 1 has its history file and a move made today, so the INI's seven days are all left.
  const std::string flags[] = {"history, deadline in 7 days", "", "league", ""};
  for (int number = 1; number <= 4; ++number) {
    SCOPED_TRACE(number);
    const std::string& line = lines[static_cast<std::size_t>(number)];
    // The columns below are cut at fixed places and substr throws when it starts past the end. At
    // exactly 75 characters the last cut, at 75, still gives an empty text.
    ASSERT_GE(line.size(), 75u) << line;
    const GameRecord game = folder.Game(number);
    const IndexEntry entry = testing::IndexEntryOnDisk(folder.dir, number);
    EXPECT_EQ(Trimmed(line.substr(0, 4)), std::to_string(number));
    EXPECT_EQ(Trimmed(line.substr(6, 25)), game.Player1Name);
    EXPECT_EQ(Trimmed(line.substr(32, 25)), shown_two[number - 1]);
    EXPECT_EQ(Trimmed(line.substr(58, 5)), TurnWord(game));
    EXPECT_EQ(Trimmed(line.substr(64, 5)), std::to_string(game.MoveCount));
    EXPECT_EQ(Trimmed(line.substr(70, 4)), "0");  // saved today
    EXPECT_EQ(Trimmed(line.substr(75, 4)), entry.NextCode);
    EXPECT_EQ(line.size() > 80 ? line.substr(80) : "", flags[number - 1]);
  }
  // The output goes to a pipe here, so the list must come without colour codes unless --color asks
  // for them.
  EXPECT_THAT(run.output, Not(HasSubstr("\x1b")));
  EXPECT_THAT(RunMvkill(folder.dir, {"--list", "--color"}).output, HasSubstr("\x1b[1;36m   1"));
  // The snapshot was taken before both runs, so neither of them may have rewritten a file, not
  // even with equal bytes.
  EXPECT_EQ(Snapshot(folder.dir), before);
}

TEST(MvkillConsole, ShowDrawsTheDoorsPlainBoardTheMessagesAndTheNumberedMoves) {
  Folder folder;
  Finished run = RunMvkill(folder.dir, {"--show", "1", folder.dir.path()});
  EXPECT_EQ(run.status, 0) << run.output;
  const GameRecord game = folder.Game(1);
  // The whole output is built and compared for equality, so an extra or missing line fails as
  // well. The board part comes from PlainBoardLines with the names of the record.
  std::string expected = "Game 1, MARVOLEN.001\n";
  for (const std::string& line : PlainBoardLines(game, "ALICE", "BOB", false)) {
    expected += line + "\n";
  }
  const std::string date = FormatDate4(MakeSystemClock()->Now().date);
  expected += "\nWHITE's message: Your move, Bob\nBLUE's message: Nice opening\n";
  expected += "Last move: BLUE C1-D0, " + date + " 09:02:00\nMoves:\n";
  expected += "  1 WHITE " + date + " 09:01:00 F2-E3\n  2 BLUE " + date + " 09:02:00 C1-D0\n";
  EXPECT_EQ(run.output, expected);

  // The remote and the computer's seats as the door's board names them; no such game; a number
  // that is none.
  EXPECT_THAT(RunMvkill(folder.dir, {"--show", "3"}).output,
              HasSubstr("BLUE: DAVE@Far BBS Home=Top\n"));
  EXPECT_THAT(RunMvkill(folder.dir, {"--show", "4"}).output,
              HasSubstr("BLUE: THE COMPUTER (level 3) Home=Top\n"));
  // A valid number without a game ends with 1 and a message, while a number out of range or left
  // out is a usage error and ends with 64.
  Finished missing = RunMvkill(folder.dir, {"--show", "9"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "mvkill: there is no game 9 (MARVOLEN.009)\n");
  EXPECT_EQ(RunMvkill(folder.dir, {"--show", "101"}).status, 64);
  EXPECT_EQ(RunMvkill(folder.dir, {"--show"}).status, 64);
}

TEST(MvkillConsole, NamesAndMessagesNeverSendAControlByteToTheSysopsTerminal) {
  Folder folder;
  // The names carry an escape sequence that clears the screen and a bell, bytes that a terminal
  // would obey if they were printed as they are.
  GameRecord game = testing::GameInPlayToday("EVE\x1b[2J", "MAL\x07LORY");
  // The literal is split after \x9b because a hex escape takes in every hex digit that follows;
  // unsplit, the 31 would become part of the escape. The name and code in the index entry below
  // are split for the same reason.
  game.Player1Message =
      "\x1b]0;owned\x07 \x9b"
      "31m red";
  game.Player2Message = "line\r\nbreak\x7f";
  testing::WriteGame(folder.dir, 5, game);
  // An index entry that is not its game's: --check names both.
  folder.dir.Write(kIndexFileName, folder.dir.Read(kIndexFileName) + PackIndexEntry(Entry("EVE\x9b"
                                                                                          "2J",
                                                                                          "\x9b"
                                                                                          "31m",
                                                                                          "PL1")));
  // Each command prints names by a way of its own: a row, a board with its messages, and a report
  // of the entry that disagrees with its game.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list"}, std::vector<std::string>{"--show", "5"},
        std::vector<std::string>{"--check"}}) {
    SCOPED_TRACE(args[0]);
    Finished run = RunMvkill(folder.dir, args);
    // On failure the message lists the code points found, such as " 27" for an escape.
    EXPECT_EQ(ControlCharacters(run.output), "");
    if (args[0] == "--show") {
      // The escape byte gives way to a space and the rest of the name stays, so the sysop can
      // still tell whose game it is.
      EXPECT_THAT(run.output, HasSubstr("WHITE: EVE [2J Home=Bottom"));
    }
  }
}

TEST(MvkillConsole, AGameADoorHoldsIsReportedBusyAfterTheRetries) {
  Folder folder;
  // ALICE in game 1, at the question about BOB's message: her door holds the game.
  testing::DoorProcess door(folder.dir.path(), "ALICE", 1);
  ASSERT_TRUE(door.started());
  // The two returns pass the banner and the status report, which stand before the first command
  // prompt.
  door.Type("\r\r");
  ASSERT_TRUE(door.WaitFor(testing::kCommandPrompt)) << door.output();
  door.Type("M\r1\r");
  ASSERT_TRUE(door.WaitFor("Would you like to reply to this now")) << door.output();
  // Taken once the door stands at its question, so that what the door wrote on the way there is
  // not blamed on mvkill.
  const auto before = Snapshot(folder.dir);

  // A second of the retries' pauses lasts a millisecond here.
  Finished list = RunMvkill(folder.dir, {"--list", "--test-pause", "1"});
  // The list counts as a success although one game is busy: that row says so, and the other games
  // are still shown. --show and --check end with 2 instead, as they could not do all they were
  // asked.
  EXPECT_EQ(list.status, 0);
  std::vector<std::string> lines = Lines(list.output);
  ASSERT_EQ(lines.size(), 5u) << list.output;
  EXPECT_EQ(lines[1], "   1  in use - busy");
  EXPECT_THAT(lines[2], HasSubstr("CAROL"));
  EXPECT_THAT(lines[4], HasSubstr("ERIN"));

  Finished show = RunMvkill(folder.dir, {"--show", "1", "--test-pause", "1"});
  EXPECT_EQ(show.status, 2);
  EXPECT_EQ(show.output, "mvkill: game 1 is in use - busy, try again later\n");

  Finished check = RunMvkill(folder.dir, {"--check", "--test-pause", "1"});
  EXPECT_EQ(check.status, 2);
  // A busy file is no problem of the folder, so it is counted apart, and the report must not say
  // "No problems found."
  EXPECT_EQ(check.output,
            "MARVOLEN.001: in use - busy - not checked\n"
            "0 problems found; 1 file could not be checked.\n");
  EXPECT_EQ(Snapshot(folder.dir), before);

  // Free again once she is back at the menu.
  door.Type("N\r\r");
  // The door's output keeps its first prompt, so the wait is for the second one. Waiting for one
  // prompt would succeed at once, while the door might still hold the game.
  ASSERT_TRUE(door.WaitFor(testing::kCommandPrompt, 2)) << door.output();
  EXPECT_THAT(RunMvkill(folder.dir, {"--list"}).output, HasSubstr("   1  ALICE"));
  door.Finish();
}

TEST(MvkillConsole, CheckFindsEachProblemOfADamagedFolderAndChangesNothing) {
  // Each row damages a folder of its own in one way. The lambdas capture nothing, as they must to
  // become plain function pointers, and work through the directory passed to them.
  struct Row {
    const char* name;
    void (*damage)(const TempDir&);
    std::string report;  // a line of the report; empty: the healthy folder's
  } rows[] = {
      {"healthy", [](const TempDir&) {}, ""},
      {"a torn record",
       [](const TempDir& dir) {
         // Cuts CAROL's record to 200 bytes, and the report names both that length and the full
         // 362.
         dir.Write("MARVOLEN.002", dir.Read("MARVOLEN.002").substr(0, 200));
       },
       "MARVOLEN.002 is too short for a game record (200 of 362 bytes) - the daily run: kept, "
       "indexed as an empty game"},
      {"an index shorter than the games",
       [](const TempDir& dir) {
         // 118 bytes are the first two of the four entries, so games 3 and 4 have none.
         dir.Write("MARVOLEN.NDX", dir.Read("MARVOLEN.NDX").substr(0, 118));
       },
       "MARVOLEN.NDX has 2 entries, and the games go up to MARVOLEN.004 - the daily run: written "
       "anew from the game files"},
      {"a history of another game",
       [](const TempDir& dir) {
         dir.Write("MARVOLEN.001.HIS", "MARVOLEN HISTORY ZED vs YANN\r\n");
       },
       "MARVOLEN.001.HIS belongs to another game (its first line names other players) - the daily "
       "run: set aside as MARVOLEN.001.HIS.LOST"},
      {"a history of an earlier game of the same players",
       [](const TempDir& dir) {
         // The first line names the right players and the turns are well formed, so the names
         // cannot give this file away. Only replaying F0-E1 and C1-D2 does, as they lead to a
         // board other than the one after F2-E3 and C1-D0.
         const std::string date = FormatDate4(MakeSystemClock()->Now().date);
         dir.Write("MARVOLEN.001.HIS", "MARVOLEN HISTORY ALICE vs BOB\r\n1 WHITE " + date +
                                           " 09:01:00 F0-E1\r\n2 BLUE " + date +
                                           " 09:02:00 C1-D2\r\n");
       },
       "MARVOLEN.001.HIS cannot be this game's: its moves do not lead to the game's board - the "
       "daily run: set aside as MARVOLEN.001.HIS.LOST"},
      {"a league file without its game",
       [](const TempDir& dir) { dir.Write("MARVOLEN.007.LGE", dir.Read("MARVOLEN.003.LGE")); },
       "MARVOLEN.007.LGE has no game file - the daily run: left alone"},
      {"a bad INI line",
       [](const TempDir& dir) {
         dir.Write("MARVOLEN.INI", dir.Read("MARVOLEN.INI") + "draw_offers = maybe\r\n");
       },
       "MARVOLEN.INI line 5: "},
      {"an entry that is not its game's",
       [](const TempDir& dir) {
         std::string index = dir.Read("MARVOLEN.NDX");
         // Offset 50 is where the first entry keeps its NextCode. Three bytes replace three, so
         // the later entries stay in place and the report is about this code alone.
         index.replace(50, 3, "PL2");
         dir.Write("MARVOLEN.NDX", index);
       },
       "MARVOLEN.NDX entry 1 says PL2, the game PL1 - the daily run: written anew from the game "
       "files"},
      {"a torn scoreboard line",
       [](const TempDir& dir) {
         dir.Write("MARVOLEN.SCR", dir.Read("MARVOLEN.SCR") + "ERIN be\r\n");
       },
       "MARVOLEN.SCR line 2 is not a whole result"},
      {"a computer seat of another game",
       [](const TempDir& dir) { dir.Write("MARVOLEN.001.CMP", dir.Read("MARVOLEN.004.CMP")); },
       "MARVOLEN.001.CMP is not a computer seat of this game"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Folder folder;
    // The damage comes before the snapshot, so the comparison at the end covers what mvkill did
    // and not what the row did.
    row.damage(folder.dir);
    const auto before = Snapshot(folder.dir);
    Finished run = RunMvkill(folder.dir, {"--check"});
    if (row.report.empty()) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.output, "No problems found.\n");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_THAT(run.output, HasSubstr(row.report));
      // Each damage must count as exactly one problem: a second report caused by the same damage
      // would change this summary.
      EXPECT_THAT(run.output, HasSubstr("\n1 problem found.\n"));
    }
    EXPECT_EQ(Snapshot(folder.dir), before);
  }
}

// A sysop who may not write the lock file, or not even look into the folder, is told so, and
// nothing is taken for a healthy folder.
TEST(MvkillConsole, WithoutTheRightsToTheFolderNothingIsLookedAt) {
  Folder folder;
  const bool root = ::geteuid() == 0;
  // Root runs mvkill as nobody, who may read the files but write none of them; anyone else takes
  // the write permission off the lock file.
  ASSERT_EQ(::chmod(folder.dir.path().c_str(), 0755), 0);
  // File modes do not hold root back, so a read-only lock file would prove nothing there; hence
  // the two ways.
  if (!root) {
    ASSERT_EQ(::chmod(folder.dir.File(kLockFileName).c_str(), 0444), 0);
  }
  for (const char* command : {"--check", "--list"}) {
    SCOPED_TRACE(command);
    // Starts from "/" and names the folder as an argument, so that mvkill itself meets the missing
    // rights. Started inside a closed folder, the child would fail at chdir with 126 and mvkill
    // would not run.
    Finished run = RunMvkillIn("/", {command, folder.dir.path()}, true);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.output, HasSubstr("mvkill: cannot write MARVOLEN.LCK in "));
  }
  // Only root can play this part: mode 0700 shuts out nobody, the user mvkill then runs as, but
  // would not shut out the folder's owner.
  if (root) {
    ASSERT_EQ(::chmod(folder.dir.path().c_str(), 0700), 0);
    Finished run = RunMvkillIn("/", {"--check", folder.dir.path()}, true);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "mvkill: cannot look in the folder " + folder.dir.path() + "\n");
  }
  ::chmod(folder.dir.File(kLockFileName).c_str(), 0644);
}

}  // namespace
}  // namespace marvolen
