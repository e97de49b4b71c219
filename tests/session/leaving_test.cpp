/*
 * Runs the two commands that end a caller's session, GoodbyeCommand and QuitCommand, against a
 * scripted door and a temporary directory. A test sets up the fixture's config, state and files
 * first, because f.Run then carries the command through and returns its exit status. What the
 * caller saw is read back from f.door, and what was stored is read from f.dir. The Quit tests
 * start from a written index and follow it into the progress dots, the text bulletins, the web
 * page and the log.
 */
#include "door/leaving.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "game/game_history.h"
#include "game/game_index.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::SessionFixture;

// Writes only the index, as packed entries back to back with no game files behind them. The names
// carry their number, so a test can tell which entry reached the output: entry 3 is "PLAYER 3".
void WriteIndex(SessionFixture& f, int games) {
  std::string bytes;
  for (int game = 1; game <= games; ++game) {
    bytes += PackIndexEntry(IndexEntry{"PLAYER " + std::to_string(game), "**", "---", "0", 2});
  }
  f.dir.Write("MARVOLEN.NDX", bytes);
}

TEST(Goodbye, ThanksLogsAndHangsUp) {
  SessionFixture f;
  int status = f.Run([&] { GoodbyeCommand(f.context); });
  EXPECT_EQ(status, kExitNormal);
  // Transcript() keeps colours and door actions as tags, so this also pins the order: text first,
  // then the hangup, then the exit. Screen(), used further down, gives the plain text.
  EXPECT_EQ(f.door.Transcript(), "\n{white}Thanks for calling!\n\n<hangup><exit 0>");
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"), "Node 1: Caller used (G)oodbye Option in Door\r\n");
}

TEST(Goodbye, OnTheBbssOwnLineSaysThatTheBbsKeepsIt) {
  SessionFixture f;
  // The flag adds a notice and a second log line, but the hangup step and the normal exit status
  // stay the same.
  f.state.BbsKeepsLine = 1;
  int status = f.Run([&] { GoodbyeCommand(f.context); });
  EXPECT_EQ(status, kExitNormal);
  EXPECT_EQ(f.door.Transcript(),
            "\n{white}Thanks for calling!\n\n"
            "The door cannot hang up this line: log off at the BBS to hang up.\n<hangup><exit 0>");
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
            "Node 1: Caller used (G)oodbye Option in Door\r\n"
            "Node 1: The BBS kept the line: a door on standard I/O cannot hang up\r\n");
}

TEST(Quit, FarewellThenBothBulletinsWithTwoDotsAGame) {
  SessionFixture f;
  f.config.AsciiBulletin = "MVBULL.ASC";
  f.config.AnsiBulletin = "MVBULL.ANS";
  WriteIndex(f, 3);
  int status = f.Run([&] { QuitCommand(f.context); });
  EXPECT_EQ(status, kExitNormal);
  // The dots are one to begin with plus one per game for each bulletin: 1 + 3 * 2 = 7.
  EXPECT_EQ(f.door.Screen(),
            "\f\n\nThank you for playing Marvolen, brought to you by\nSYSOP SMITH\nand\n"
            "THE TEST BBS\n\n\nPlease wait while I update the scoreboard .......\n");
  std::string ascii = f.dir.Read("MVBULL.ASC");
  EXPECT_THAT(ascii, HasSubstr("  3 PLAYER 3"));
  EXPECT_THAT(f.dir.Read("MVBULL.ANS"), HasSubstr("\x1b[0;37;1m  3"));
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.LOG"));  // nothing is logged for Q
}

TEST(Quit, ADamagedIndexIsLogged) {
  SessionFixture f;
  WriteIndex(f, 2);
  // One stray byte after two whole entries: both must still load, and the leftover only earns a
  // log line.
  f.dir.Write("MARVOLEN.NDX", f.dir.Read("MARVOLEN.NDX") + "x");
  f.Run([&] { QuitCommand(f.context); });
  EXPECT_EQ(f.context.table.count, 2);
  EXPECT_THAT(f.dir.Read("MARVOLEN.LOG"), HasSubstr("MARVOLEN.NDX is damaged"));
}

TEST(Quit, NullBulletinsStillReadTheIndexAndWriteNothing) {
  SessionFixture f;
  WriteIndex(f, 2);
  int status = f.Run([&] { QuitCommand(f.context); });
  EXPECT_EQ(status, kExitNormal);
  EXPECT_THAT(f.door.Screen(), HasSubstr("Please wait while I update the scoreboard .\n"));
  EXPECT_EQ(f.context.table.count, 2);
  // A file of this name would mean that the setting had been used as a file name.
  EXPECT_FALSE(f.dir.Exists("NULL"));
}

std::set<std::string> FileNames(const testing::TempDir& dir) {
  std::set<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
    names.insert(file.path().filename().string());
  }
  return names;
}

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  // The search resumes one character after the last match, so overlapping matches count too: "aa"
  // is found twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

TEST(Quit, TheWebPageShowsTheBoardsOfTheGameFilesAndTheirLastTurns) {
  SessionFixture f;
  // Inside marvolen, a plain testing:: means the project's own helpers; GoogleTest's names need
  // the leading ::, as in the using lines above.
  testing::WriteIndex(f.dir,
                      {testing::Entry("ALPHA", "BRAVO", "PL2", " 7"), testing::Waiting("CHARLIE"),
                       testing::Entry("DELTA", "ECHO", "PL1", " 3"),
                       testing::Entry("FOXTROT", "GOLF", "PL1", " 1")});
  GameRecord first = testing::GameInPlay("ALPHA", "BRAVO");
  first.Turn = 2;
  first.MoveCount = 7;
  // The first index is the square's digit and the second counts rows up from H = 0. So (2, 2) is
  // F2, (3, 3) is E3 and (5, 7) is A5, the names expected in the page below.
  first.board.at(2, 2) = kEmpty;
  first.board.at(3, 3) = kWhiteMan;
  first.board.at(5, 7) = kWhiteKing;
  testing::WriteGame(f.dir, 1, first);
  testing::WriteGame(f.dir, 2, testing::NewGame("CHARLIE"));
  // Game 3's file holds another game (renumbered since the index was read); game 4 has none.
  testing::WriteGame(f.dir, 3, testing::GameInPlay("SOMEBODY", "ELSE"));
  // Agrees with the record above: turn 7 matches MoveCount, and the path F2 to E3 is the step
  // already made on the board.
  HistoryTurn last{7, 1, "12-19-2026", "21:14:05", TurnKind::kMove, {{2, 2}, {3, 3}}, ""};
  ASSERT_TRUE(AppendHistory(*f.files, 1, first, {last}).ok());

  // Without the setting, Q writes no page (the lock file is the index read's own).
  std::set<std::string> before = FileNames(f.dir);
  before.insert(kLockFileName);
  {
    // The run without the setting works on a copy, so f's directory is still unchanged when the
    // page is written from it.
    SessionFixture classic;
    for (const std::string& name : FileNames(f.dir)) classic.dir.Write(name, f.dir.Read(name));
    classic.Run([&] { QuitCommand(classic.context); });
    EXPECT_EQ(FileNames(classic.dir), before);
    EXPECT_THAT(classic.door.Screen(), HasSubstr("update the scoreboard .\n"));
  }

  f.context.extensions.web.html_bulletin = "games.html";
  f.context.extensions.history.keep = true;
  EXPECT_EQ(f.Run([&] { QuitCommand(f.context); }), kExitNormal);
  // One dot plus one for each of the four games, as the page is the only output here.
  EXPECT_THAT(f.door.Screen(), HasSubstr("update the scoreboard .....\n"));
  const std::string page = f.dir.Read("games.html");
  EXPECT_EQ(Count(page, "<svg class=\"board\""), 1);
  EXPECT_EQ(Count(page, "\" data-piece="), 24);
  EXPECT_THAT(page, HasSubstr("data-square=\"A5\" data-piece=\"W\""));
  EXPECT_THAT(page, HasSubstr("data-square=\"E3\" data-piece=\"w\""));
  EXPECT_THAT(page, HasSubstr("data-mark=\"F2\""));
  EXPECT_THAT(page, HasSubstr("<dd>12-01-26 09:00:00</dd>"));
  EXPECT_EQ(Count(page, "cannot be read just now"), 2);  // games 3 and 4
  EXPECT_THAT(page, HasSubstr("<li id=\"game-2\" class=\"waiting\">"));
  EXPECT_THAT(page, HasSubstr("THE TEST BBS"));
  EXPECT_THAT(page, HasSubstr("12-20-2026 10:00:00"));
  before.insert("games.html");
  // Comparing the whole set also catches a temporary file left beside the page.
  EXPECT_EQ(FileNames(f.dir), before);
}

// A result line a power cut left torn, ended by the next result: both bulletins and the page
// leave it out, and the log names it once for the three of them.
TEST(Quit, ATornScoreboardLineIsLeftOutAndLoggedOnce) {
  SessionFixture f;
  f.config.AsciiBulletin = "MVBULL.ASC";
  f.config.AnsiBulletin = "MVBULL.ANS";
  f.context.extensions.web.html_bulletin = "games.html";
  WriteIndex(f, 1);
  const std::string whole = "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n";
  f.dir.Write("MARVOLEN.SCR", "CHARLIE won the game Vs. DEL\r\n" + whole);
  EXPECT_EQ(f.Run([&] { QuitCommand(f.context); }), kExitNormal);
  for (const char* bulletin : {"MVBULL.ASC", "MVBULL.ANS"}) {
    const std::string text = f.dir.Read(bulletin);
    // The bulletin has to end with exactly the whole result. If the text were shorter than that,
    // the unsigned subtraction would wrap and substr would throw, which still fails the test.
    EXPECT_EQ(text.substr(text.size() - whole.size()), whole) << bulletin;
    EXPECT_THAT(text, Not(HasSubstr("CHARLIE"))) << bulletin;
  }
  EXPECT_THAT(f.dir.Read("games.html"), HasSubstr("ALPHA beat BRAVO"));
  EXPECT_THAT(f.dir.Read("games.html"), Not(HasSubstr("CHARLIE")));
  // Equality rather than a substring is what proves "once": a second report from another of the
  // three outputs would lengthen the log.
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
            "Node 1: MARVOLEN.SCR line 1 is not a whole result - left out: CHARLIE won the game "
            "Vs. DEL\r\n");
}

}  // namespace
}  // namespace marvolen
