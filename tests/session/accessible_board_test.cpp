// [access] words: the A command and the choice kept in MARVOLEN.ACC per caller and across calls
// (read with care for whatever bytes the file holds), the menu's line, and the board in words in
// a visit, whose every listed move the move dialogue accepts.
#include "door/accessible_board.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "door/menu.h"
#include "game/computer_seat.h"
#include "game/move_generator.h"
#include "play/make_move.h"
#include "session/words_choice.h"
#include "tests/support/board_picture.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::string_literals;

using testing::DoorSession;
using testing::GameOnDisk;
using testing::SessionFixture;

TEST(WordsCallers, AHostileFileNamesOnlyWholeNamesOnce) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"CR LF, LF and CR alone", "JOHN DOE\r\nJANE ROE\nBOB\r", {"JOHN DOE", "JANE ROE", "BOB"}},
      {"a last line cut off names nobody", "JOHN DOE\r\nJANE R", {"JOHN DOE"}},
      {"duplicates count once", "JOHN DOE\r\nJANE ROE\r\nJOHN DOE\r\n", {"JOHN DOE", "JANE ROE"}},
      {"a line longer than a name field", std::string(26, 'A') + "\r\nBOB\r\n", {"BOB"}},
      {"control bytes, a blank line, blanks around a name",
       "JOHN\x1b[2J\r\n\r\n JANE ROE\r\nNUL\0NAME\r\nBOB\r\n"s,
       {"BOB"}},
      {"no line at all", "", {}},
      {"a megabyte without a line end", std::string(1 << 20, 'X'), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseWordsCallers(c.text), c.names);
  }
  EXPECT_EQ(FormatWordsCallers({"JOHN DOE", "BOB"}), "JOHN DOE\r\nBOB\r\n");
}

TEST(WordsChoice, AIsKeptForEachCallerAcrossCalls) {
  SessionFixture john;
  john.context.extensions.access.words = true;
  EXPECT_FALSE(CallerKeepsWords(john.context));
  EXPECT_EQ(AccessibleBoardCommand(john.context), Next::kMenu);
  EXPECT_EQ(john.state.WordsMode, 1);
  EXPECT_EQ(john.dir.Read("MARVOLEN.ACC"), "JOHN DOE\r\n");

  // Another caller's call on the same folder: his own choice, and JOHN DOE's stays.
  DoorSession jane(*john.files, {.FirstName = "JANE", .LastName = "ROE"});
  jane.context.extensions.access.words = true;
  EXPECT_FALSE(CallerKeepsWords(jane.context));
  AccessibleBoardCommand(jane.context);
  EXPECT_EQ(john.dir.Read("MARVOLEN.ACC"), "JOHN DOE\r\nJANE ROE\r\n");

  // JOHN DOE's next call finds it on; he turns it off, JANE ROE's stays.
  DoorSession next(*john.files);
  next.context.extensions.access.words = true;
  EXPECT_TRUE(CallerKeepsWords(next.context));
  next.state.WordsMode = 1;
  AccessibleBoardCommand(next.context);
  EXPECT_EQ(next.state.WordsMode, 0);
  EXPECT_EQ(john.dir.Read("MARVOLEN.ACC"), "JANE ROE\r\n");
  EXPECT_FALSE(CallerKeepsWords(next.context));

  // Without the setting a kept choice is not read.
  next.context.extensions.access.words = false;
  jane.context.extensions.access.words = false;
  EXPECT_FALSE(CallerKeepsWords(jane.context));
}

TEST(WordsChoice, TheMenuOffersAOnlyWithTheSetting) {
  for (bool words : {false, true}) {
    SCOPED_TRACE(words);
    SessionFixture f;
    f.context.extensions.access.words = words;
    f.door.Type({"A", "X"});
    f.Run([&] { RunMenu(f.context); });
    const std::string seen = f.door.Screen();
    if (words) {
      EXPECT_THAT(seen, HasSubstr("\n[A]ccessible board On/Off\n[B]egin a new game and wait\n"));
      // Turned on, the menu comes again without its rule; the expert line names A.
      EXPECT_EQ(f.state.WordsMode, 1);
      EXPECT_THAT(seen, HasSubstr("| A | B | C |"));
    } else {
      EXPECT_THAT(seen, Not(HasSubstr("[A]ccessible")));
      EXPECT_THAT(seen, HasSubstr("Command not understood."));
      EXPECT_THAT(seen, Not(HasSubstr("| A |")));
      EXPECT_EQ(f.state.WordsMode, 0);
    }
  }
}

// WHITE (JOHN DOE) to move: a king's steps, a man's step, and the man's jump over E3 that may
// stop on D4 or go on to B2 (and on over C1 to D0), to B6, or backwards to F6.
GameRecord ChainGame() {
  GameRecord game = testing::GameInPlay("JOHN DOE", "JANE ROE");
  game.board = testing::Picture({"........",    // A
                                 "........",    // B
                                 ".b.b.b..",    // C
                                 "........",    // D
                                 "...b.b..",    // E
                                 "..w.....",    // F
                                 "...W....",    // G
                                 "........"});  // H
  game.Player1Pieces = 2;
  game.Player2Pieces = 5;
  game.MoveCount = 30;
  return game;
}

// The moves of the "Your moves:" and "Captures:" sentences of a screen (their lines joined).
std::vector<std::string> ListedMoves(const std::string& screen) {
  std::vector<std::string> moves;
  for (const char* head : {"Your moves: ", "Captures: "}) {
    std::size_t at = screen.find(head);
    if (at == std::string::npos) continue;
    std::string list = screen.substr(at + std::string(head).size());
    list = list.substr(0, list.find('.'));
    for (char& c : list) c = c == '\n' ? ' ' : c;
    for (std::size_t from = 0; from < list.size();) {
      std::size_t comma = std::min(list.find(',', from), list.size());
      std::string move = list.substr(from, comma - from);
      move.erase(0, move.find_first_not_of(' '));
      if (!move.empty() && move != "none") moves.push_back(move);
      from = comma + 1;
    }
  }
  return moves;
}

// What the generator's move does to the board, for the move written as the list writes it.
std::optional<Board> GeneratorBoardAfter(const Board& board, const std::string& written) {
  GeneratedMoves generated;
  GenerateMoves(board, kPlayer1Side, generated);
  for (int i = 0; i < generated.count; ++i) {
    const Move& move = generated.moves[i];
    std::string text = SquareName(Square{ColumnOf(move.from), RowOf(move.from)});
    for (int j = 0; j < move.length; ++j) {
      text +=
          (move.jump ? "x" : "-") + SquareName(Square{ColumnOf(move.path[j]), RowOf(move.path[j])});
    }
    if (text != written) continue;
    Board after = board;
    ApplyMove(after, move);
    return after;
  }
  return std::nullopt;
}

TEST(WordsBoardInAVisit, EveryListedMoveIsTheGeneratorsAndTheDialogueAcceptsIt) {
  SessionFixture f;
  testing::WriteIndex(f.dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", " 30")});
  testing::WriteGame(f.dir, 1, ChainGame());
  f.state.WordsMode = 1;
  f.door.Type({"1", ""});
  f.Run([&] { MakeMoveCommand(f.context); });
  const std::string board = f.door.Screen();
  EXPECT_THAT(board, HasSubstr("Game 1, JOHN DOE (WHITE, home at the bottom)\nagainst JANE ROE"));
  EXPECT_THAT(board, HasSubstr("30 moves made.\nYour move.\n"));
  EXPECT_THAT(board, HasSubstr("Your moves: F2-E1, G3-H2, G3-H4, G3-F4.\nCaptures: F2xD4, "
                               "F2xD4xB2, F2xD4xB2xD0, F2xD4xF6, F2xD4xB6.\n"));
  const std::vector<std::string> listed = ListedMoves(board);
  GeneratedMoves generated;
  GenerateMoves(ChainGame().board, kPlayer1Side, generated);
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(generated.count)) << board;

  for (const std::string& move : listed) {
    SCOPED_TRACE(move);
    SessionFixture visit;
    testing::WriteIndex(visit.dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", " 30")});
    testing::WriteGame(visit.dir, 1, ChainGame());
    visit.state.WordsMode = 1;
    // The first jump or the step at the option prompt, each further landing at " +TO ", Enter
    // to end the chain, Enter to leave.
    visit.door.Type({"1", move.substr(0, 2) + "-" + move.substr(3, 2)});
    for (std::size_t at = 6; at < move.size(); at += 3) visit.door.Type(move.substr(at, 2));
    if (move.find('x') != std::string::npos) visit.door.Type("");
    visit.door.Type({"", ""});
    visit.Run([&] { MakeMoveCommand(visit.context); });
    const std::string seen = visit.door.Screen();
    EXPECT_THAT(seen, Not(HasSubstr("Re-enter Move")));
    EXPECT_THAT(seen, Not(HasSubstr("Just enter two digits")));
    std::string path = move;
    for (char& c : path) c = c == 'x' ? '-' : c;
    EXPECT_THAT(seen, HasSubstr("Last move: WHITE " + path + " at 10:00 on 12-20-26."));
    const GameRecord saved = GameOnDisk(visit.dir, 1);
    EXPECT_EQ(saved.MoveCount, 31);
    const std::optional<Board> expected = GeneratorBoardAfter(ChainGame().board, move);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(saved.board, *expected);
  }
}

// A visit's other texts in words: the opponent's message without its frame, the message ruler
// said, and no byte of a box anywhere.
TEST(WordsBoardInAVisit, TheMessageIsReadWithoutItsFrameAndTheRulerIsSaid) {
  SessionFixture f;
  GameRecord game = testing::GameInPlay("JOHN DOE", "JANE ROE");
  game.Player2Message = "Your move, John";
  testing::WriteIndex(f.dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", "0")});
  testing::WriteGame(f.dir, 1, game);
  f.state.WordsMode = 1;
  f.door.Type({"1", "Y", "Thanks", "<key>", "G", "n", ""});
  f.Run([&] { MakeMoveCommand(f.context); });
  const std::string seen = f.door.Screen();
  EXPECT_THAT(seen, HasSubstr("Here is a message from JANE ROE\nYour move, John\n"
                              "Would you like to reply to this now (Y/n) ? "));
  EXPECT_THAT(seen, HasSubstr("This will be a Private one-line message for JANE ROE\n"
                              "One line of at most 78 characters.\n "));
  EXPECT_THAT(seen, HasSubstr("Are you sure [Y/n] ? "));
  for (unsigned char byte : seen) EXPECT_FALSE(byte >= 176 && byte <= 223) << int{byte};
}

// The computer's seat of a stored game is named by its label, as on the classic board, and its
// answer to the caller's move is the board's last move.
TEST(WordsBoardInAVisit, TheComputersSeatIsNamedByItsLabelAndItsMoveIsTheLast) {
  SessionFixture f;
  testing::WriteIndex(f.dir, {testing::Entry("JOHN DOE", "THE COMPUTER", "PL1", "0")});
  testing::WriteGame(f.dir, 1, testing::GameInPlay("JOHN DOE", "THE COMPUTER"));
  ASSERT_TRUE(SaveComputerSeat(*f.files, 1, ComputerSeat{kPlayer2Side, 4, "THE COMPUTER"}));
  f.state.WordsMode = 1;
  f.door.Type({"1", "F0-E1", ""});
  f.Run([&] { MakeMoveCommand(f.context); });
  const std::string seen = f.door.Screen();
  EXPECT_THAT(seen, HasSubstr("Game 1, JOHN DOE (WHITE, home at the bottom)\nagainst "
                              "THE COMPUTER (level 4) (BLUE, home at the top).\n"));
  const std::size_t said = seen.find("THE COMPUTER moves ");
  ASSERT_NE(said, std::string::npos) << seen;
  const std::string path = seen.substr(said + 19, seen.find('.', said) - said - 19);
  EXPECT_THAT(seen.substr(0, said), HasSubstr("2 moves made.\nYour move.\n"));
  EXPECT_THAT(seen.substr(0, said),
              HasSubstr("Last move: BLUE " + path + " at 10:00 on 12-20-26.\n"));
}

}  // namespace
}  // namespace marvolen
