// The caller's picture never depends on how the writer encodes it: the real marvo34 plays the
// same scripted call twice on a pty, once with its careful encoding and once with the classic one
// (the hidden --classic-encoding), and a terminal emulator (python3-pyte, driven by
// terminal_pictures.py beside this file) must show the same screen, characters, colours and
// cursor, after every step: the menu, help and listing pages, colour off and on, refusals that
// scroll the screen and the board drawn again after them (a move, then R), a capture that crowns,
// and a live game against the computer. In 80 x 24 (DOOR.SYS) and 80 x 50 (BBSDEV.DRP) in
// colour, in UTF-8, and in plain text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

// pyte is Debian's python3-pyte, for the system's python only.
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kScript = MARVOLEN_FIXTURES "/../e2e/terminal_pictures.py";
constexpr const char* kCaller = "JOHN DOE";

// The caller's games: 1 from the start (the refusals, the redraw, a step), 2 a capture onto the
// crowning row with a piece of the opponent left, and enough others for several listing pages.
void WriteGames(const TempDir& dir) {
  using testing::GameInPlay;
  testing::WriteGame(dir, 1, GameInPlay(kCaller, "JANE ROE"));
  GameRecord crowning = GameInPlay(kCaller, "JANE ROE");
  crowning.board = Board{};
  // Board::at(column, row), row 0 the H row at the foot.
  crowning.board.at(1, 5) = kWhiteMan;  // C1
  crowning.board.at(2, 6) = kBlueMan;   // B2, taken on the way to A3
  crowning.board.at(5, 3) = kBlueMan;   // E5
  crowning.board.at(1, 1) = kWhiteMan;  // G1
  crowning.Player1Pieces = 2;
  crowning.Player2Pieces = 2;
  testing::WriteGame(dir, 2, crowning);
  std::vector<IndexEntry> entries = {testing::Entry(kCaller, "JANE ROE", "PL1"),
                                     testing::Entry(kCaller, "JANE ROE", "PL1")};
  const char* const names[] = {"ALICE COOPER", "BOB DYLAN", "CAROLE KING", "DAVID BOWIE"};
  for (int number = 3; number <= 60; ++number) {
    std::string one = names[number % 4];
    std::string two = number % 5 == 0 ? "**" : names[(number + 1) % 4];
    testing::WriteGame(dir, number, two == "**" ? testing::NewGame(one) : GameInPlay(one, two));
    entries.push_back(two == "**" ? testing::Waiting(one)
                                  : testing::Entry(one, two, number % 2 ? "PL1" : "PL2",
                                                   std::to_string(number % 30)));
  }
  testing::WriteIndex(dir, entries);
}

// DOOR.SYS for a caller whose screen is `rows` high (its page length, line 21).
std::string DoorSys(int rows, bool colour) {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM0:";
  lines[1] = "38400";
  lines[3] = "1";
  lines[9] = kCaller;
  lines[17] = "3600";
  lines[18] = "60";
  lines[19] = colour ? "GR" : "NG";
  lines[20] = std::to_string(rows);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// BBSDEV.DRP for the same caller on stdio, `rows` high (line 7).
std::string BbsDev(int rows) {
  return "1.0\nstdio\n0\n" + std::string(kCaller) + "\nkey-1\n80\n" + std::to_string(rows) +
         "\nY\nN\n\n\nCP437\nen\nThe Test BBS\nThe Test BBS\nSysop\n60\n1\n";
}

bool PyteInstalled() {
  std::string command = std::string(kPython) + " -c 'import pyte' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST(TerminalPictures, TheClassicAndTheCarefulEncodingDrawTheSameScreens) {
  if (!PyteInstalled()) {
    // CI installs it (.ci/run); there a missing emulator is a failure, not a skip.
    if (std::getenv("MARVOLEN_CI") != nullptr) FAIL() << kPython << " cannot import pyte";
    GTEST_SKIP() << "python3-pyte is not installed for " << kPython << " (.ci/run installs it)";
  }
  TempDir dir;
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "The Picture BBS",
                                                .sysop_first = "Pic",
                                                .sysop_last = "Sysop",
                                                .chat_lines = {"Hi"}}
                                .Text());
  // Every page is answered, so the live game starts at once.
  dir.Write("MARVOLEN.INI", "[computer]\nanswer_pages = always\n");
  WriteGames(dir);
  // The instructions over four pages, with a line in the sysop's own colours.
  std::ifstream sample(MARVOLEN_SAMPLES "/MARVOLEN.INS", std::ios::binary);
  std::string help((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(help.empty());
  dir.Write("MARVOLEN.INS", help + "\x1b[1;33mGold\x1b[0m rules and \x1b[44m blue \x1b[0m\r\n");
  dir.Write("DOOR.SYS", DoorSys(24, true));
  dir.Write("DOORPLN.SYS", DoorSys(24, false));
  dir.Write("BBSDEV.DRP", BbsDev(50));
  std::string command = std::string(kPython) + " " + kScript + " " + testing::kDoorProgram + " " +
                        dir.path() + " > " + dir.File("report.txt") + " 2>&1";
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << dir.Read("report.txt");
  EXPECT_THAT(dir.Read("report.txt"), ::testing::HasSubstr("identical"));
  if (const char* keep = std::getenv("MARVOLEN_PICTURES")) {
    // The directory of the four calls, with the report, for a look at what differs.
    std::system(("cp -r " + dir.path() + "/. " + keep).c_str());
  }
}

}  // namespace
}  // namespace marvolen
