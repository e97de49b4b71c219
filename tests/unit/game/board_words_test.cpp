#include "game/board_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/move_generator.h"
#include "game/move_verdict.h"
#include "tests/support/board_picture.h"

namespace marvolen {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using testing::InitialBoard;
using testing::Picture;
using ::testing::SizeIs;

// WHITE to move after 24 moves: the man on F4 can take E3 and then C1, or stop after the first
// jump; the man on F2 can take E3 too. BLUE has a king on B4.
GameRecord MiddleGame() {
  GameRecord game;
  game.board = Picture({"........",    // A
                        "....B...",    // B
                        ".b......",    // C
                        "........",    // D
                        "...b....",    // E
                        "..w.w...",    // F
                        "........",    // G
                        "........"});  // H
  game.MoveCount = 24;
  game.Turn = kTurnPlayer1;
  return game;
}

BoardFacts FactsOfGame3(PlayerSide reader) {
  BoardFacts facts;
  facts.game_number = 3;
  facts.player1 = "PLAYER ONE";
  facts.player2 = "PLAYER TWO";
  facts.reader = reader;
  facts.last_move =
      LastMoveFacts{kPlayer2Side, {{1, 5}, {0, 4}}, false, "", "01-04-27", "10:00:31"};
  return facts;
}

TEST(BoardWords, ReadsEveryFactInOrderAndTheReadersMovesOnHisTurn) {
  EXPECT_THAT(
      BoardInWords(MiddleGame(), FactsOfGame3(kPlayer1Side)),
      ElementsAre("Game 3, PLAYER ONE (WHITE, home at the bottom)",
                  "against PLAYER TWO (BLUE, home at the top).", "24 moves made.", "Your move.",
                  "WHITE men: F2, F4.", "WHITE kings: none.", "BLUE men: C1, E3.",
                  "BLUE kings: B4.", "Last move: BLUE C1-D0 at 10:00 on 01-04-27.",
                  "Your moves: F2-E1, F4-E5.", "Captures: F2xD4, F4xD2, F4xD2xB0."));
  // The other player, and a caller who only views the game, hear no list of moves.
  for (PlayerSide reader : {kPlayer2Side, kNoSide}) {
    const std::vector<std::string> lines = BoardInWords(MiddleGame(), FactsOfGame3(reader));
    ASSERT_THAT(lines, SizeIs(9));
    EXPECT_EQ(lines[3], "PLAYER ONE (WHITE) to move.");
  }
}

// Every move listed is one the rules accept (the first jump through JudgeMove, each further one
// through JudgeFurtherJump on the board as the dialogue leaves it), and there are as many as the
// generator makes: on the start position and on a crowded middle game with chains.
TEST(BoardWords, ListsTheGeneratorsMovesEachOneTheRulesAccept) {
  const Board crowded = Picture({".b.b.b.b",    // A
                                 "b.b.....",    // B
                                 ".b.b.w.b",    // C
                                 "..w.b...",    // D
                                 ".b.w...b",    // E
                                 "w.....w.",    // F
                                 ".w.W.w.w",    // G
                                 "w.w.w.w."});  // H
  for (const Board& board : {InitialBoard(), crowded, MiddleGame().board}) {
    for (PlayerSide side : {kPlayer1Side, kPlayer2Side}) {
      const std::vector<std::string> sentences = LegalMoveSentences(board, side);
      ASSERT_THAT(sentences, SizeIs(2));
      std::vector<std::string> listed;
      for (const std::string& sentence : sentences) {
        std::string list = sentence.substr(sentence.find(": ") + 2);
        list.pop_back();  // the full stop
        if (list == "none") continue;
        for (std::size_t from = 0; from <= list.size();) {
          std::size_t comma = std::min(list.find(", ", from), list.size());
          listed.push_back(list.substr(from, comma - from));
          from = comma + 2;
        }
      }
      GeneratedMoves generated;
      GenerateMoves(board, side, generated);
      EXPECT_EQ(listed.size(), static_cast<std::size_t>(generated.count));
      for (const std::string& move : listed) {
        SCOPED_TRACE(move);
        const bool jump = move.find('x') != std::string::npos;
        Square from = *ParseSquare(move[0], move[1]);
        Square to = *ParseSquare(move[3], move[4]);
        ASSERT_EQ(JudgeMove(board, side, from, to), Refusal::kNone);
        if (!jump) continue;
        GameRecord game;
        game.board = board;
        PlayJump(game, side, from, to);
        for (std::size_t at = 6; at < move.size(); at += 3) {
          Square next = *ParseSquare(move[at], move[at + 1]);
          ASSERT_EQ(JudgeFurtherJump(game.board, side, to, next), Refusal::kNone);
          PlayJump(game, side, to, next);
          to = next;
        }
      }
    }
  }
}

TEST(BoardWords, SaysWhoseMoveItIs) {
  struct Case {
    int turn;
    int game_over;
    bool drawn;
    PlayerSide reader;
    const char* said;
  } cases[] = {
      {kTurnPlayer1, 0, false, kPlayer1Side, "Your move."},
      {kTurnPlayer2, 0, false, kPlayer1Side, "PLAYER TWO (BLUE) to move."},
      {kTurnPlayer2, 0, false, kPlayer2Side, "Your move."},
      {kTurnWaiting, 0, false, kPlayer1Side, "Waiting for a second player."},
      {kTurnPlayer2, 1, false, kPlayer2Side, "The game is over."},  // won by capture
      {kTurnGivenUp, 1, false, kPlayer1Side, "The game is over."},
      {kTurnPlayer1, 1, true, kPlayer1Side, "The game is drawn."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    GameRecord game = MiddleGame();
    game.Turn = static_cast<int16_t>(c.turn);
    game.GameOver = static_cast<int16_t>(c.game_over);
    BoardFacts facts = FactsOfGame3(c.reader);
    facts.drawn = c.drawn;
    EXPECT_EQ(ToMoveSentence(game, facts), c.said);
    // The moves are listed on the reader's turn in a game in play only.
    const bool listed = BoardInWords(game, facts).back().starts_with("Captures: ");
    EXPECT_EQ(listed, std::string(c.said) == "Your move.");
  }
}

TEST(BoardWords, LastMoveSaysWhatIsKnown) {
  struct Case {
    std::optional<LastMoveFacts> last;
    const char* said;
  } cases[] = {
      {std::nullopt, "Last move: none yet."},
      {LastMoveFacts{}, "Last move: none yet."},
      {LastMoveFacts{kPlayer1Side, {{2, 2}, {4, 4}, {2, 6}}, false, "", "12-20-2026", "09:05:00"},
       "Last move: WHITE F2-D4-B2 at 09:05 on 12-20-26."},
      {LastMoveFacts{kPlayer2Side, {}, true, "", "12-20-26", "09:05"},
       "Last move: BLUE gave up at 09:05 on 12-20-26."},
      {LastMoveFacts{kPlayer2Side, {}, false, "DRAW-OFFER", "", ""}, "Last move: BLUE DRAW-OFFER."},
      // Only the record's time stamp: nobody's path, but when.
      {LastMoveFacts{kNoSide, {}, false, "", "01-04-27", "10:00:00"},
       "Last move: at 10:00 on 01-04-27."},
      // A hostile event word reaches nobody's terminal.
      {LastMoveFacts{kPlayer1Side, {}, false, "X\x1b[2J", "", ""}, "Last move: WHITE X [2J."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    EXPECT_EQ(LastMoveSentence(c.last), c.said);
  }
}

TEST(BoardWords, WrapsLongSentencesAfterCommasWithinTheWidth) {
  struct Case {
    std::string sentence;
    std::size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"Short.", 79, {"Short."}},
      {"Moves: A1, B2, C3, D4.", 14, {"Moves: A1, B2,", "C3, D4."}},
      // A piece with no ", " is broken at a blank, a word longer than the line inside it.
      {"one two three, four", 8, {"one two", "three,", "four"}},
      {"ABCDEFGHIJ, K", 4, {"ABCD", "EFGH", "IJ,", "K"}},
      {"", 79, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    EXPECT_EQ(WrapWords(c.sentence, c.width), c.lines);
  }
  // Long names: every line of the board within the width, none starting or ending with a blank.
  BoardFacts facts = FactsOfGame3(kPlayer1Side);
  facts.player1 = std::string(25, 'A');
  facts.player2 = "Z@" + std::string(40, 'B');
  GameRecord game = MiddleGame();
  game.board = InitialBoard();
  for (const std::string& line : BoardInWords(game, facts)) {
    SCOPED_TRACE(line);
    EXPECT_LE(line.size(), kWordsLineWidth);
    EXPECT_FALSE(line.empty() || line.front() == ' ' || line.back() == ' ');
  }
}

}  // namespace
}  // namespace marvolen
