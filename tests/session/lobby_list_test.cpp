/*
 * Renders the game list through ListGamesCommand and checks its columns, rules and page pauses.
 * The tests write an index file and run the command without loading the table first, as the
 * command reads the index itself. Column checks split the screen into lines, while the paging test
 * reduces the door's events to a short string, so that it depends on the order of rows and pauses
 * and not on their text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "lobby/list_games.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::Entry;
using testing::SessionFixture;
using testing::Waiting;
using testing::WriteIndex;

// 196 is beyond the range of a signed char, so the conversion is spelled out. Line comparisons and
// Shape both rely on this exact width of 78.
const std::string kRule(78, static_cast<char>(196));

// A newline at the very end adds no empty line, but empty lines in between are kept: "a\n\nb\n"
// gives three lines. The line numbers used in the tests depend on this.
std::vector<std::string> Lines(const std::string& screen) {
  std::vector<std::string> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<IndexEntry> Games(int count) {
  std::vector<IndexEntry> entries;
  for (int i = 1; i <= count; ++i) entries.push_back(Entry("P" + std::to_string(i), "Q", "PL1"));
  return entries;
}

TEST(ListGames, ShowsTheHeadingAndOneRowPerGame) {
  SessionFixture f;
  std::vector<IndexEntry> entries = Games(6);
  entries.push_back(Waiting("ALPHA"));
  WriteIndex(f.dir, entries);
  f.door.Type("");
  Next next = ListGamesCommand(f.context);

  EXPECT_EQ(next, Next::kMenu);
  std::vector<std::string> lines = Lines(f.door.Screen());
  // Ten heading lines, seven rows and the closing rule make 18, so game n stands at lines[9 + n].
  // The assertion is fatal because the indexing below needs these lines to exist.
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "\f");
  EXPECT_EQ(lines[1], "THE TEST BBS" + std::string(46, ' ') + "(c) Marvolen Software");
  EXPECT_EQ(lines[2], std::string(61, ' ') + "12-20-2026" + " 10:00:00");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "Marvolen Ver 3.4");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], std::string(27, ' ') + "Game Status as of 12-20-2026 ");
  EXPECT_EQ(lines[7], kRule);
  EXPECT_EQ(lines[8], "Game  Player One                 Player Two                   Next   Moves");
  EXPECT_EQ(lines[9], kRule);
  // "  1 P1" takes 6 positions and 28 spaces bring Q to offset 34; 29 more after Q put the code at
  // offset 64.
  EXPECT_EQ(lines[10], "  1 P1" + std::string(28, ' ') + "Q" + std::string(29, ' ') + "PL1    0");
  EXPECT_EQ(lines[16], "  7 ALPHA" + std::string(25, ' ') + "Needs an Opponent !" +
                           std::string(11, ' ') + "---    0");
  EXPECT_EQ(lines[17], kRule);
  EXPECT_EQ(f.door.Count(EventKind::kWaitKey), 1u);
  // Seven rows stay below the page length of twenty, so no page question comes up.
  EXPECT_EQ(f.door.Count(EventKind::kMore), 0u);
  std::string transcript = f.door.Transcript();
  EXPECT_THAT(transcript, HasSubstr("\n<heading>Marvolen Ver 3.4\n"));
  EXPECT_THAT(transcript, HasSubstr("{white}  7{green} ALPHA"));
  EXPECT_THAT(transcript, HasSubstr("{magenta}" + std::string(11, ' ') + "---    0\n{blue}"));
}

// The columns in the name count from 1, so the offsets below are 34, 64 and 71. The third case
// uses names of the full 25 characters: the first runs from offset 4 to 28 and still leaves five
// spaces before the second.
TEST(ListGames, ColumnsStartAt35And65And72WhateverTheNames) {
  const IndexEntry cases[] = {
      Waiting("ALPHA"),
      Entry("A", "B", "PL2", " 12"),
      Entry("JOHN JACOB JINGLEHEIMER S", "ZACHARIAH QUINCEY WHITTEN", "W-1", " 999"),
  };
  for (const IndexEntry& entry : cases) {
    SCOPED_TRACE(entry.PlayerOne);
    SessionFixture f;
    WriteIndex(f.dir, {entry});
    f.door.Type("");
    ListGamesCommand(f.context);
    std::string row = Lines(f.door.Screen())[10];
    std::string two = entry.PlayerTwo == "**" ? "Needs an Opponent !" : entry.PlayerTwo;
    EXPECT_EQ(row.substr(0, 4), "  1 ");
    EXPECT_EQ(row.substr(4, entry.PlayerOne.size()), entry.PlayerOne);
    EXPECT_EQ(row.substr(34, two.size()), two);
    EXPECT_EQ(row.substr(64, 3), entry.NextCode);
    EXPECT_EQ(row.substr(71), entry.MoveText);
  }
}

TEST(ListGames, GameOneHundredsRowIsOnePositionWider) {
  SessionFixture f;
  std::vector<IndexEntry> entries = Games(100);
  WriteIndex(f.dir, entries);
  // A hundred rows make five page pauses, the last one after row 100, and the sixth reply is for
  // the key wait.
  f.door.Type({"", "", "", "", "", ""});
  ListGamesCommand(f.context);
  std::vector<std::string> lines = Lines(f.door.Screen());
  std::string row99 = " 99 P99" + std::string(27, ' ') + "Q" + std::string(29, ' ') + "PL1    0";
  // The number keeps its leading space and gains a digit, so the first 9 characters plus 26 spaces
  // put Q at offset 35, where row 99 has it at 34.
  std::string row100 = " 100 P100" + std::string(26, ' ') + "Q" + std::string(29, ' ') + "PL1    0";
  EXPECT_NE(std::find(lines.begin(), lines.end(), row99), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), row100), lines.end());
}

// The events of the table part, as a short text: "R" a row, "M" the page question, "-" a rule,
// "K" the key wait.
std::string Shape(const ScriptedDoor& door) {
  std::string shape;
  int rules = 0;
  for (const ScriptEvent& event : door.events()) {
    if (event.kind == EventKind::kMore) shape += 'M';
    if (event.kind == EventKind::kWaitKey) shape += 'K';
    // The heading prints two rules, so just the third and later ones count. The increment comes
    // last in the condition, so it runs for rule lines alone.
    if (event.kind == EventKind::kLine && event.text == kRule && ++rules > 2) shape += '-';
    // A row is printed in several colours; its one non-empty piece in colour 5 stands for the
    // whole row, which keeps the count at one R per game.
    if (event.kind == EventKind::kLine && event.color == 5 && !event.text.empty()) shape += 'R';
  }
  return shape;
}

// With 41 games the pauses come after rows 20 and 40, and one row follows. Exactly 20 games still
// pause, although no row is left. An N ends the rows, but the closing rule and the key wait follow
// all the same.
TEST(ListGames, PausesAfterEveryTwentyRows) {
  struct Case {
    const char* name;
    int games;
    std::vector<std::string> replies;  // page answers, then the key wait
    std::string shape;
  };
  const std::string twenty(20, 'R');
  const Case cases[] = {
      {"41 games", 41, {"", "Y", ""}, twenty + "M" + twenty + "M" + "R-K"},
      {"N at the first pause", 41, {"N", ""}, twenty + "M-K"},
      {"exactly 20 games", 20, {"", ""}, twenty + "M-K"},
      {"no games", 0, {""}, "-K"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    WriteIndex(f.dir, Games(c.games));
    for (const std::string& reply : c.replies) f.door.Type(reply);
    Next next = ListGamesCommand(f.context);
    EXPECT_EQ(next, Next::kMenu);
    EXPECT_EQ(Shape(f.door), c.shape);
    EXPECT_EQ(f.door.Unread(), 0u);
  }
}

}  // namespace
}  // namespace marvolen
