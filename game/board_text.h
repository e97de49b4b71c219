#pragma once
// The words and glyphs of the board screen, the door's (play/board_display.h) and mvkill
// --show's: the column digits, the row letters, a square's glyph, the spacer rule of plain mode
// and the side texts beside the board. Pure; the door adds the colours.
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_record.h"

namespace marvolen {

inline constexpr const char* kBoardMargin = "     ";
inline constexpr const char* kBoardColumnDigits = "      0  1  2  3  4  5  6  7";
inline constexpr const char* kBoardEmptyCell = "   ";

// The title beside the column digits: "[ ---  Marvolen Ver 3.4 --- ]".
std::string BoardTitle();
// Plain mode's rule between two rows: the margin and "-+--+--+--+--+--+--+--+-".
std::string PlainSpacerLine();
// The row's label before its squares: "  A  " for row 7.
std::string RowLabel(int row);
// A square's three characters: a piece's glyph (plain " w ", " W ", " b ", " B "; colour " O " for
// a man and " * " for a king), kBoardEmptyCell for an empty square or a value the door never
// writes.
const char* SquareGlyph(int16_t value, bool colour);

// The text beside row `row` of the board (7 at the top): BLUE's seat (7), WHITE's (6), who is to
// move (5), the last move's time (3) and the move count (2); nothing beside the other rows.
struct SideText {
  std::string text;                 // the words; on row 5 the "TO MOVE: " label
  std::string mover;                // row 5: the name of the side to move, in that side's colour
  PlayerSide mover_side = kNoSide;  // row 5: that side; kNoSide when nobody is named
};
// `player1` and `player2` are the seats' names as shown (a league player's "NAME@Board"); a
// `drawn` game, like a given-up one, has nobody to move.
SideText BoardSideText(int row, const GameRecord& game, const std::string& player1,
                       const std::string& player2, bool drawn);

// The whole board as the door draws it in plain mode after its clear, one string per line
// without its line end: an empty line, the digits and the title, then for each row its spacer
// and its squares with the side text, and the digits again.
std::vector<std::string> PlainBoardLines(const GameRecord& game, const std::string& player1,
                                         const std::string& player2, bool drawn);

}  // namespace marvolen
