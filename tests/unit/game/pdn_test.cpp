/*
 * Tests writing a game as PDN text: square numbers, tags, moves, results and the escaping of
 * names. FiveMovesThenBlueGivesUp builds a record and a history that agree, and tests compare its
 * text or spoil one of the two first. ReplayPdn plays the written text again, and its board must
 * equal the record's, whether the text gives moves or only a last position.
 */
#include "game/pdn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/pdn_replay.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

// The date is month first here and comes out as year, month, day in the PDN tag.
HistoryTurn Turn(int number, int side, std::vector<Square> path, TurnKind kind = TurnKind::kMove) {
  return HistoryTurn{number, side, "12-20-2026", "10:00:00", kind, std::move(path), ""};
}

// Five moves with a capture each way, then BLUE gives up; the record as the door saves it.
PdnSource FiveMovesThenBlueGivesUp() {
  PdnSource source;
  source.BbsName = "THE TEST BBS";
  source.turns = {
      Turn(1, 1, {{2, 2}, {3, 3}}),  // F2-E3
      Turn(2, 2, {{5, 5}, {4, 4}}),  // C5-D4
      Turn(3, 1, {{3, 3}, {5, 5}}),  // E3-C5, taking D4
      Turn(4, 2, {{6, 6}, {4, 4}}),  // B6-D4, taking C5
      Turn(5, 1, {{1, 1}, {2, 2}}),  // G1-F2
      Turn(5, 2, {}, TurnKind::kGiveUp),
  };
  GameRecord& game = source.game;
  // The board must stand at the start before the turns are applied, since each move builds on the
  // board the last one left.
  SetInitialPosition(game);
  game.Player1Name = "ALPHA";
  game.Player2Name = "BRAVO";
  for (const HistoryTurn& turn : source.turns) {
    if (turn.Kind == TurnKind::kMove) {
      // A fatal ASSERT needs a function returning void, so this helper can only use EXPECT.
      EXPECT_TRUE(ApplyHistoryMove(game.board, turn));
    }
  }
  // Giving up adds no move, so the count stays 5. One capture each way leaves 11 of 12 men, and
  // Turn 4 with GameOver 1 stands for a game given up.
  game.MoveCount = 5;
  game.Player1Pieces = 11;
  game.Player2Pieces = 11;
  game.GameOver = 1;
  game.Turn = 4;
  return source;
}

// Each row has four dark squares, counted from row 7: F2 is (7 - 2) * 4 + 2 / 2 + 1 = 22. A light
// square such as A0 gives 0.
TEST(Pdn, SquaresAreNumberedFromTheTopLeftDarkSquare) {
  struct Case {
    const char* square;
    Square at;
    int number;
  } cases[] = {{"A1", {1, 7}, 1},  {"A7", {7, 7}, 4},  {"B0", {0, 6}, 5},
               {"B6", {6, 6}, 8},  {"F2", {2, 2}, 22}, {"H0", {0, 0}, 29},
               {"H6", {6, 0}, 32}, {"A0", {0, 7}, 0},  {"H7", {7, 0}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.square);
    EXPECT_EQ(SquareName(c.at), c.square);
    EXPECT_EQ(PdnSquareNumber(c.at), c.number);
  }
}

TEST(Pdn, AWholeGameWithItsTagsCommentsAndMoves) {
  const PdnSource source = FiveMovesThenBlueGivesUp();
  const std::string pdn = WritePdnGame(source);
  EXPECT_EQ(pdn,
            "[Event \"THE TEST BBS\"]\r\n"
            "[Site \"THE TEST BBS\"]\r\n"
            "[Date \"2026.12.20\"]\r\n"
            "[Round \"-\"]\r\n"
            "[White \"ALPHA\"]\r\n"
            "[Black \"BRAVO\"]\r\n"
            "[Result \"2-0\"]\r\n"
            "[GameType \"21\"]\r\n"
            "[FEN \"W:W21,22,23,24,25,26,27,28,29,30,31,32:B1,2,3,4,5,6,7,8,9,10,11,12\"]\r\n"
            "{Marvolen draughts: captures are not compulsory; after its first jump a man may go "
            "on capturing backwards, and a man crowned by a jump goes on as a king.}\r\n"
            "{Black gave up.}\r\n"
            "1. 22-18 11-15 2. 18x11 8x15 3. 25-22 2-0\r\n"
            "\r\n");
  testing::PdnReplay replay = testing::ReplayPdn(pdn);
  ASSERT_TRUE(replay.board) << replay.problem;
  EXPECT_EQ(*replay.board, source.game.board);
  EXPECT_EQ(replay.moves, 5);
}

// Whatever the history holds, replaying the PDN gives the record's board: a history that does
// not hold the whole game gives the last position instead of moves.
TEST(Pdn, AHistoryThatIsNotTheWholeGameGivesTheLastPosition) {
  struct Case {
    const char* name;
    std::function<void(PdnSource&)> change;
    const char* date;  // of the first move, while the history has it
  } cases[] = {
      {"no history", [](PdnSource& s) { s.turns.clear(); }, "????.??.??"},
      {"the first move lost", [](PdnSource& s) { s.turns.erase(s.turns.begin()); }, "????.??.??"},
      {"the last move lost", [](PdnSource& s) { s.turns.erase(s.turns.begin() + 4); },
       "2026.12.20"},
      {"a move that does not fit",
       [](PdnSource& s) {
         // C7-D6 is itself a possible step; the history breaks at move 3, whose capture from E3 to
         // C5 finds D4 empty.
         s.turns[1].Path = {{7, 5}, {6, 4}};
       },
       "2026.12.20"},
      {"another board", [](PdnSource& s) { s.game.board.at(2, 2) = kWhiteKing; }, "2026.12.20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdnSource source = FiveMovesThenBlueGivesUp();
    c.change(source);
    const std::string pdn = WritePdnGame(source);
    EXPECT_THAT(pdn, HasSubstr(std::string("[Date \"") + c.date + "\"]")) << pdn;
    EXPECT_THAT(pdn,
                HasSubstr("{The moves of this game were not all kept: the position is the game's "
                          "last one, after 5 moves.}"));
    testing::PdnReplay replay = testing::ReplayPdn(pdn);
    // The board is dereferenced next, so the test has to stop here if the replay gave none.
    ASSERT_TRUE(replay.board) << replay.problem;
    EXPECT_EQ(*replay.board, source.game.board);
    EXPECT_EQ(replay.moves, 0);
  }
}

// A give-up in the history comes before the index code: BLUE's gives 2-0 though W-2 alone would
// give 0-2. When the game is over with Turn 1 or 2, the side to move has lost.
TEST(Pdn, TheResultOfEachEnding) {
  struct Case {
    const char* name;
    int16_t game_over;
    int16_t turn;
    std::vector<HistoryTurn> turns;
    const char* next_code;
    const char* result;
  } cases[] = {
      {"in play", 0, 1, {}, "PL1", "*"},
      {"white took the last piece (BLUE to move)", 1, 2, {}, "PL2", "2-0"},
      {"blue took the last piece", 1, 1, {}, "PL1", "0-2"},
      {"white gave up, in the history", 1, 4, {Turn(3, 1, {}, TurnKind::kGiveUp)}, "", "0-2"},
      {"blue gave up, in the history", 1, 4, {Turn(3, 2, {}, TurnKind::kGiveUp)}, "W-2", "2-0"},
      {"given up, the index names the winner", 1, 4, {}, "W-2", "0-2"},
      {"given up, nothing says who", 1, 4, {}, "***", "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdnSource source;
    source.game.GameOver = c.game_over;
    source.game.Turn = c.turn;
    source.turns = c.turns;
    source.NextCode = c.next_code;
    EXPECT_EQ(PdnResult(source), c.result);
  }
}

TEST(Pdn, NamesAreEscapedAndKeepTheirCp437LettersAsUtf8) {
  EXPECT_EQ(PdnTagValue("Ren\x82 \"The \\ King\""), "Ren\xc3\xa9 \\\"The \\\\ King\\\"");
  // ESC and BEL each become one space, while the printable [2J after ESC stays.
  EXPECT_EQ(PdnTagValue("A\x1b[2J\x07"), "A [2J ");
  PdnSource source = FiveMovesThenBlueGivesUp();
  // A hex escape takes in all hex digits that follow it, so \x81 ends where it does only because R
  // is not one.
  source.game.Player2Name = "Z\x9a\x81RICH \"Z\"";
  EXPECT_THAT(WritePdnGame(source), HasSubstr("[Black \"Z\xc3\x9c\xc3\xbcRICH \\\"Z\\\"\"]\r\n"));
}

}  // namespace
}  // namespace marvolen
