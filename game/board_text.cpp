/*
 * Builds the text of the board screen from a game record and returns it, so nothing here prints.
 * PlainBoardLines makes the whole plain-mode screen, taking squares from SquareGlyph and the words
 * beside them from BoardSideText. No state is kept between calls.
 */
#include "game/board_text.h"

#include "common/product.h"

namespace marvolen {

std::string BoardTitle() { return "[ ---  " + ProductTitle() + " --- ]"; }

std::string PlainSpacerLine() { return std::string(kBoardMargin) + "-+--+--+--+--+--+--+--+-"; }

std::string RowLabel(int row) { return std::string("  ") + RowLetter(row) + "  "; }

// In colour both sides share one glyph, so the caller must tell them apart by text colour; plain
// mode shows the side by letter and a king by its capital.
const char* SquareGlyph(int16_t value, bool colour) {
  switch (value) {
    case kWhiteMan: return colour ? " O " : " w ";
    case kWhiteKing: return colour ? " * " : " W ";
    case kBlueMan: return colour ? " O " : " b ";
    case kBlueKing: return colour ? " * " : " B ";
    default: return kBoardEmptyCell;
  }
}

SideText BoardSideText(int row, const GameRecord& game, const std::string& player1,
                       const std::string& player2, bool drawn) {
  switch (row) {
    case 7: return {"          BLUE: " + player2 + " Home=Top", "", kNoSide};
    case 6: return {"         WHITE: " + player1 + " Home=Bottom", "", kNoSide};
    case 5:
      // Tested before Turn, so a drawn game names nobody even if Turn still holds a player.
      if (drawn) return {"       TO MOVE: ", "", kNoSide};
      if (game.Turn == kTurnPlayer1) return {"       TO MOVE: ", player1, kPlayer1Side};
      if (game.Turn == kTurnPlayer2) return {"       TO MOVE: ", player2, kPlayer2Side};
      if (game.Turn == kTurnWaiting) return {"       TO MOVE: Needs a Player!", "", kNoSide};
      return {"       TO MOVE: ", "", kNoSide};
    case 3: return {"     LAST MOVE: " + game.LastMoveTime, "", kNoSide};
    case 2: return {"         MOVES:  " + std::to_string(game.MoveCount), "", kNoSide};
    default: return {};
  }
}

std::vector<std::string> PlainBoardLines(const GameRecord& game, const std::string& player1,
                                         const std::string& player2, bool drawn) {
  std::vector<std::string> lines;
  lines.emplace_back();
  lines.push_back(std::string(kBoardColumnDigits) + "       " + BoardTitle());
  for (int row = 7; row >= 0; --row) {
    lines.push_back(PlainSpacerLine());
    // The label is as wide as kBoardMargin, five characters, so the squares line up with the
    // spacers: column 0 fills positions 5 to 7, its digit at 6.
    std::string line = RowLabel(row);
    for (int column = 0; column < 8; ++column)
      line += SquareGlyph(game.board.at(column, row), false);
    const SideText side = BoardSideText(row, game, player1, player2, drawn);
    lines.push_back(line + side.text + side.mover);
  }
  lines.emplace_back(kBoardColumnDigits);
  return lines;
}

}  // namespace marvolen
