#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "lobby/game_status.h"
#include "tests/support/league_games.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::Entry;
using testing::SessionFixture;
using testing::Waiting;
using testing::WriteIndex;

// [rules] days_per_move: the days left in each game where it is the caller's move, counted from
// the record's last save as the daily run counts them (the run is on 12-20-2026).
TEST(GameStatus, WithADeadlineEachMoveShowsTheDaysLeftAndTheLastDayIsAnAlert) {
  SessionFixture f;
  f.context.extensions.rules.days_per_move = 3;
  WriteIndex(f.dir, {Entry("JOHN DOE", "BRAVO", "PL1"), Entry("ALPHA", "JOHN DOE", "PL2"),
                     Entry("JOHN DOE", "CHARLIE", "PL1"), Entry("JOHN DOE", "DELTA", "PL1"),
                     Entry("JOHN DOE", "ECHO", "PL1")});
  // Days left are 3 minus the calendar days since the save. For 12-19 that gives 2, although 23:59
  // is barely ten hours before the run; 12-17 gives 0, shown as "today!"; 12-18 gives 1. The save
  // of 12-01 is long overdue and shows "today!" too, not a negative number.
  const char* last_moves[] = {"12-19-26 23:59:00", "12-17-26 08:00:00", nullptr,
                              "12-18-26 10:00:00", "12-01-26 10:00:00"};
  for (int n = 1; n <= 5; ++n) {
    // Game 3 is still listed as the caller's move, just without days and without a place in the
    // alert.
    if (last_moves[n - 1] == nullptr) continue;  // game 3's file is missing: no days shown
    // The opponent's name, and in game 2 even the caller's seat, differ from the index. The list
    // does not depend on them, since the index decides whose move it is.
    GameRecord game = testing::GameInPlay("JOHN DOE", "X");
    game.LastMoveTime = last_moves[n - 1];
    testing::WriteGame(f.dir, n, game);
  }
  f.door.Type("");
  GameStatusCommand(f.context);
  EXPECT_EQ(
      f.door.Transcript(),
      "\n{white}Searching your present status...\n\n"
      "{cyan}Yo! It's your move in game: 1 (2 days left), 2 (today!), 3, 4 (1 day left), "
      "5 (today!), that's it.\n"
      "<alert>{red}Hurry!  Your time to move runs out today in game: 2, 5, that's it.\n\n\n<key>");
}

// A league game has no deadline, so no days left and no alert, even on what would be its last day.
TEST(GameStatus, WithADeadlineALeagueGameShowsNoDaysLeft) {
  SessionFixture f;
  f.context.extensions.rules.days_per_move = 3;
  WriteIndex(f.dir, {Entry("JOHN DOE", "BOB", "PL1")});
  GameRecord game = testing::GameInPlay("JOHN DOE", "BOB");
  // The same date gives "(today!)" and an alert for game 2 in the test above.
  game.LastMoveTime = "12-17-26 08:00:00";
  testing::WriteGame(f.dir, 1, game);
  const LeagueGame league = testing::PlayingLeagueGame("JOHN DOE", "BOB");
  // The league file next to the game file is what turns the deadline off for game 1.
  f.dir.Write(LeagueFileName(1), FormatLeagueGame(league));
  f.door.Type("");
  GameStatusCommand(f.context);
  EXPECT_EQ(f.door.Transcript(),
            "\n{white}Searching your present status...\n\n"
            "{cyan}Yo! It's your move in game: 1, that's it.\n\n\n<key>");
}

TEST(GameStatus, ListsTheCallersMovesAndTheGamesThatNeedAPlayer) {
  struct Case {
    const char* name;
    std::vector<IndexEntry> entries;
    int max_games;
    std::string transcript;
  };
  const std::string searching = "\n{white}Searching your present status...\n\n";
  // In the first case game 3 counts because JOHN DOE is player one and the code is PL1, and game 5
  // because he is player two and the code is PL2. Games 2 and 4 wait for the opponent's move and
  // game 7 is finished. Game 8 is listed as needing a player even though it is the caller's own.
  const Case cases[] = {
      {"moves as player one and two, two games waiting",
       {Entry("ALPHA", "BRAVO", "PL1"), Entry("ALPHA", "JOHN DOE", "PL1"),
        Entry("JOHN DOE", "BRAVO", "PL1"), Entry("JOHN DOE", "BRAVO", "PL2"),
        Entry("CHARLIE", "JOHN DOE", "PL2"), Waiting("DELTA"), Entry("JOHN DOE", "ECHO", "W-1"),
        Waiting("JOHN DOE")},
       100,
       searching + "{cyan}Yo! It's your move in game: 3, 5, that's it.\n\n"
                   "{white}The following games need a Player to get going: 6, 8, and that's it.\n"
                   "\n<key>"},
      {"not the caller's move anywhere, nobody waiting",
       {Entry("JOHN DOE", "BRAVO", "PL2"), Entry("ALPHA", "JOHN DOE", "PL1")},
       100,
       searching + "{cyan}Gee!  It's not your move in any of our games today.\n\n\n<key>"},
      {"an empty index",
       {},
       100,
       searching + "{cyan}Gee!  It's not your move in any of our games today.\n\n\n<key>"},
      {"entries past MaxGames are not looked at",
       {Waiting("ALPHA"), Entry("JOHN DOE", "BRAVO", "PL1"), Entry("JOHN DOE", "BRAVO", "PL1")},
       2,
       searching + "{cyan}Yo! It's your move in game: 2, that's it.\n\n"
                   "{white}The following games need a Player to get going: 1, and that's it.\n"
                   "\n<key>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    // Limits the report and not the load: in the last case game 3 would be the caller's move but
    // is left out, while the table still counts three entries.
    f.config.MaxGames = c.max_games;
    WriteIndex(f.dir, c.entries);
    f.door.Type("");
    Next next = GameStatusCommand(f.context);

    EXPECT_EQ(next, Next::kMenu);
    EXPECT_EQ(f.door.Transcript(), c.transcript);
    EXPECT_EQ(f.context.table.count, static_cast<int>(c.entries.size()));
    // A report on an intact index writes no log.
    EXPECT_FALSE(f.dir.Exists(kLogFileName));
  }
}

// A long list of waiting games is broken after a comma, never inside a number, so that an
// 80-column screen does not wrap it: the lines, joined again, are the one line it would have been.
TEST(GameStatus, ALongWaitingListBreaksAfterACommaWithinEightyColumns) {
  struct Case {
    int waiting;  // games 1 to this wait for a player
    std::vector<std::string> lines;
  } cases[] = {
      // 80 columns: the classic single line.
      {6, {"The following games need a Player to get going: 1, 2, 3, 4, 5, 6, and that's it."}},
      // The tail no longer fits: it goes on alone.
      {7,
       {"The following games need a Player to get going: 1, 2, 3, 4, 5, 6, 7,", "and that's it."}},
      // Nor does the last number.
      {11,
       {"The following games need a Player to get going: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,",
        "11, and that's it."}},
      {100, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waiting);
    SessionFixture f;
    f.config.MaxGames = 100;
    std::vector<IndexEntry> entries;
    std::string one_line = "The following games need a Player to get going:";
    for (int n = 1; n <= c.waiting; ++n) {
      entries.push_back(Waiting("ALPHA"));
      one_line += " " + std::to_string(n) + ",";
    }
    one_line += " and that's it.";
    WriteIndex(f.dir, entries);
    f.door.Type("");
    GameStatusCommand(f.context);
    const std::string screen = f.door.Screen();
    const std::size_t from = screen.find("The following");
    ASSERT_NE(from, std::string::npos) << screen;
    std::vector<std::string> lines;
    for (std::size_t at = from, end; (end = screen.find('\n', at)) != at; at = end + 1) {
      lines.push_back(screen.substr(at, end - at));
    }
    if (!c.lines.empty()) {
      EXPECT_EQ(lines, c.lines);
    }
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 80u) << line;
      if (&line != &lines.back()) {
        EXPECT_TRUE(line.ends_with(',')) << line;
      }
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, one_line);
  }
}

TEST(GameStatus, AtStartUpTheStartUpCarriesOn) {
  SessionFixture f;
  WriteIndex(f.dir, {Waiting("ALPHA")});
  f.door.Type("");
  // With the start-up flag set, the caller still gets the report and its key wait, but the result
  // must differ from kMenu so that the start-up can continue. The table is left loaded for what
  // comes next.
  Next next = ShowGameStatus(f.context, true);

  EXPECT_NE(next, Next::kMenu);
  EXPECT_EQ(f.door.Count(EventKind::kWaitKey), 1u);
  EXPECT_EQ(f.context.table.entry(1), Waiting("ALPHA"));
}

TEST(GameStatus, ADamagedIndexIsReadToItsLastWholeEntryAndLoggedOnce) {
  SessionFixture f;
  // One whole entry is followed by four stray bytes. The entry is used as usual, and because the
  // whole log is compared, a second warning would fail the test.
  f.dir.Write(kIndexFileName, testing::IndexBytes({Entry("JOHN DOE", "BRAVO", "PL1")}) + "JUNK");
  f.door.Type("");
  GameStatusCommand(f.context);

  EXPECT_THAT(f.door.Screen(), HasSubstr("Yo! It's your move in game: 1, that's it."));
  EXPECT_EQ(f.dir.Read(kLogFileName),
            "Node 1: Game index MARVOLEN.NDX is damaged (a partial entry at its end) - Run "
            "MVKILL!\r\n");
}

// [ratings] keep: Y ends with the caller's rating and place among every rated player, replayed
// from the scoreboard; a caller without a rated game is told when he gets one, and a scoreboard
// that cannot be read leaves the line out with a line in the log, the call going on.
TEST(GameStatus, WithRatingsKeptTheCallerSeesHisRatingAndPlace) {
  const std::string scoreboard =
      "ALPHA beat JOHN DOE on 12-18-2026 in 20 moves!\r\n-----\r\n"
      "JOHN DOE beat BRAVO on 12-19-2026 in 31 moves!\r\n-----\r\n"
      "JOHN DOE and ALPHA agreed a draw on 12-19-2026 after 44 moves!\r\n-----\r\n";
  struct Case {
    const char* name;
    const char* caller;
    bool kept;
    bool readable;
    std::string tail;
    std::string log;
  } cases[] = {
      {"a rated caller", "JOHN DOE", true, true,
       "today.\n\n{yellow}Your rating: 1546 (\xF1"
       "235) after 3 games, 2nd of 3.\n\n<key>",
       ""},
      {"no rated game", "ZULU", true, true,
       "today.\n\n{yellow}You have no rating yet: it comes with your first finished game.\n\n<key>",
       ""},
      {"not kept", "JOHN DOE", false, true, "any of our games today.\n\n\n<key>", ""},
      {"an unreadable scoreboard", "JOHN DOE", true, false, "any of our games today.\n\n\n<key>",
       "Node 1: The ratings could not be read from MARVOLEN.SCR (error 75) - Y shows none\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    f.context.CallerName = c.caller;
    f.context.extensions.ratings.keep = c.kept;
    if (c.readable) {
      f.dir.Write(kScoreboardFileName, scoreboard);
    } else {
      std::filesystem::create_directory(f.dir.File(kScoreboardFileName));
    }
    f.door.Type("");
    GameStatusCommand(f.context);
    EXPECT_THAT(f.door.Transcript(), ::testing::EndsWith(c.tail));
    EXPECT_EQ(f.dir.Read(kLogFileName), c.log);
  }
}

}  // namespace
}  // namespace marvolen
