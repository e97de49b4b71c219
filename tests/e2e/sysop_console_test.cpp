// The sysop's mvkill --end and --rename through the real programs: the bytes they leave, their
// refusals (the folder unchanged), a real door holding the game, a kill in the middle, and the
// door and the daily run taking the folder afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "platform/clock.h"
#include "tests/support/config_text.h"
#include "tests/support/door_call.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace marvolen {
namespace {

using testing::CallAtPrompt;
using testing::ChildProcess;
using testing::Entry;
using testing::GameInPlayToday;
using testing::IndexEntryOnDisk;
using testing::kMvkillProgram;
using testing::RunToEnd;
using testing::TempDir;

std::string Today() { return FormatDate4(MakeSystemClock()->Now().date); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// Every file of the folder with its bytes, but the lock file (which holds none).
std::map<std::string, std::string> Folder(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "MARVOLEN.LCK") files[name] = dir.Read(name);
  }
  return files;
}

testing::Finished Mvkill(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), kMvkillProgram);
  return RunToEnd(dir.path(), std::move(args));
}

// JOHN DOE and JANE ROE in game 1, two moves played through the real door; ALAN waits in game 2.
void TwoMovesPlayed(const TempDir& dir, const std::string& ini) {
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "The Console BBS"}.Text());
  if (!ini.empty()) dir.Write("MARVOLEN.INI", ini);
  testing::WriteGame(dir, 1, GameInPlayToday("JOHN DOE", "JANE ROE"));
  testing::WriteGame(dir, 2, testing::NewGame("ALAN"));
  testing::WriteIndex(dir,
                      {Entry("JOHN DOE", "JANE ROE", "PL1", "0", 2), testing::Waiting("ALAN")});
  CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\rF2-E3\r\r");
  CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rC5-D4\r\r");
}

// --end gives the game as the sysop says: the Hall of Fame line of a win by default (or of a
// draw), the record finished, the index's code, the history's last line; the door then finds the
// game over, --pdn gives its result, and the daily run deletes it as any finished game.
TEST(SysopEnd, EndsTheGameAsTheSysopDecidesAndTheDoorAndTheDailyRunTakeIt) {
  struct Row {
    const char* ini;
    const char* winner;
    std::string line;  // the Hall of Fame line, before its separator
    const char* code;
    const char* history;  // the history's last line after its date and time; none without
    const char* pdn;
  } rows[] = {
      {"", "1", "JOHN DOE won the game Vs. JANE ROE by default on " + Today(), "W-1", nullptr,
       "2-0"},
      {"[history]\r\nkeep = yes\r\n", "2",
       "JANE ROE won the game Vs. JOHN DOE by default on " + Today(), "W-2", "2 BLUE", "0-2"},
      {"[history]\r\nkeep = yes\r\n[rules]\r\ndraw_offers = yes\r\n", "DRAW",
       "JOHN DOE and JANE ROE agreed a draw on " + Today() + " after 2 moves!", "DRW", "2 WHITE",
       "1-1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.winner);
    TempDir dir;
    TwoMovesPlayed(dir, row.ini);
    const GameRecord before = testing::GameOnDisk(dir, 1);

    testing::Finished ended = Mvkill(dir, {"--end", "1", row.winner});
    EXPECT_EQ(ended.status, 0) << ended.output;
    EXPECT_EQ(ended.output, "Game 1 is ended: " + row.line + "\n");
    EXPECT_EQ(dir.Read("MARVOLEN.SCR"), row.line + "\r\n-----\r\n");
    const GameRecord after = testing::GameOnDisk(dir, 1);
    EXPECT_EQ(after.GameOver, 1);
    EXPECT_EQ(after.Turn, row.code == std::string("DRW") ? before.Turn : int16_t{kTurnGivenUp});
    EXPECT_EQ(after.board, before.board);
    EXPECT_EQ(after.MoveCount, 2);
    EXPECT_EQ(IndexEntryOnDisk(dir, 1), Entry("JOHN DOE", "JANE ROE", row.code, " 2", 2));
    EXPECT_EQ(IndexEntryOnDisk(dir, 2), testing::Waiting("ALAN"));
    // The classic door keeps no ending file once the result is saved; a board with draws keeps it.
    EXPECT_EQ(dir.Exists("MARVOLEN.001.END"), row.code == std::string("DRW"));
    if (row.history) {
      const std::vector<std::string> history = Lines(dir.Read("MARVOLEN.001.HIS"));
      ASSERT_EQ(history.size(), 4u);
      EXPECT_THAT(history[3], StartsWith(std::string(row.history) + " " + Today() + " "));
      EXPECT_THAT(history[3],
                  EndsWith(row.code == std::string("DRW") ? " DRAWN-BY-SYSOP" : " WON-BY-SYSOP"));
    } else {
      EXPECT_FALSE(dir.Exists("MARVOLEN.001.HIS"));
    }
    EXPECT_THAT(Lines(dir.Read("MARVOLEN.LOG")).back(), "Game 001 ended by the sysop: " + row.line);

    const std::string visit = CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rC3-D2\r\r");
    EXPECT_THAT(visit, HasSubstr("This game is History partner.")) << visit;
    EXPECT_EQ(testing::GameOnDisk(dir, 1), after);
    EXPECT_THAT(Mvkill(dir, {"--pdn", "1"}).output, HasSubstr("[Result \"" + std::string(row.pdn)));
    testing::Finished daily = Mvkill(dir, {});
    EXPECT_EQ(daily.status, 0) << daily.output;
    if (row.code == std::string("DRW")) {
      // A drawn game stays until it is idle, as a game won on the board does.
      EXPECT_EQ(testing::GameOnDisk(dir, 1), after);
      EXPECT_EQ(IndexEntryOnDisk(dir, 1).NextCode, "DRW");
    } else {
      // A game won by default goes with the daily run, as a given-up one.
      EXPECT_FALSE(dir.Exists(GameFileName(2)));
      EXPECT_EQ(testing::GameOnDisk(dir, 1).Player1Name, "ALAN");
    }
    EXPECT_EQ(dir.Read("MARVOLEN.SCR"), row.line + "\r\n-----\r\n");
  }
}

// A game against the computer ends as any other; the console names the computer's seat by its
// label, the Hall of Fame by the record's name as every other result of such a game.
TEST(SysopEnd, AComputerGamesSeatIsNamedByItsLabel) {
  TempDir dir;
  testing::WriteGame(dir, 1, GameInPlayToday("CARL", "THE COMPUTER"));
  dir.Write("MARVOLEN.001.CMP", "MARVOLEN COMPUTER THE COMPUTER\r\nSEAT 2\r\nLEVEL 4\r\n");
  testing::WriteIndex(dir, {Entry("CARL", "THE COMPUTER", "PL1")});
  const std::string line = "THE COMPUTER (level 4) won the game Vs. CARL by default on " + Today();
  testing::Finished ended = Mvkill(dir, {"--end", "1", "2"});
  EXPECT_EQ(ended.status, 0) << ended.output;
  EXPECT_EQ(ended.output, "Game 1 is ended: " + line + " (BLUE was THE COMPUTER (level 4))\n");
  EXPECT_EQ(dir.Read("MARVOLEN.SCR"), line + "\r\n-----\r\n");
  EXPECT_EQ(IndexEntryOnDisk(dir, 1).NextCode, "W-2");
}

// What --end refuses leaves every file as it was, with its reason and exit status.
TEST(SysopEnd, RefusalsChangeNothing) {
  GameRecord over = GameInPlayToday("OVER ONE", "OVER TWO");
  over.GameOver = 1;
  over.Turn = kTurnGivenUp;
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* says;  // part of the line on standard output; none for a usage
  } rows[] = {
      {{"--end", "7", "1"}, 1, "mvkill --end: there is no game 7; nothing was changed"},
      {{"--end", "2", "1"}, 1, "game 2 is over already"},
      {{"--end", "3", "2"}, 1, "game 3 is waiting for a second player"},
      {{"--end", "1", "draw"}, 1, "draws are off on this board"},
      {{"--end", "4", "1"}, 1, "game 4 is a league game (MARVOLEN.004.LGE)"},
      {{"--end", "5", "2"}, 2, "mvkill --end: stopped: MARVOLEN.005"},
      // A league game's result cut off at its save is the league's to finish, never --end's.
      {{"--end", "6", "1"}, 1, "game 6 is a league game (MARVOLEN.006.LGE)"},
      {{"--end", "0", "1"}, 64, nullptr},
      {{"--end", "101", "1"}, 64, nullptr},
      {{"--end", "1", "3"}, 64, nullptr},
      {{"--end", "1"}, 64, nullptr},
  };
  TempDir dir;
  testing::WriteGame(dir, 1, GameInPlayToday("JOHN DOE", "JANE ROE"));
  testing::WriteGame(dir, 2, over);
  testing::WriteGame(dir, 3, testing::NewGame("ALAN"));
  testing::WriteGame(dir, 4, GameInPlayToday("LEAGUE ONE", "LEAGUE TWO"));
  dir.Write("MARVOLEN.004.LGE", "a league game's file\r\n");
  dir.Write(GameFileName(5), PackGameRecord(GameInPlayToday("TORN", "RECORD")).substr(0, 200));
  testing::WriteGame(dir, 6, GameInPlayToday("HOME HAL", "AWAY ANN"));
  dir.Write("MARVOLEN.006.LGE", "a league game's file\r\n");
  dir.Write("MARVOLEN.006.END",
            "MARVOLEN ENDING HOME HAL vs AWAY ANN\r\nGAVEUP 2 0 " + Today() + " 09:00:00 0\r\n");
  dir.Write("MARVOLEN.SCR", "ALAN beat BOB on 01-01-2027 in 9 moves!\r\n-----\r\n");
  const std::map<std::string, std::string> files = Folder(dir);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args[1] + " " + (row.args.size() > 2 ? row.args[2] : ""));
    testing::Finished run = Mvkill(dir, row.args);
    EXPECT_EQ(run.status, row.status) << run.output;
    if (row.says) {
      EXPECT_THAT(run.output, HasSubstr(row.says));
    }
    std::map<std::string, std::string> now = Folder(dir);
    // A failure to read is logged; nothing else may change.
    if (row.status == 2) {
      EXPECT_THAT(now["MARVOLEN.LOG"], HasSubstr("MARVOLEN.005"));
      now.erase("MARVOLEN.LOG");
      std::filesystem::remove(dir.File("MARVOLEN.LOG"));
    }
    EXPECT_EQ(now, files);
  }
}

// A caller in the game holds it: --end waits the door's retries (shortened here by the hidden
// --test-pause), says busy and changes nothing; once the caller has left, it ends the game.
TEST(SysopEnd, AGameACallerIsInIsBusyUntilHeLeaves) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", testing::ConfigText{}.Text());
  testing::WriteGame(dir, 1, GameInPlayToday("JOHN DOE", "JANE ROE"));
  testing::WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1", "0", 2)});
  testing::DoorProcess door(dir.path(), "JOHN DOE", 1);
  ASSERT_TRUE(door.started());
  door.Type("\r\r");
  ASSERT_TRUE(door.WaitFor(testing::kCommandPrompt)) << door.output();
  door.Type("M\r1\r");
  ASSERT_TRUE(door.WaitFor("(ENTER)=Quit ? ")) << door.output();
  const std::map<std::string, std::string> files = Folder(dir);

  testing::Finished busy = Mvkill(dir, {"--end", "1", "2", "--test-pause", "1"});
  EXPECT_EQ(busy.status, 3) << busy.output;
  EXPECT_EQ(busy.output,
            "mvkill --end: game 1 is busy: a caller is in it, or the daily run is on (error 70); "
            "try again later\n");
  EXPECT_EQ(Folder(dir), files);

  door.Type("\r");
  ASSERT_TRUE(door.WaitFor(testing::kCommandPrompt, 2)) << door.output();
  door.Finish();
  testing::Finished ended = Mvkill(dir, {"--end", "1", "2", "--test-pause", "1"});
  EXPECT_EQ(ended.status, 0) << ended.output;
  EXPECT_EQ(dir.Read("MARVOLEN.SCR"),
            "JANE ROE won the game Vs. JOHN DOE by default on " + Today() + "\r\n-----\r\n");
}

// Killed by the kernel at its first pwrite (the record's save, after the decision and the Hall of
// Fame line): the game's next open finishes the result with the one line, and --end then finds
// the game over; or --end run again finishes it first, as the winner it had decided.
TEST(SysopEnd, AKillBeforeTheSaveIsFinishedByTheNextOpenWithOneLine) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", testing::ConfigText{}.Text());
  testing::WriteGame(dir, 1, GameInPlayToday("JOHN DOE", "JANE ROE"));
  testing::WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1", "0", 2)});
  const std::string line =
      "JOHN DOE won the game Vs. JANE ROE by default on " + Today() + "\r\n-----\r\n";
  {
    ChildProcess killed(dir.path(), {kMvkillProgram, "--end", "1", "1"}, false,
                        testing::KernelKill::kAtFirstPwrite);
    EXPECT_EQ(killed.Finish(), 128 + SIGSYS);
  }
  EXPECT_EQ(dir.Read("MARVOLEN.SCR"), line);
  EXPECT_EQ(testing::GameOnDisk(dir, 1).GameOver, 0);

  CallAtPrompt(dir, "JANE ROE", 2, "M\r1\r\r");
  EXPECT_EQ(testing::GameOnDisk(dir, 1).Turn, kTurnGivenUp);
  EXPECT_EQ(testing::GameOnDisk(dir, 1).GameOver, 1);
  EXPECT_EQ(IndexEntryOnDisk(dir, 1).NextCode, "W-1");
  testing::Finished again = Mvkill(dir, {"--end", "1", "2"});
  EXPECT_EQ(again.status, 1);
  EXPECT_THAT(again.output, HasSubstr("game 1 is over already"));

  // Cut off again, and --end itself comes first: it finishes the result, and does nothing else.
  TempDir second;
  second.Write("MARVOLEN.CFG", testing::ConfigText{}.Text());
  testing::WriteGame(second, 1, GameInPlayToday("JOHN DOE", "JANE ROE"));
  testing::WriteIndex(second, {Entry("JOHN DOE", "JANE ROE", "PL1", "0", 2)});
  {
    ChildProcess killed(second.path(), {kMvkillProgram, "--end", "1", "1"}, false,
                        testing::KernelKill::kAtFirstPwrite);
    EXPECT_EQ(killed.Finish(), 128 + SIGSYS);
  }
  testing::Finished finishing = Mvkill(second, {"--end", "1", "2"});
  EXPECT_EQ(finishing.status, 1);
  EXPECT_EQ(finishing.output,
            "Game 1 had a result whose save was cut off: it is finished now, as its next open "
            "would finish it (see MARVOLEN.LOG); nothing else was done\n");
  EXPECT_EQ(second.Read("MARVOLEN.SCR"), line);
  EXPECT_EQ(testing::GameOnDisk(second, 1).Turn, kTurnGivenUp);
  EXPECT_EQ(IndexEntryOnDisk(second, 1).NextCode, "W-1");
  EXPECT_EQ(dir.Read("MARVOLEN.SCR"), line);
  EXPECT_FALSE(dir.Exists("MARVOLEN.001.END"));
}

// JOHN DOE in game 1 (two moves played, so with a history), in game 2 against ALAN (with an
// ending file), an older result in the Hall of Fame; ALAN and BOB in game 3.
void JohnDoesFolder(const TempDir& dir) {
  testing::ConfigText config;
  config.ascii_bulletin = "MVBULL.ASC";
  TwoMovesPlayed(dir, "[history]\r\nkeep = yes\r\n[rules]\r\ndraw_offers = yes\r\n");
  GameRecord two = GameInPlayToday("ALAN", "JOHN DOE");
  two.Turn = 2;
  two.MoveCount = 1;
  testing::WriteGame(dir, 2, two);
  dir.Write("MARVOLEN.002.END",
            "MARVOLEN ENDING ALAN vs JOHN DOE\r\nOFFER 1 1 " + Today() + " 09:00:00\r\n");
  testing::WriteGame(dir, 3, GameInPlayToday("ALAN", "BOB"));
  testing::WriteIndex(dir, {IndexEntryOnDisk(dir, 1), Entry("ALAN", "JOHN DOE", "PL2", " 1"),
                            Entry("ALAN", "BOB", "PL1")});
  dir.Write("MARVOLEN.CFG", config.Text());
  dir.Write("MARVOLEN.SCR", "JOHN DOE beat ALAN on 01-02-2027 in 30 moves!\r\n-----\r\n");
  dir.Write("MARVOLEN.ACC", "JANE ROE\r\nJOHN DOE\r\n");
}

// `bytes` with its first line `from` made `to`.
std::string NewFirstLine(const std::string& bytes, const std::string& from, const std::string& to) {
  EXPECT_THAT(bytes, StartsWith(from + "\r\n"));
  return to + bytes.substr(from.size());
}

// --rename changes the name in the records, the side files' first lines and the index, adds one
// line to the Hall of Fame and changes nothing else; the door and the daily run go on with the
// new name, and a second run finds nothing left to do.
TEST(SysopRename, RenamesTheGamesTheIndexAndAddsOneLineAndTheDoorAndTheDailyRunGoOn) {
  TempDir dir;
  JohnDoesFolder(dir);
  std::map<std::string, std::string> expected = Folder(dir);
  GameRecord one = testing::GameOnDisk(dir, 1);
  one.Player1Name = "JOHN SMITH";
  GameRecord two = testing::GameOnDisk(dir, 2);
  two.Player2Name = "JOHN SMITH";
  expected[GameFileName(1)] = PackGameRecord(one);
  expected[GameFileName(2)] = PackGameRecord(two);
  expected["MARVOLEN.001.HIS"] =
      NewFirstLine(expected["MARVOLEN.001.HIS"], "MARVOLEN HISTORY JOHN DOE vs JANE ROE",
                   "MARVOLEN HISTORY JOHN SMITH vs JANE ROE");
  expected["MARVOLEN.002.END"] =
      NewFirstLine(expected["MARVOLEN.002.END"], "MARVOLEN ENDING ALAN vs JOHN DOE",
                   "MARVOLEN ENDING ALAN vs JOHN SMITH");
  expected["MARVOLEN.NDX"] =
      testing::IndexBytes({Entry("JOHN SMITH", "JANE ROE", "PL1", " 2", 2),
                           Entry("ALAN", "JOHN SMITH", "PL2", " 1"), Entry("ALAN", "BOB", "PL1")});
  const std::string line = "JOHN DOE was renamed JOHN SMITH on " + Today();
  expected["MARVOLEN.SCR"] += line + "\r\n-----\r\n";
  expected["MARVOLEN.ACC"] = "JANE ROE\r\nJOHN SMITH\r\n";

  testing::Finished renamed = Mvkill(dir, {"--rename", " john doe", "John Smith "});
  EXPECT_EQ(renamed.status, 0) << renamed.output;
  const std::string said =
      "JOHN DOE was renamed JOHN SMITH: games 1, 2, index entries 1, 2, the board-in-words "
      "choice, the Hall of Fame line written";
  EXPECT_EQ(renamed.output, said + "\n");
  std::map<std::string, std::string> now = Folder(dir);
  EXPECT_EQ(Lines(now["MARVOLEN.LOG"]).back(), said);
  expected["MARVOLEN.LOG"] = now["MARVOLEN.LOG"];
  EXPECT_EQ(now, expected);

  testing::Finished again = Mvkill(dir, {"--rename", "JOHN DOE", "JOHN SMITH"});
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_THAT(again.output, HasSubstr("games none, index entries none, the Hall of Fame line "
                                      "was there"));
  EXPECT_EQ(dir.Read("MARVOLEN.SCR"), expected["MARVOLEN.SCR"]);

  // The door knows the caller by his new name: his turn goes into the history of game 1.
  const std::string visit = CallAtPrompt(dir, "JOHN SMITH", 1, "M\r1\rG1-F2\r\r");
  EXPECT_THAT(visit, HasSubstr("WHITE: JOHN SMITH")) << visit;
  EXPECT_EQ(testing::GameOnDisk(dir, 1).MoveCount, 3);
  EXPECT_THAT(Lines(dir.Read("MARVOLEN.001.HIS")).back(), EndsWith(" G1-F2"));
  testing::Finished daily = Mvkill(dir, {});
  EXPECT_EQ(daily.status, 0) << daily.output;
  EXPECT_FALSE(dir.Exists("MARVOLEN.001.HIS.LOST"));
  EXPECT_FALSE(dir.Exists("MARVOLEN.002.END.LOST"));
  EXPECT_THAT(dir.Read("MVBULL.ASC"), HasSubstr(line + "\r\n-----\r\n"));
  EXPECT_EQ(IndexEntryOnDisk(dir, 2).PlayerTwo, "JOHN SMITH");
}

// Killed by the kernel at its first pwrite (game 1's record, after game 1's history): the game is
// half renamed; running --rename again, or the next daily run, finishes it to the same bytes as a
// rename never cut.
TEST(SysopRename, AKillMidwayIsFinishedByTheNextRunOrTheDailyRun) {
  // One folder, copied for each run, so that every copy holds the same bytes (the moves' times).
  TempDir seed;
  JohnDoesFolder(seed);
  const auto copy_of = [&seed](const TempDir& to) {
    for (const auto& [name, bytes] : Folder(seed)) to.Write(name, bytes);
  };
  TempDir whole;
  copy_of(whole);
  ASSERT_EQ(Mvkill(whole, {"--rename", "JOHN DOE", "JOHN SMITH"}).status, 0);
  std::map<std::string, std::string> expected = Folder(whole);
  expected.erase("MARVOLEN.LOG");
  for (const bool daily : {false, true}) {
    SCOPED_TRACE(daily ? "the daily run" : "--rename again");
    TempDir dir;
    copy_of(dir);
    {
      ChildProcess killed(dir.path(), {kMvkillProgram, "--rename", "JOHN DOE", "JOHN SMITH"}, false,
                          testing::KernelKill::kAtFirstPwrite);
      EXPECT_EQ(killed.Finish(), 128 + SIGSYS);
    }
    EXPECT_THAT(dir.Read("MARVOLEN.001.HIS"), StartsWith("MARVOLEN HISTORY JOHN SMITH vs"));
    EXPECT_EQ(testing::GameOnDisk(dir, 1).Player1Name, "JOHN DOE");
    EXPECT_TRUE(dir.Exists("MARVOLEN.REN"));
    testing::Finished check = Mvkill(dir, {"--check"});
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_THAT(check.output, HasSubstr("MARVOLEN.REN is a rename of JOHN DOE to JOHN SMITH cut "
                                        "off by a kill"));
    // And the half-renamed history is no other game's: the daily run keeps it.
    EXPECT_THAT(check.output, HasSubstr("MARVOLEN.001.HIS names the new name of the rename in "
                                        "MARVOLEN.REN - the daily run: the rename is finished "
                                        "first, and the history stays the game's"));
    EXPECT_THAT(check.output, Not(HasSubstr(".LOST")));
    if (daily) {
      testing::Finished run = Mvkill(dir, {});
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_THAT(run.output, HasSubstr("JOHN DOE was renamed JOHN SMITH: games 1, 2, index "
                                        "entries 1, 2, the board-in-words choice, the Hall of "
                                        "Fame line written"));
      // The daily run's own files aside, the folder is the uncut rename's.
      EXPECT_EQ(testing::GameOnDisk(dir, 1).Player1Name, "JOHN SMITH");
      EXPECT_EQ(dir.Read("MARVOLEN.001.HIS"), expected["MARVOLEN.001.HIS"]);
      EXPECT_EQ(dir.Read("MARVOLEN.002.END"), expected["MARVOLEN.002.END"]);
      EXPECT_EQ(dir.Read("MARVOLEN.SCR"), expected["MARVOLEN.SCR"]);
      EXPECT_FALSE(dir.Exists("MARVOLEN.REN"));
      EXPECT_FALSE(dir.Exists("MARVOLEN.001.HIS.LOST"));
      continue;
    }
    testing::Finished again = Mvkill(dir, {"--rename", "JOHN DOE", "JOHN SMITH"});
    EXPECT_EQ(again.status, 0) << again.output;
    std::map<std::string, std::string> now = Folder(dir);
    now.erase("MARVOLEN.LOG");
    EXPECT_EQ(now, expected);
  }
}

// What --rename refuses leaves every file as it was, with its reason.
TEST(SysopRename, RefusalsChangeNothing) {
  TempDir dir;
  testing::WriteGame(dir, 1, GameInPlayToday("JOHN DOE", "JANE ROE"));
  testing::WriteGame(dir, 2, GameInPlayToday("LEAGUE LOU", "SOMEONE"));
  dir.Write("MARVOLEN.002.LGE", "a league game's file\r\n");
  testing::WriteGame(dir, 3, GameInPlayToday("CARL", "THE COMPUTER"));
  dir.Write("MARVOLEN.003.CMP", "MARVOLEN COMPUTER THE COMPUTER\r\nSEAT 2\r\nLEVEL 4\r\n");
  testing::WriteIndex(dir,
                      {Entry("JOHN DOE", "JANE ROE", "PL1"), Entry("LEAGUE LOU", "SOMEONE", "PL1"),
                       Entry("CARL", "THE COMPUTER", "PL1")});
  dir.Write("MARVOLEN.SCR", "BOB beat CARL on 01-02-2027 in 30 moves!\r\n-----\r\n");
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* says;
  } rows[] = {
      {{"--rename", "JOHN DOE", "JANE ROE"}, 1, "JANE ROE already plays JOHN DOE in game 1"},
      {{"--rename", "JOHN DOE", "JOHN DOE"}, 1, "the two names are the same"},
      {{"--rename", "JOHN DOE", "  "}, 1, "\"\" cannot be a caller's name: it is empty"},
      {{"--rename", "JOHN DOE", std::string(26, 'X')}, 1, "is longer than the 25 characters"},
      {{"--rename", "JOHN DOE", "JOHN\x1b[2JDOE"}, 1, "holds a control character"},
      {{"--rename", "JOHN DOE", "**"}, 1, "is the mark of an empty seat"},
      {{"--rename", "JOHN DOE", "BOB"}, 1, "BOB has results in the Hall of Fame already"},
      {{"--rename", "LEAGUE LOU", "LOU"}, 1, "game 2 is a league game"},
      {{"--rename", "THE COMPUTER", "HAL"}, 1, "THE COMPUTER is the computer's seat in game 3"},
      {{"--rename", "NOBODY", "SOMEBODY"}, 1, "NOBODY plays no game here and has no result"},
      {{"--rename", "JOHN DOE"}, 64, nullptr},
  };
  const std::map<std::string, std::string> files = Folder(dir);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args.back());
    testing::Finished run = Mvkill(dir, row.args);
    EXPECT_EQ(run.status, row.status) << run.output;
    if (row.says) {
      EXPECT_THAT(run.output, HasSubstr(row.says));
      EXPECT_THAT(run.output, EndsWith("; nothing was changed\n"));
    }
    EXPECT_EQ(Folder(dir), files);
  }
}

// A caller in any game keeps the whole folder busy for --rename.
TEST(SysopRename, ACallerInAGameKeepsTheFolderBusy) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", testing::ConfigText{}.Text());
  testing::WriteGame(dir, 1, GameInPlayToday("JOHN DOE", "JANE ROE"));
  testing::WriteGame(dir, 2, GameInPlayToday("ALAN", "BOB"));
  testing::WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1"), Entry("ALAN", "BOB", "PL1")});
  testing::DoorProcess door(dir.path(), "ALAN", 1);
  ASSERT_TRUE(door.started());
  door.Type("\r\r");
  ASSERT_TRUE(door.WaitFor(testing::kCommandPrompt)) << door.output();
  door.Type("M\r2\r");
  ASSERT_TRUE(door.WaitFor("(ENTER)=Quit ? ")) << door.output();
  const std::map<std::string, std::string> files = Folder(dir);
  testing::Finished busy = Mvkill(dir, {"--rename", "JOHN DOE", "JOHN SMITH", "--test-pause", "1"});
  EXPECT_EQ(busy.status, 3) << busy.output;
  EXPECT_THAT(busy.output, HasSubstr("the game folder is busy"));
  EXPECT_EQ(Folder(dir), files);
  door.Type("\r");
  ASSERT_TRUE(door.WaitFor(testing::kCommandPrompt, 2)) << door.output();
  door.Finish();
}

}  // namespace
}  // namespace marvolen
