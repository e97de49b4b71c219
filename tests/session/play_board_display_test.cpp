/*
 * Checks the drawn game board, in plain text and in colour, by drawing it into a scripted door and
 * reading back what the door recorded. The fixture class sets up a two-player game at its starting
 * position; a test may change the record, then calls DrawBoard and compares the screen text, the
 * transcript or the single events. Golden files hold pictures of the whole board, while tables of
 * small changes check single lines. The plain picture is also held against PlainBoardLines, so the
 * two ways of producing it cannot drift apart.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/board_text.h"
#include "play/board_display.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using testing::SessionFixture;

// Reads in binary, so no line ends are translated. If the file cannot be opened the result is an
// empty string, and a missing golden file shows up as a failed comparison.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(MARVOLEN_FIXTURES) + "/play/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each line without its trailing blanks.
std::string TrimLines(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // A last line without a newline gets one here. Only the screen is trimmed, so a golden file
    // compared with it must itself hold no trailing blanks.
    out += line + "\n";
  }
  return out;
}

// The lines of the screen after the clear.
std::vector<std::string> ScreenLines(const ScriptedDoor& door) {
  std::string screen = door.Screen();
  std::vector<std::string> lines;
  // Without a form feed, find gives npos and npos + 1 wraps to 0, so the whole screen is split.
  std::istringstream in(screen.substr(screen.find('\f') + 1));
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

struct BoardTest : ::testing::Test {
  BoardTest() {
    ResetGameRecord(fixture.context.game);
    fixture.context.game.Player1Name = "PLAYER ONE";
    fixture.context.game.Player2Name = "PLAYER TWO";
    fixture.context.game.Turn = 1;
    SetInitialPosition(fixture.context.game);
  }
  SessionFixture fixture;
  // Refers into fixture, so it must stay declared after it: members are initialised in declaration
  // order.
  GameRecord& game = fixture.context.game;
};

TEST_F(BoardTest, PlainInitialBoardMatchesTheGoldenFile) {
  DrawBoard(fixture.context);
  std::string screen = fixture.door.Screen();
  // Stops the test on a missing clear; with an empty screen the substr(1) below would throw.
  ASSERT_EQ(screen.substr(0, 1), "\f");
  EXPECT_EQ(TrimLines(screen.substr(1)), ReadFixture("initial_board_plain.txt"));
  // Every row line is drawn in full: margin, row letter, eight squares of three characters.
  std::vector<std::string> lines = ScreenLines(fixture.door);
  ASSERT_EQ(lines.size(), 19u);
  // TrimLines hides missing trailing blanks, so the full width is checked here: 5 characters of
  // margin and letter plus 8 * 3 = 24 blanks.
  EXPECT_EQ(lines[9], "  D  " + std::string(24, ' '));
  EXPECT_EQ(lines[17], "  H   w     w     w     w    ");
  EXPECT_EQ(fixture.door.Count(EventKind::kClear), 1u);
}

TEST_F(BoardTest, SideTextsFollowTheGame) {
  struct Row {
    const char* name;
    void (*change)(GameRecord&);
    // Index into ScreenLines. Row A is at 3 and the rows are two lines apart, so C is 3 + 2 * 2 =
    // 7 and F is 3 + 2 * 5 = 13.
    std::size_t line;
    std::string expected;
  } rows[] = {
      {"new game",
       [](GameRecord& g) {
         g.Turn = 0;
         g.Player2Name = "**";
       },
       7, "  C      b     b     b     b        TO MOVE: Needs a Player!"},
      {"new game, blue side",
       [](GameRecord& g) {
         g.Turn = 0;
         g.Player2Name = "**";
       },
       3, "  A      b     b     b     b           BLUE: ** Home=Top"},
      {"given up", [](GameRecord& g) { g.Turn = 4; }, 7,
       "  C      b     b     b     b        TO MOVE: "},
      {"player 2 to move", [](GameRecord& g) { g.Turn = 2; }, 7,
       "  C      b     b     b     b        TO MOVE: PLAYER TWO"},
      {"twelve moves", [](GameRecord& g) { g.MoveCount = 12; }, 13,
       "  F   w     w     w     w             MOVES:  12"},
      {"last move", [](GameRecord& g) { g.LastMoveTime = "12-20-26 10:00:00"; }, 11,
       "  E                               LAST MOVE: 12-20-26 10:00:00"},
      {"kings",
       [](GameRecord& g) {
         g.board.at(0, 2) = kWhiteKing;
         g.board.at(2, 2) = kBlueKing;
       },
       13, "  F   W     B     w     w             MOVES:  0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SessionFixture session;
    // A fresh session with a copy of the starting record, so one row's change cannot reach the
    // next.
    session.context.game = game;
    row.change(session.context.game);
    DrawBoard(session.context);
    std::vector<std::string> lines = ScreenLines(session.door);
    ASSERT_GT(lines.size(), row.line);
    EXPECT_EQ(lines[row.line], row.expected);
  }
}

// mvkill --show draws a board from PlainBoardLines: the door's plain board, line for line.
TEST_F(BoardTest, PlainBoardLinesAreTheDoorsPlainBoard) {
  struct Row {
    const char* name;
    void (*change)(GameRecord&, bool& drawn);
  } rows[] = {
      {"initial", [](GameRecord&, bool&) {}},
      {"waiting", [](GameRecord& g, bool&) { g.Turn = 0; }},
      {"blue to move, kings and an odd square",
       [](GameRecord& g, bool&) {
         g.Turn = 2;
         g.board.at(0, 2) = kWhiteKing;
         g.board.at(3, 5) = kBlueKing;
         g.board.at(4, 4) = 7;
         g.MoveCount = 31;
         g.LastMoveTime = "12-20-26 10:00:00";
       }},
      {"drawn", [](GameRecord&, bool& drawn) { drawn = true; }},
      {"given up", [](GameRecord& g, bool&) { g.Turn = 4; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SessionFixture session;
    session.context.game = game;
    bool drawn = false;
    row.change(session.context.game, drawn);
    // The draw is not part of the record: DrawBoard finds it in the context and PlainBoardLines
    // takes it as an argument, so both must get the same flag.
    session.context.GameDrawn = drawn;
    DrawBoard(session.context);
    EXPECT_EQ(ScreenLines(session.door),
              PlainBoardLines(session.context.game, "PLAYER ONE", "PLAYER TWO", drawn));
  }
}

// With turn 4 no name follows TO MOVE:, yet that line must still end, so that the border below row
// C starts on a line of its own.
TEST_F(BoardTest, GivenUpGameEndsTheToMoveLine) {
  game.Turn = 4;
  DrawBoard(fixture.context);
  std::vector<std::string> lines = ScreenLines(fixture.door);
  EXPECT_EQ(lines[8], "     -+--+--+--+--+--+--+--+-");
}

TEST_F(BoardTest, ColourInitialBoardMatchesTheGoldenTranscript) {
  fixture.state.ColorMode = 1;
  game.board.at(1, 5) = kBlueKing;   // C1
  game.board.at(2, 2) = kWhiteKing;  // F2
  DrawBoard(fixture.context);
  EXPECT_EQ(fixture.door.Transcript(), ReadFixture("board_colour_transcript.txt"));
}

TEST_F(BoardTest, ColourSquaresUseTheirColoursWithoutRedundantChanges) {
  fixture.state.ColorMode = 1;
  game.board.at(1, 5) = kBlueKing;
  game.board.at(2, 2) = kWhiteKing;
  DrawBoard(fixture.context);
  struct Glyph {
    std::string text;
    int color;  // 0: any
    int back;
  };
  std::vector<Glyph> squares;
  const std::vector<ScriptEvent>& events = fixture.door.events();
  int last_back = 0;
  int changes = 0;
  for (const ScriptEvent& event : events) {
    if (event.kind != EventKind::kText && event.kind != EventKind::kLine) continue;
    // A board line should give 9 changes, one for each of its 8 cells and one back to 0; 16 such
    // lines make 144.
    if (event.back != last_back) ++changes;
    last_back = event.back;
    if (event.back != 0) squares.push_back({event.text, event.color, event.back});
    if (event.kind == EventKind::kLine) {
      EXPECT_EQ(event.back, 0) << event.text;
    }
  }
  // Eight spacer lines and eight rows of eight cells, each its own background.
  ASSERT_EQ(squares.size(), 128u);
  // Every cell changes the background from the cell before it; each line leaves it at none.
  EXPECT_EQ(changes, 16 * 8 + 16);
  for (const Glyph& square : squares) {
    if (square.text == "   ") continue;
    EXPECT_EQ(square.back, 1) << square.text;
    EXPECT_TRUE(square.text == " O " || square.text == " * ") << square.text;
    EXPECT_TRUE(square.color == 6 || square.color == 7);
  }
  // Row A (second set of cells after its spacer): A0 is a light square, A1 a blue man.
  EXPECT_EQ(squares[8].text, "   ");
  EXPECT_EQ(squares[8].back, 6);
  EXPECT_EQ(squares[9].text, " O ");
  EXPECT_EQ(squares[9].color, 6);
  // Row C: C1 the blue king.
  EXPECT_EQ(squares[41].text, " * ");
  EXPECT_EQ(squares[41].color, 6);
  // Row F: F2 the white king, F0 a white man.
  EXPECT_EQ(squares[90].text, " * ");
  EXPECT_EQ(squares[90].color, 7);
  EXPECT_EQ(squares[88].text, " O ");
  EXPECT_EQ(squares[88].color, 7);
  // Row E, empty: dark and light squares.
  EXPECT_EQ(squares[72].back, 6);
  EXPECT_EQ(squares[73].back, 1);
}

}  // namespace
}  // namespace marvolen
