/*
 * Plays typed moves through PlayMove on small boards and checks what a move may change: the
 * pieces, the piece counts, the move count, the turn, the win callback and the texts shown. Boards
 * are written as short text; Position turns text into a Board and Describe turns a Board back into
 * text, so positions compare as strings. One table of cases run by a single loop does the bulk of
 * the work, and separate tests cover the exact transcript of a refusal, a turn of 0 and
 * ParseSquare alone. Replies are queued in the scripted door before PlayMove, because that call
 * runs the whole dialogue.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "play/move_rules.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using testing::SessionFixture;

// A position as squares and pieces: "F2w E3b A1W B0B" (w/b men, W/B kings of white/blue).
Board Position(const std::string& text) {
  Board board;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    // "F2w" gives column 2 and row 72 - 70 = 2, since 'H' is 72: row H is 0 and row A is 7. A
    // token must hold a letter A to H, a digit 0 to 7 and a piece letter, in that order.
    int column = token[1] - '0';
    int row = 72 - token[0];
    int16_t value = token[2] == 'w'   ? kWhiteMan
                    : token[2] == 'W' ? kWhiteKing
                    : token[2] == 'b' ? kBlueMan
                                      : kBlueKing;
    board.at(column, row) = value;
  }
  return board;
}

// Writes the pieces in a fixed order, row A down to row H and column 0 to 7, so the order of the
// tokens given to Position does not matter. A white man at column 2, row 2 becomes "F2w ".
std::string Describe(const Board& board) {
  std::string text;
  for (int row = 7; row >= 0; --row) {
    for (int column = 0; column < 8; ++column) {
      int16_t value = board.at(column, row);
      if (value == kEmpty) continue;
      text += std::string(1, RowLetter(row)) + std::to_string(column) +
              "wWbB"[value == 1    ? 0
                     : value == 2  ? 1
                     : value == -1 ? 2
                                   : 3] +
              " ";
    }
  }
  return text;
}

// Twelve men a side, blue on rows A to C and white on F to H, with D and E empty. The occupied
// squares all have an even column + row: F2 is 2 + 2, A1 is 1 + 7.
constexpr const char* kInitial =
    "A1b A3b A5b A7b B0b B2b B4b B6b C1b C3b C5b C7b "
    "F0w F2w F4w F6w G1w G3w G5w G7w H0w H2w H4w H6w";

// These texts name JOHN, which no test here sets, so they have to match the caller that the
// session fixture brings.
constexpr const char* kBadSquare = "Invalid Guess, please enter co-ordinates again, JOHN";
constexpr const char* kNotYours = "You can't move that chip!  It's not yours, JOHN";
constexpr const char* kBackwards = "When that turns into a King I'll let you move Backwards, JOHN";
constexpr const char* kOwnMan = "Quit cheatin!  You can't jump YOUR man, JOHN";
constexpr const char* kNothing = "You can't jump if nothing is in the way, JOHN";
constexpr const char* kWrongLength = "Sorry - incorrect entry.  Must be like A5-B6 . .\n\n";
constexpr const char* kTwoDigits = "Just enter two digits here like B2! (ENTER)=No more\n";
constexpr const char* kReEnter = " Re-enter Move ? ";
constexpr const char* kPlusTo = " +TO ";

// One dialogue from the first entry to its outcome. Side 1 plays white, whose men step towards row
// A; side 2 plays blue, whose men step towards row H.
struct MoveCase {
  const char* name;
  const char* before;
  int side;
  std::vector<std::string> typed;  // the entry, then what is typed at the dialogue's prompts
  MoveOutcome outcome;
  const char* after;                    // nullptr: unchanged
  int taken = 0;                        // opponent's pieces taken
  std::vector<std::string> shown = {};  // texts on the screen, in this order
  // Set on the record by itself, not counted from the board, so taking the only blue piece of a
  // small board goes from 12 to 11 and does not win. The last case sets it to 1, and its capture
  // reaches 0.
  int opponent_pieces = 12;
  int wins = 0;
};

// An empty last reply works in two ways. After a refusal it answers the re-entry prompt, counts as
// an entry of the wrong length and ends with the board unchanged. After a capture it declines the
// +TO prompt and the move stands. Taken pieces add up over a chain: in the chain of three, H0-F2
// takes G1, D4 takes E3 and B6 takes C5.
const MoveCase kCases[] = {
    // Entries and squares.
    {"a step",
     kInitial,
     1,
     {"F2-E3"},
     MoveOutcome::kMoveMade,
     "A1b A3b A5b A7b B0b B2b B4b B6b C1b C3b C5b C7b E3w "
     "F0w F4w F6w G1w G3w G5w G7w H0w H2w H4w H6w"},
    {"lower case is read as upper case",
     kInitial,
     1,
     {"f0-e1"},
     MoveOutcome::kMoveMade,
     "A1b A3b A5b A7b B0b B2b B4b B6b C1b C3b C5b C7b E1w "
     "F2w F4w F6w G1w G3w G5w G7w H0w H2w H4w H6w"},
    {"the middle character is not looked at", "F0w", 1, {"F0xE1"}, MoveOutcome::kMoveMade, "E1w"},
    {"a space in the middle", "F0w", 1, {"F0 E1"}, MoveOutcome::kMoveMade, "E1w"},
    {"a column that is not a digit is 0", "F0w", 1, {"FX-E1"}, MoveOutcome::kMoveMade, "E1w"},
    {"four characters",
     kInitial,
     1,
     {"A5-B"},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kWrongLength}},
    {"six characters",
     kInitial,
     1,
     {"A5-B66"},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kWrongLength}},
    {"row I is off the board; Enter then ends",
     kInitial,
     1,
     {"I1-H0", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kBadSquare, kReEnter, kWrongLength}},
    {"column 8 is off the board",
     kInitial,
     1,
     {"F8-E7", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kBadSquare}},
    {"landing off the board",
     "F0w",
     1,
     {"F0-E9", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kBadSquare}},
    {"a blue piece is not white's",
     kInitial,
     1,
     {"C1-D0", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kNotYours}},
    {"an empty square is nobody's",
     kInitial,
     1,
     {"E1-D2", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kNotYours}},
    {"a white piece is not blue's",
     kInitial,
     2,
     {"F0-E1", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kNotYours}},
    {"a refusal, then a good move",
     "E3w",
     1,
     {"E3-F2", "E3-D4"},
     MoveOutcome::kMoveMade,
     "D4w",
     0,
     {kBackwards, kReEnter, "E3-D4\n"}},
    // Directions and distances.
    {"a white man may not go back",
     "E3w",
     1,
     {"E3-F2", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kBackwards}},
    {"a white king may", "E3W", 1, {"E3-F2"}, MoveOutcome::kMoveMade, "F2W"},
    {"a blue man may not go back",
     "D4b",
     2,
     {"D4-C3", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kBackwards}},
    {"a blue man steps down", "D4b", 2, {"D4-E5"}, MoveOutcome::kMoveMade, "E5b"},
    {"onto an occupied square",
     kInitial,
     1,
     {"G1-F2", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kBadSquare}},
    {"three squares",
     "F0w",
     1,
     {"F0-C3", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kBadSquare}},
    {"not diagonal",
     "F0w",
     1,
     {"F0-D0", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kBadSquare}},
    {"along a row", "E3W", 1, {"E3-E5", ""}, MoveOutcome::kBackToOptions, nullptr, 0, {kBadSquare}},
    {"a step is taken although a capture is there",
     "F2w E3b",
     1,
     {"F2-E1"},
     MoveOutcome::kMoveMade,
     "E1w E3b"},
    // Jumps.
    {"jumping an own man",
     "G1w F2w",
     1,
     {"G1-E3", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kOwnMan, kReEnter}},
    {"jumping nothing",
     "F2w",
     1,
     {"F2-D4", ""},
     MoveOutcome::kBackToOptions,
     nullptr,
     0,
     {kNothing, kReEnter}},
    {"a capture, declined further",
     "F2w E3b",
     1,
     {"F2-D4", ""},
     MoveOutcome::kMoveMade,
     "D4w",
     1,
     {kPlusTo}},
    {"a blue capture", "D4b E3w", 2, {"D4-F2", ""}, MoveOutcome::kMoveMade, "F2b", 1},
    {"bad continuation replies ask again",
     "F2w E3b",
     1,
     {"F2-D4", "B", "B22", "C3", "K1", "F2", ""},
     MoveOutcome::kMoveMade,
     "D4w",
     1,
     {kPlusTo, kTwoDigits, kPlusTo, kTwoDigits, kPlusTo, "C3\n", kPlusTo, "K1\n", kPlusTo, "F2\n",
      kPlusTo}},
    {"a chain of three",
     "H0w G1b E3b C5b",
     1,
     {"H0-F2", "D4", "B6", ""},
     MoveOutcome::kMoveMade,
     "B6w",
     3},
    {"a man captures backwards in a chain",
     "F2w E3b E5b",
     1,
     {"F2-D4", "F6", ""},
     MoveOutcome::kMoveMade,
     "F6w",
     2},
    {"crowned on row A, then back",
     "C1w B2b B4b",
     1,
     {"C1-A3", "C5", ""},
     MoveOutcome::kMoveMade,
     "C5W",
     2},
    {"crowned by a jump onto row A", "C1w B2b", 1, {"C1-A3", ""}, MoveOutcome::kMoveMade, "A3W", 1},
    {"a white man stepping onto row A", "B0w", 1, {"B0-A1"}, MoveOutcome::kMoveMade, "A1W"},
    {"a blue man stepping onto row H", "G1b", 2, {"G1-H0"}, MoveOutcome::kMoveMade, "H0B"},
    {"a refused chained jump asks again from where the piece stands",
     "H0w G1b E3w",
     1,
     {"H0-F2", "D4", ""},
     MoveOutcome::kMoveMade,
     "F2w E3w",
     1,
     {kPlusTo, "D4\n", kOwnMan, kPlusTo}},
    {"a refused chained jump, then a good one",
     "H0w G1b E5b",
     1,
     {"H0-F2", "D4", "D0", ""},
     MoveOutcome::kMoveMade,
     "F2w E5b",
     1,
     {kNothing, kPlusTo, "D0\n", kPlusTo}},
    {"taking the last piece wins at once, then still offers +TO",
     "F2w E3b",
     1,
     {"F2-D4", ""},
     MoveOutcome::kMoveMade,
     "D4w",
     1,
     {"<win>\n", kPlusTo},
     1,
     1},
};

TEST(MoveRulesTest, Table) {
  for (const MoveCase& row : kCases) {
    SCOPED_TRACE(row.name);
    SessionFixture fixture;
    GameRecord& game = fixture.context.game;
    game.board = Position(row.before);
    game.Turn = static_cast<int16_t>(row.side);
    game.MoveCount = 10;
    // The count of the side being moved against. It is a reference, so after PlayMove it reads the
    // new value.
    int16_t& opponent = row.side == 1 ? game.Player2Pieces : game.Player1Pieces;
    opponent = static_cast<int16_t>(row.opponent_pieces);
    fixture.context.CallerSide = static_cast<PlayerSide>(row.side);
    // Starts at 1 because typed[0] goes to PlayMove directly, as the entry already read.
    for (std::size_t i = 1; i < row.typed.size(); ++i) fixture.door.Type(row.typed[i]);
    int wins = 0;
    // Shows a marker as well as counting, so that the moment of the win can be checked against the
    // prompts: the last case wants it before +TO.
    auto declare_win = [&] {
      ++wins;
      fixture.door.ShowLine("<win>");
    };

    MoveOutcome outcome = PlayMove(fixture.context, row.typed[0], declare_win);

    EXPECT_EQ(outcome, row.outcome);
    // A reply left over would mean the dialogue ended sooner than the case says.
    EXPECT_EQ(fixture.door.Unread(), 0u);
    const char* after = row.after != nullptr ? row.after : row.before;
    EXPECT_EQ(Describe(game.board), Describe(Position(after)));
    EXPECT_EQ(opponent, row.opponent_pieces - row.taken);
    int16_t& own = row.side == 1 ? game.Player1Pieces : game.Player2Pieces;
    // The mover's own count is not set above, so this relies on the fixture starting it at 12 as
    // well as on the move leaving it alone.
    EXPECT_EQ(own, 12);
    bool made = row.outcome == MoveOutcome::kMoveMade;
    EXPECT_EQ(game.MoveCount, made ? 11 : 10);
    // 3 - side swaps 1 and 2; when no move is made the turn stays with the mover.
    EXPECT_EQ(game.Turn, made ? 3 - row.side : row.side);
    EXPECT_EQ(wins, row.wins);
    std::string screen = fixture.door.Screen();
    std::size_t at = 0;
    for (const std::string& text : row.shown) {
      std::size_t found = screen.find(text, at);
      EXPECT_NE(found, std::string::npos) << "missing in order: " << text << "\n" << screen;
      // Searching on after the hit means a text listed twice must appear twice. On a miss the
      // position stays, so the later texts are still looked for.
      if (found != std::string::npos) at = found + text.size();
    }
  }
}

TEST(MoveRulesTest, RefusalsAreAlertLinesInRed) {
  SessionFixture fixture;
  fixture.context.game.board = Position("E3w");
  fixture.context.CallerSide = kPlayer1Side;
  fixture.door.Type("");
  PlayMove(fixture.context, "E3-F2", [] {});
  // Compares the whole transcript, so the marks count too: the refusal is an alert in red, while
  // the wrong-length text that answers the empty entry is an alert without a colour.
  EXPECT_EQ(fixture.door.Transcript(),
            "<alert>{red}When that turns into a King I'll let you move Backwards, JOHN\n"
            " Re-enter Move ? \n"
            "<alert>Sorry - incorrect entry.  Must be like A5-B6 . .\n\n");
}

TEST(MoveRulesTest, TurnOtherThanOneOrTwoStays) {
  SessionFixture fixture;
  fixture.context.game.board = Position("F2w");
  fixture.context.game.Turn = 0;
  // The move is accepted for the caller's side although Turn is 0, so Turn does not decide who may
  // move. The move is still counted, but the turn is not handed over.
  fixture.context.CallerSide = kPlayer1Side;
  EXPECT_EQ(PlayMove(fixture.context, "F2-E3", [] {}), MoveOutcome::kMoveMade);
  EXPECT_EQ(fixture.context.game.Turn, 0);
  EXPECT_EQ(fixture.context.game.MoveCount, 1);
}

TEST(ParseSquareTest, LettersAndDigits) {
  struct Row {
    char letter, digit;
    // Column first, then row, the reverse of the typed order: A0 is column 0, row 72 - 65 = 7.
    std::optional<Square> square;
  } rows[] = {
      {'A', '0', Square{0, 7}}, {'H', '7', Square{7, 0}}, {'f', '2', Square{2, 2}},
      {'F', 'X', Square{0, 2}}, {'I', '1', std::nullopt}, {'@', '1', std::nullopt},
      {'F', '8', std::nullopt}, {'1', '1', std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(1, row.letter) + row.digit);
    // By the same reckoning 'I' would be row 72 - 73 = -1 and '@' row 72 - 64 = 8, one step
    // outside 0 to 7 at either end, so both give nullopt. A column of X is read as 0, but the
    // digit 8 is refused.
    EXPECT_EQ(ParseSquare(row.letter, row.digit), row.square);
  }
}

}  // namespace
}  // namespace marvolen
