/*
 * Runs ViewGameCommand with scripted replies and checks the prompt, the list of pairings and the
 * drawing of a game. LoadGames must run first, because the command checks the typed number against
 * the loaded table and prints the pairings from it, and it reads a game file when a valid number
 * is chosen. A refused number, a list or a drawn game leads back to the prompt, so those scripts
 * end with Enter, while a missing or damaged file ends the visit at the menu.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "lobby/view_game.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::Entry;
using testing::GameInPlay;
using testing::SessionFixture;
using testing::WriteGame;
using testing::WriteIndex;

// Includes the colour mark, so it is for comparison with Transcript() and not with Screen().
const std::string kPrompt =
    "\n{cyan}See a Game in Progress --- Please choose an Option\n"
    "(L)ist Players, (ENTER)=Quit to Menu, or Enter Game # ? ";

// Names both players after the game number, so a test can tell from the text which game was shown.
// The index is written once the entries are complete and is then loaded; the return type is void
// because ASSERT_TRUE needs it.
void LoadGames(SessionFixture& f, int count) {
  std::vector<IndexEntry> entries;
  for (int game = 1; game <= count; ++game) {
    std::string one = "P" + std::to_string(game);
    entries.push_back(Entry(one, "Q" + std::to_string(game), "PL1"));
    WriteGame(f.dir, game, GameInPlay(one, "Q" + std::to_string(game)));
  }
  WriteIndex(f.dir, entries);
  ASSERT_TRUE(LoadGameIndex(*f.files, f.context.table).ok());
}

TEST(ViewGame, RefusesNumbersOutsideTheTable) {
  // With three games, 4 is the first number too high. "3.6" is refused as well, so the fraction is
  // not simply cut off to give the valid number 3.
  for (const char* reply : {"abc", "0", "4", "-1", "99999", "3.6"}) {
    SCOPED_TRACE(reply);
    SessionFixture f;
    LoadGames(f, 3);
    f.door.Type({reply, ""});
    Next next = ViewGameCommand(f.context);

    EXPECT_EQ(next, Next::kMenu);
    // The error is followed by a second prompt, and the last newline is the echo of the Enter that
    // leaves it.
    EXPECT_EQ(f.door.Transcript(),
              kPrompt + reply +
                  "\n\n<alert><entry-error>{red}Tsk Tsk Tsk!  That's an invalid game "
                  "number, JOHN\n" +
                  "\n{cyan}See a Game in Progress --- Please choose an Option\n"
                  "(L)ist Players, (ENTER)=Quit to Menu, or Enter Game # ? \n");
  }
}

TEST(ViewGame, DrawsGameOneHundredAndAsksAgain) {
  SessionFixture f;
  LoadGames(f, 100);
  f.door.Type({"100", ""});
  Next next = ViewGameCommand(f.context);

  EXPECT_EQ(next, Next::kMenu);
  EXPECT_EQ(f.door.Count(EventKind::kClear), 1u);
  std::string screen = f.door.Screen();
  // The form feed is the screen being cleared before the board. The later searches start at this
  // position, so they cannot match text printed before the game was loaded.
  std::size_t loading = screen.find("100\n\nLoading Game information .\f");
  ASSERT_NE(loading, std::string::npos);
  std::size_t board = screen.find("P100", loading);
  EXPECT_NE(board, std::string::npos);
  EXPECT_NE(screen.find("See a Game in Progress", loading), std::string::npos);
  // The record stays in the context after drawing.
  EXPECT_EQ(f.context.game, GameInPlay("P100", "Q100"));
  EXPECT_EQ(f.door.Unread(), 0u);
}

TEST(ViewGame, ListsThePairingsOfTheTableAsLastLoaded) {
  SessionFixture f;
  LoadGames(f, 2);
  // The index on disk gains a third game after the load. It must not show up in the list, which
  // proves that the command does not read the index again.
  WriteIndex(f.dir,
             {Entry("P1", "Q1", "PL1"), Entry("P2", "Q2", "PL1"), Entry("NEW", "**", "---")});
  f.door.Type({"l", ""});
  ViewGameCommand(f.context);

  EXPECT_EQ(f.door.Screen(),
            "\nSee a Game in Progress --- Please choose an Option\n"
            "(L)ist Players, (ENTER)=Quit to Menu, or Enter Game # ? l\n"
            "\n"
            "Game [ 1 ] is (P1) vs. (Q1)\n"
            "Game [ 2 ] is (P2) vs. (Q2)\n"
            "\nSee a Game in Progress --- Please choose an Option\n"
            "(L)ist Players, (ENTER)=Quit to Menu, or Enter Game # ? \n");
}

TEST(ViewGame, TheListPausesEveryTwentyLines) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;  // "L", the page answers, then Enter at the prompt
    std::size_t pairings;
  };
  // With 45 games the list pauses after 20 and 40 lines, which takes "L", two page answers and the
  // final Enter. An N at the first pause leaves 20 lines shown.
  const Case cases[] = {
      {"on to the end", {"L", "", "", ""}, 45},
      {"N at the first pause", {"L", "N", ""}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    LoadGames(f, 45);
    for (const std::string& reply : c.replies) f.door.Type(reply);
    ViewGameCommand(f.context);
    std::size_t pairings = 0;
    for (const ScriptEvent& event : f.door.events()) {
      // Pairings arrive as prompt events. rfind with position 0 tests for a prefix, which keeps
      // the command's own prompt out of the count.
      if (event.kind == EventKind::kPrompt && event.text.rfind("Game [", 0) == 0) ++pairings;
    }
    EXPECT_EQ(pairings, c.pairings);
    // Two replies are not page answers, the "L" and the closing Enter, so the rest equals the
    // number of pauses.
    EXPECT_EQ(f.door.Count(EventKind::kMore), c.replies.size() - 2);
    EXPECT_EQ(f.door.Unread(), 0u);
  }
}

TEST(ViewGame, AMissingGameFileSendsTheCallerToTheMenu) {
  SessionFixture f;
  LoadGames(f, 3);
  // Removed after the load, so the number is still accepted and the failure comes at the opening.
  // Trying to open the file must not create it.
  std::remove(f.dir.File("MARVOLEN.002").c_str());
  f.door.Type({"2", ""});
  Next next = ViewGameCommand(f.context);

  EXPECT_EQ(next, Next::kMenu);
  EXPECT_EQ(f.door.Transcript(),
            kPrompt +
                "2\n\n{green}Loading Game information .<alert>"
                "Whoops!  I can't seem to locate that game file, please tell your Sysop!\n"
                "<key>");
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.002"));
}

TEST(ViewGame, ADamagedGameFileIsReported) {
  SessionFixture f;
  LoadGames(f, 3);
  // The file can be read, but its bytes do not form a valid record. The board must not be drawn,
  // hence no clear event, and the bytes must stay for the Sysop to look at.
  f.dir.Write("MARVOLEN.003", std::string(362, '\xff'));
  f.door.Type({"3", ""});
  Next next = ViewGameCommand(f.context);

  EXPECT_EQ(next, Next::kMenu);
  EXPECT_THAT(f.door.Screen(), HasSubstr("That game file is damaged, please tell your Sysop!"));
  EXPECT_EQ(f.door.Count(EventKind::kClear), 0u);
  EXPECT_EQ(f.dir.Read("MARVOLEN.003"), std::string(362, '\xff'));
}

}  // namespace
}  // namespace marvolen
