// [access] words with the real marvo34: a caller who turns the board in words on with A keeps it
// for his next call, and every screen of that call (the menu, Y, L, V, the board at the start of
// a visit, the move dialogue in a chain of captures, the board after the capture and after a
// crowning, the live game) is printable text, CR and LF only, no box character, lines within 79
// columns, and says every fact of the board in the order a screen reader reads it (pyte's lines,
// top to bottom, where python3-pyte is installed). Without the setting a kept choice changes
// nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/line_split.h"
#include "game/game_record.h"
#include "tests/support/board_picture.h"
#include "tests/support/config_text.h"
#include "tests/support/door_call.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/todays_date.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::ChildProcess;
using testing::kCommandPrompt;
using testing::TempDir;

constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kOptionPrompt = "(ENTER)=Quit ? ";
constexpr const char* kWaitKey = "Press any key . . . ";
const std::vector<std::string> kPrompts = {
    "(60 min. left) Enter Marvolen Door Command? ", kWaitKey,
    "(L)ist Players, (ENTER)=Quit to Menu, or Enter Game # ? ",
    "(L)eave Message, (R)edraw, (G)ive up, Move  [i.e. A5-B6] (ENTER)=Quit ? ", " +TO "};

// JOHN DOE (WHITE) and JANE ROE in play on `rows`, WHITE to move after `moves` moves.
GameRecord Position(const std::vector<std::string>& rows, int moves) {
  GameRecord game = testing::GameInPlayToday("JOHN DOE", "JANE ROE");
  game.board = testing::Picture(rows);
  game.Player1Pieces = 0;
  game.Player2Pieces = 0;
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      if (game.board.at(column, row) > 0) ++game.Player1Pieces;
      if (game.board.at(column, row) < 0) ++game.Player2Pieces;
    }
  }
  game.Turn = kTurnPlayer1;
  game.MoveCount = static_cast<int16_t>(moves);
  return game;
}

// Game 1: F4 takes E3 and then C1 (or F2 takes E3); BLUE keeps its king on B4. Game 2: B2 is
// crowned on A1.
void WriteFolder(const TempDir& dir, const std::string& ini) {
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.chat_lines = {"Hi there"}}.Text());
  dir.Write("MARVOLEN.INI", ini);
  testing::WriteGame(dir, 1,
                     Position({"........", "....B...", ".b......", "........", "...b....",
                               "..w.w...", "........", "........"},
                              24));
  testing::WriteGame(dir, 2,
                     Position({"........", "..w.....", "........", "........", "........",
                               "........", "........", "......b."},
                              9));
  testing::WriteIndex(dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", " 24"),
                            testing::Entry("JOHN DOE", "JANE ROE", "PL1", " 9")});
}

const char kWordsIni[] = "[access]\r\nwords = yes\r\n[computer]\r\nanswer_pages = always\r\n";

// The door for JOHN DOE, its pauses a millisecond a second (the page's dots).
struct WordsCall {
  explicit WordsCall(const TempDir& dir)
      : door(
            [&] {
              dir.Write("door32.1", testing::Door32Sys("JOHN DOE", 1));
              return dir.path();
            }(),
            {testing::kDoorProgram, "-d", "door32.1", "--test-pause", "1"}) {}

  // Types `keys` and returns what the caller sees until `until` has been shown `times` more.
  std::string Step(const std::string& keys, const std::string& until, int times = 1) {
    const std::size_t from = door.output().size();
    int before = 0;
    for (std::size_t at = door.output().find(until); at != std::string::npos;
         at = door.output().find(until, at + until.size())) {
      ++before;
    }
    door.Type(keys);
    EXPECT_TRUE(door.WaitFor(until, before + times)) << door.output().substr(from);
    return door.output().substr(from);
  }

  ChildProcess door;
};

bool PyteInstalled() {
  return std::system((std::string(kPython) + " -c 'import pyte' >/dev/null 2>&1").c_str()) == 0;
}

// The screen as a screen reader reads it: a terminal emulator's lines, top to bottom, the screen
// tall enough to hold all of it.
std::vector<std::string> ReaderLines(const TempDir& dir, const std::string& screen) {
  if (!PyteInstalled()) return SplitLines(screen);
  dir.Write("screen.bin", screen);
  const std::string script =
      "import sys, pyte\n"
      "data = open(sys.argv[1], 'rb').read().decode('cp437')\n"
      "screen = pyte.Screen(80, data.count('\\n') + 2)\n"
      "pyte.Stream(screen).feed(data)\n"
      "print('\\n'.join(line.rstrip() for line in screen.display))\n";
  dir.Write("reader.py", script);
  const std::string command = std::string(kPython) + " " + dir.File("reader.py") + " " +
                              dir.File("screen.bin") + " > " + dir.File("lines.txt");
  EXPECT_EQ(std::system(command.c_str()), 0);
  return SplitLines(dir.Read("lines.txt"));
}

// What no screen read in words holds: a byte below 32 but CR and LF (no escape, no bell, no
// clear), a box-drawing character of CP437 (176-223) or its UTF-8 form (U+2500-U+259F), or a
// line wider than 79 columns.
void ExpectPlainWords(const std::string& screen) {
  for (unsigned char byte : screen) {
    ASSERT_TRUE(byte >= 32 || byte == '\r' || byte == '\n') << "byte " << int{byte};
    ASSERT_FALSE(byte >= 176 && byte <= 223) << "box byte " << int{byte};
  }
  EXPECT_THAT(screen, Not(HasSubstr("\xE2\x94")));
  EXPECT_THAT(screen, Not(HasSubstr("\xE2\x95")));
  EXPECT_THAT(screen, Not(HasSubstr("\xE2\x96")));
  for (const std::string& line : SplitLines(screen)) EXPECT_LE(line.size(), 79u) << line;
}

// Each of `facts` is read after the one before it.
void ExpectReadInOrder(const std::vector<std::string>& lines,
                       const std::vector<std::string>& facts) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  std::size_t at = 0;
  for (const std::string& fact : facts) {
    const std::size_t found = text.find(fact, at);
    ASSERT_NE(found, std::string::npos) << "\"" << fact << "\" not read after what came before:\n"
                                        << text.substr(0, at) << "<<here>>" << text.substr(at);
    at = found + fact.size();
  }
}

TEST(WordsBoard, EveryScreenOfACallInWordsIsPlainTextThatReadsInOrder) {
  TempDir dir;
  WriteFolder(dir, kWordsIni);
  // The first call turns it on; the menu is drawn again in words.
  {
    WordsCall call(dir);
    call.Step("\r\r", kCommandPrompt);
    ExpectPlainWords(call.Step("A\r", kCommandPrompt));
    call.door.Finish();
  }
  EXPECT_EQ(dir.Read("MARVOLEN.ACC"), "JOHN DOE\r\n");

  const std::string game1 = "Game 1, JOHN DOE (WHITE, home at the bottom)";
  const std::string pieces1[] = {"WHITE men: F2, F4.", "WHITE kings: none.", "BLUE men: C1, E3.",
                                 "BLUE kings: B4."};
  const std::string last1 = "Last move: BLUE at 09:00 on " + testing::TodaysDate2() + ".";
  struct Screen {
    const char* name;
    std::string keys;
    std::string until;
    int times;
    std::vector<std::string> facts;  // in the order they are read
  } screens[] = {
      {"the start and the menu",
       "\r\r",
       kCommandPrompt,
       1,
       {"Yo! It's your move in game: 1, 2, that's it.", "[A]ccessible board On/Off",
        "[B]egin a new game and wait", "[Y]our current Game Status"}},
      {"Y", "Y\r", kWaitKey, 1, {"Yo! It's your move in game: 1, 2, that's it."}},
      {"L",
       "\rL\r",
       kWaitKey,
       1,
       {"Game Status as of", "Game, Player One, Player Two, Next, Moves",
        "1, JOHN DOE, JANE ROE, PL1, 24", "2, JOHN DOE, JANE ROE, PL1, 9"}},
      // A game number refused first: its alert rings no bell.
      {"V",
       "\rV\r0\r1\r",
       "Enter Game # ? ",
       3,
       {"Tsk Tsk Tsk!  That's an invalid game number, JOHN", game1,
        "against JANE ROE (BLUE, home at the top).", "24 moves made.", "Your move.", pieces1[0],
        pieces1[1], pieces1[2], pieces1[3], last1, "Your moves: F2-E1, F4-E5.",
        "Captures: F2xD4, F4xD2, F4xD2xB0."}},
      {"the board at the start of a visit",
       "\rM\r1\r",
       kOptionPrompt,
       1,
       {game1, "24 moves made.", "Your move.", pieces1[0], pieces1[1], pieces1[2], pieces1[3],
        last1, "Your moves: F2-E1, F4-E5.", "Captures: F2xD4, F4xD2, F4xD2xB0.",
        "Select an Option:", "(L)eave Message, (R)edraw, (G)ive up, Move  [i.e. A5-B6]"}},
      {"the first jump of a chain", "F4-D2\r", " +TO ", 1, {"F4-D2", " +TO"}},
      {"the second jump", "B0\r", " +TO ", 1, {"B0", " +TO"}},
      {"the board after the capture",
       "\r",
       kOptionPrompt,
       1,
       {game1, "25 moves made.", "JANE ROE (BLUE) to move.", "WHITE men: B0, F2.",
        "WHITE kings: none.", "BLUE men: none.", "BLUE kings: B4.", "Last move: WHITE F4-D2-B0 at",
        "Select an Option:"}},
      {"the save", "\r", kCommandPrompt, 1, {"Saving your game information"}},
      {"the board after a crowning",
       "M\r2\rB2-A1\r",
       kOptionPrompt,
       2,
       {"Game 2, JOHN DOE", "10 moves made.", "JANE ROE (BLUE) to move.", "WHITE men: none.",
        "WHITE kings: A1.", "BLUE men: H6.", "BLUE kings: none.", "Last move: WHITE B2-A1 at"}},
      {"the live game",
       "\rP\r",
       kOptionPrompt,
       1,
       {"Sysop CHAT active at", "Hi there", "Live game, JOHN DOE (WHITE, home at the bottom)",
        "0 moves made.", "SYSOP SMITH (BLUE) to move.", "The computer moves ", "1 move made.",
        "Your move.", "WHITE men: F0, F2, F4, F6, G1, G3, G5, G7, H0, H2, H4, H6.",
        "Last move: BLUE ", "Your moves: ", "Captures: none.", "Select an Option:"}},
      {"giving the live game up",
       "G\r\r",
       kCommandPrompt,
       1,
       {"Are you sure [Y/n] ?", "Okay... thanks for playing!"}},
  };
  WordsCall call(dir);
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    const std::string seen = call.Step(screen.keys, screen.until, screen.times);
    ExpectPlainWords(seen);
    // The call waits at a prompt that stands at the start of its line and ends with a blank.
    const std::string prompt_line = seen.substr(seen.rfind('\n') + 1);
    EXPECT_THAT(kPrompts, ::testing::Contains(prompt_line));
    ExpectReadInOrder(ReaderLines(dir, seen), screen.facts);
  }
  call.door.Finish();
  EXPECT_EQ(testing::GameOnDisk(dir, 1).MoveCount, 25);
  EXPECT_EQ(testing::GameOnDisk(dir, 2).board.at(1, 7), kWhiteKing);
}

// A kept choice does nothing without the setting: the classic menu with its rule, no A.
TEST(WordsBoard, WithoutTheSettingAKeptChoiceChangesNothing) {
  TempDir dir;
  WriteFolder(dir, "[computer]\r\nanswer_pages = always\r\n");
  dir.Write("MARVOLEN.ACC", "JOHN DOE\r\n");
  const std::string seen = testing::CallAtPrompt(dir, "JOHN DOE", 1, "A\r");
  EXPECT_THAT(seen, HasSubstr(std::string(79, '\xCD')));
  EXPECT_THAT(seen, Not(HasSubstr("[A]ccessible")));
  EXPECT_THAT(seen, HasSubstr("Command not understood."));
  EXPECT_EQ(dir.Read("MARVOLEN.ACC"), "JOHN DOE\r\n");
}

}  // namespace
}  // namespace marvolen
