/*
 * Checks the door's main menu and its start-up by comparing whole screens, log files and console
 * text. The menu tests call ShowMenu, CommandPrompt or RunMenu on a ready session; the start-up
 * tests write configuration files and call RunDoor, which reads them and, if they are sound, goes
 * on to the menu. No script quits the door, so a menu loop ends when the typed replies run out,
 * with kExitDropped. Start-up faults are told to three audiences, the caller, the log and the
 * sysop's console, and the tests pin down what each of them gets.
 */
#include "door/menu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "door/startup.h"
#include "tests/support/config_text.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::SessionFixture;

// The whole text is compared, spaces included, so a change to any menu line has to be made here
// too. The rule is 79 characters, written as three rows of 20 and one of 19, the same length that
// Rule() builds.
const char kFullMenu[] =
    "\f\n"
    "THE TEST BBS                                              (c) Marvolen Software\n"
    "12-20-2026                                                              10:00:00\n"
    "\n"
    "Marvolen Ver 3.4\n"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\n"
    "\n"
    "[B]egin a new game and wait\n"
    "[C]olor On/Off\n"
    "[G]oobye (Hang Up)\n"
    "[H]elp with this Door\n"
    "[J]oin a Game waiting for a player\n"
    "[L]ist the current Games, Players & who's move\n"
    "[M]ake a move in a Game\n"
    "[P]age Sysop for a Game\n"
    "[Q]uit and Exit to BBS\n"
    "[V]iew a Game\n"
    "[X]pert Mode On/Off\n"
    "[Y]our current Game Status\n";

// The 60 minutes come from the fixture. There is no line end because the reply is echoed right
// behind the prompt.
const char kPrompt[] = "\n(60 min. left) Enter Marvolen Door Command? ";
const char kRefused[] = "Command not understood.  Please try again . . . \n";

std::string Rule() { return std::string(79, '\xCD'); }

TEST(Menu, FullMenuAndPromptExactly) {
  SessionFixture f;
  // Nothing has been typed, so the first read at the prompt ends the session. The screen therefore
  // holds one menu and one prompt.
  int status = f.Run([&] { RunMenu(f.context); });
  EXPECT_EQ(status, kExitDropped);
  EXPECT_EQ(f.door.Screen(), std::string(kFullMenu) + kPrompt);
}

TEST(Menu, ColoursAndHintsOfTheFullMenu) {
  SessionFixture f;
  f.Run([&] { ShowMenu(f.context); });
  // Transcript keeps the colour and hint marks that Screen leaves out, so colours can be checked
  // only here.
  std::string transcript = f.door.Transcript();
  EXPECT_THAT(transcript, HasSubstr("10:00:00\n\n<heading>Marvolen Ver 3.4\n{green}" + Rule()));
  EXPECT_THAT(transcript,
              HasSubstr("<menu>[B]egin a new game and wait\n<menu>{cyan}[C]olor On/Off\n"));
  EXPECT_EQ(f.door.Count(EventKind::kClear), 1u);
}

// Each line in the colour the command's row names (the rule before it is green).
TEST(Menu, EveryLineInItsColour) {
  SessionFixture f;
  f.Run([&] { ShowMenu(f.context); });
  EXPECT_THAT(f.door.Transcript(),
              HasSubstr("\n\n<menu>[B]egin a new game and wait\n"
                        "<menu>{cyan}[C]olor On/Off\n"
                        "<menu>{magenta}[G]oobye (Hang Up)\n"
                        "<menu>{green}[H]elp with this Door\n"
                        "<menu>{white}[J]oin a Game waiting for a player\n"
                        "<menu>{cyan}[L]ist the current Games, Players & who's move\n"
                        "<menu>{magenta}[M]ake a move in a Game\n"
                        "<menu>{green}[P]age Sysop for a Game\n"
                        "<menu>{white}[Q]uit and Exit to BBS\n"
                        "<menu>{cyan}[V]iew a Game\n"
                        "<menu>{magenta}[X]pert Mode On/Off\n"
                        "<menu>{green}[Y]our current Game Status\n"));
}

// The short form drops the board name, the date and the credits and starts with the heading right
// after the clear.
TEST(Menu, ShortMenu) {
  SessionFixture f;
  f.context.ExpertMode = 1;
  f.Run([&] { ShowMenu(f.context); });
  EXPECT_EQ(f.door.Screen(), "\fMarvolen Ver 3.4\n" + Rule() +
                                 "\n\n| B | C | G | Help | J | L | M | P | Q | V | X | Y |\n");
}

// 57 characters of name, one space and the 21 of the credits make 79, the same width as the rule.
// A longer name would push the line past it.
TEST(Menu, ALongBoardNameIsCutToFiftySevenWithOneSpaceBeforeTheCredits) {
  SessionFixture f;
  f.state.BbsName = std::string(57, 'N');  // start-up has cut the 70 characters to 57
  f.Run([&] { ShowMenu(f.context); });
  EXPECT_THAT(f.door.Screen(), HasSubstr(std::string(57, 'N') + " (c) Marvolen Software\n"));
}

TEST(Menu, PromptShowsTheMinutesLeft) {
  SessionFixture f;
  f.state.MinutesLeft = 5;
  f.door.Type("?");
  f.Run([&] { CommandPrompt(f.context); });
  EXPECT_EQ(f.door.Screen(), "\n(5 min. left) Enter Marvolen Door Command? ?\n");
}

// Only the exact capital letter is a command: "h", "x", "HELP" and "H " with its trailing space
// are all refused. After a refusal the prompt comes back alone, without a new menu.
TEST(Menu, RepliesAreComparedWholeAndUnconverted) {
  for (const char* reply : {"HELP", "H ", "", "h", "x", "Z"}) {
    SCOPED_TRACE(reply);
    SessionFixture f;
    f.door.Type(reply);
    f.Run([&] { RunMenu(f.context); });
    EXPECT_EQ(f.door.Screen(),
              std::string(kFullMenu) + kPrompt + reply + "\n" + kRefused + kPrompt);
  }
}

// X and C are both sent twice, so expert mode and colour end at 0 again. C changes its setting
// without drawing the menu, which is why the expected tail shows two bare prompts after it.
TEST(Menu, QuestionMarkAndXRedrawAndCStaysAtThePrompt) {
  SessionFixture f;
  f.door.Type({"?", "X", "?", "X", "C", "C"});
  f.Run([&] { RunMenu(f.context); });
  EXPECT_EQ(f.door.Count(EventKind::kClear), 5u);  // start, ?, X (short), ? (short), X (full)
  EXPECT_EQ(f.context.ExpertMode, 0);
  EXPECT_EQ(f.state.ColorMode, 0);
  std::string screen = f.door.Screen();
  std::string tail =
      std::string(kPrompt) + "X\n" + kFullMenu + kPrompt + "C\n" + kPrompt + "C\n" + kPrompt;
  // Stops the test if the screen is too short; the unsigned subtraction in the next line would
  // wrap round and make substr throw.
  ASSERT_GE(screen.size(), tail.size());
  EXPECT_EQ(screen.substr(screen.size() - tail.size()), tail);
}

// The 70-character board name from the configuration must appear cut to 57. The library's note is
// set before the run but has to follow the entry line in the log.
TEST(Startup, BannerLogLineAndMenu) {
  SessionFixture f;
  f.dir.Write("MARVOLEN.CFG",
              "DEFAULT\r\n" + std::string(70, 'B') +
                  "\r\nSysop\r\nSmith\r\nDEFAULT\r\n250\r\nNULL\r\nNULL\r\nHello, there\r\n");
  f.state.LibraryActive = 0;
  f.door.Type({"", ""});  // the key waits of the banner and of the status report
  f.state.LibraryNotes = {"DOOR.SYS: lines 21-52 missing"};
  int status =
      RunDoor(DoorParts{f.door, f.trap, *f.files, f.clock, f.random, f.console}, "MARVOLEN.CFG");
  EXPECT_EQ(status, kExitDropped);
  std::string screen = f.door.Screen();
  std::string bbs(57, 'B');
  // The comparison ends where "Courtesy" begins, so the rest of the banner is not fixed by this
  // test.
  EXPECT_EQ(screen.substr(0, screen.find("Courtesy")),
            "\f\nMarvolen Door Version 3.4\n\nNow running on another great BBS\n" + bbs + "\n\n");
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
            "Node 1: JOHN DOE entered Marvolen Door 12-20-2026 10:00:00\r\n"
            "Node 1: DOOR.SYS: lines 21-52 missing\r\n");
}

TEST(Startup, AConfigurationEndingEarlyIsReported) {
  SessionFixture f;
  f.dir.Write("MARVOLEN.CFG", "DEFAULT\r\nBBS\r\nSysop\r\nSmith\r\nDEFAULT\r\n10\r\n");
  f.state.LibraryActive = 0;
  int status =
      RunDoor(DoorParts{f.door, f.trap, *f.files, f.clock, f.random, f.console}, "MARVOLEN.CFG");
  EXPECT_EQ(status, kExitFatal);
  EXPECT_EQ(f.door.Screen(),
            "Input past end of file.\n"
            "Please notify SysOp: Program failure in Main Module of Marvolen.\n"
            "Error # 62 in line 1.\n");
  // The report is in the log too, saying what to fix; the sysop's console says it as well.
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
            "Node 1: Error # 62 in line 1 (start-up): Input past end of file. MARVOLEN.CFG ends "
            "before line 7 (lines 1 to 8 are needed)\r\n");
  EXPECT_EQ(f.console.str(),
            "marvo34: MARVOLEN.CFG ends before line 7 (lines 1 to 8 are needed)\n");
}

// The whole line has to be a number. "10 games" and "1e3" start with digits and are still refused,
// unlike a game number typed by a caller, where "3rd" passes as 3.
TEST(Startup, AMaxGamesThatIsNotAWholeNumberStopsTheDoorNamingLineSix) {
  // Taken as 0 it would tell every caller that there is no room, and to ask for a maintenance
  // run that cannot help.
  for (const char* value : {"ten", "10 games", "1e3"}) {
    SCOPED_TRACE(value);
    SessionFixture f;
    f.dir.Write("MARVOLEN.CFG", "DEFAULT\r\nBBS\r\nSysop\r\nSmith\r\nDEFAULT\r\n" +
                                    std::string(value) + "\r\nNULL\r\nNULL\r\n");
    f.door.Type({"", ""});
    int status =
        RunDoor(DoorParts{f.door, f.trap, *f.files, f.clock, f.random, f.console}, "MARVOLEN.CFG");
    EXPECT_EQ(status, kExitFatal);
    EXPECT_EQ(f.door.Screen(),
              "MaxGames in the configuration is not a whole number.\n"
              "Please notify SysOp: Program failure in Main Module of Marvolen.\n"
              "Error # 13 in line 1.\n");
    const std::string named = "MARVOLEN.CFG: line 6 (MaxGames) must be a whole number, not \"" +
                              std::string(value) + "\"";
    EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
              "Node 1: Error # 13 in line 1 (start-up): MaxGames in the configuration is not a "
              "whole number. " +
                  named + "\r\n");
    EXPECT_EQ(f.console.str(), "marvo34: " + named + "\n");
  }
}

// Without a configuration the run stops with kExitStartup, not kExitFatal, and the caller's screen
// stays empty.
TEST(Startup, AMissingConfigurationIsOneConsoleLine) {
  SessionFixture f;
  f.state.LibraryActive = 0;
  int status =
      RunDoor(DoorParts{f.door, f.trap, *f.files, f.clock, f.random, f.console}, "MARVOLEN.CFG");
  EXPECT_EQ(status, kExitStartup);
  EXPECT_THAT(f.console.str(), HasSubstr("MARVOLEN.CFG"));
  EXPECT_EQ(f.door.Screen(), "");
}

// A bad value and an unknown section do not stop the door. The setting below [nosuch] gets no line
// of its own, since the one for the section covers it.
TEST(Startup, ExtensionProblemsAreLoggedOnceAfterTheEntryLine) {
  SessionFixture f;
  f.dir.Write(
      "MARVOLEN.CFG",
      testing::ConfigText{.bbs_name = "BBS", .max_games = "10", .chat_lines = {"Hi"}}.Text());
  f.dir.Write("MARVOLEN.INI", "[history]\r\nkeep = sometimes\r\n[nosuch]\r\nx = 1\r\n");
  f.state.LibraryActive = 0;
  f.door.Type({"", ""});
  RunDoor(DoorParts{f.door, f.trap, *f.files, f.clock, f.random, f.console}, "MARVOLEN.CFG");
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
            "Node 1: JOHN DOE entered Marvolen Door 12-20-2026 10:00:00\r\n"
            "Node 1: MARVOLEN.INI line 2: [history] keep = \"sometimes\" is not yes or no, "
            "ignored\r\n"
            "Node 1: MARVOLEN.INI line 3: unknown section [nosuch], its settings are ignored\r\n");
}

// The first case names just the league and gets a single line, with no word about the directories.
// The second has an address and a link, so its two remaining faults are both listed. The third is
// complete and must add nothing to the log.
TEST(Startup, LeagueSettingsAreCheckedAsAWholeAndLoggedOnce) {
  struct Case {
    const char* name;
    std::string ini;
    std::string problems;  // the log after the entry line
  };
  const std::string link = "link = 21:1/100 0123456789abcdef0123\r\n";
  const Case cases[] = {
      {"half set up", "[interbbs]\r\nleague = DRAUGHTNET\r\n",
       "Node 1: MARVOLEN.INI: [interbbs] has no address link, league play stays off\r\n"},
      {"a hub that is no link, no directories",
       "[interbbs]\r\nleague = DRAUGHTNET\r\naddress = 21:1/101\r\n" + link + "hub = 21:1/99\r\n",
       "Node 1: MARVOLEN.INI: [interbbs] hub 21:1/99 is not one of the links\r\n"
       "Node 1: MARVOLEN.INI: [interbbs] needs outbound and inbound, the directories binkd "
       "uses\r\n"},
      {"sound",
       "[interbbs]\r\nleague = DRAUGHTNET\r\naddress = 21:1/101\r\n" + link +
           "outbound = /tmp/out\r\ninbound = /tmp/in\r\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    f.dir.Write(
        "MARVOLEN.CFG",
        testing::ConfigText{.bbs_name = "BBS", .max_games = "10", .chat_lines = {"Hi"}}.Text());
    f.dir.Write("MARVOLEN.INI", c.ini);
    f.state.LibraryActive = 0;
    f.door.Type({"", ""});
    RunDoor(DoorParts{f.door, f.trap, *f.files, f.clock, f.random, f.console}, "MARVOLEN.CFG");
    EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
              "Node 1: JOHN DOE entered Marvolen Door 12-20-2026 10:00:00\r\n" + c.problems);
    // The text after the address in the link line must not be copied into the log, whatever else
    // is reported about the section.
    EXPECT_THAT(f.dir.Read("MARVOLEN.LOG"), Not(HasSubstr("0123456789abcdef")));
  }
}

}  // namespace
}  // namespace marvolen
