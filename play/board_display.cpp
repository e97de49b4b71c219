#include "play/board_display.h"

#include <string>

#include "game/board_text.h"
#include "session/computer_seats.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

// What each colour of the board stands for: WHITE's pieces are white, BLUE's cyan.
constexpr int kLabelColor = kGreen;
constexpr int kWhitePieceColor = kWhite;
constexpr int kBluePieceColor = kCyan;
constexpr int kNoBack = kNoBackColor;
constexpr int kPlayableBack = kRed;  // squares where column + row is even
constexpr int kOtherBack = kCyan;

// The background of an empty square (and of a spacer cell over it).
int SquareBack(int column, int row) { return (column + row) % 2 == 0 ? kPlayableBack : kOtherBack; }

void SetBack(SessionState& state, int back) { state.BackColor = back; }

void DrawSpacer(DoorContext& context, int row) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  if (state.ColorMode == 0) {
    door.ShowLine(PlainSpacerLine());
    return;
  }
  SetBack(state, kNoBack);
  door.ShowText(kBoardMargin);
  for (int column = 0; column < 8; ++column) {
    SetBack(state, SquareBack(column, row));
    door.ShowText(kBoardEmptyCell);
  }
  SetBack(state, kNoBack);
  door.ShowLine();
}

void DrawSquare(DoorContext& context, int column, int row) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  int16_t value = context.game.board.at(column, row);
  bool colour = state.ColorMode != 0;
  if (value == kEmpty) {
    SetBack(state, SquareBack(column, row));
    door.ShowText(kBoardEmptyCell);
    return;
  }
  const char* glyph = SquareGlyph(value, colour);
  if (colour) {
    state.TextColor = value > 0 ? kWhitePieceColor : kBluePieceColor;
    SetBack(state, kPlayableBack);
  }
  door.ShowText(glyph);
}

void DrawSideText(DoorContext& context, int row) {
  DoorLibrary& door = context.door;
  const GameRecord& game = context.game;
  const std::string player1 =
      ShownSeatName(context, kPlayer1Side, game.Player1Name, kBoardLabelWidth);
  const std::string player2 =
      ShownSeatName(context, kPlayer2Side, game.Player2Name, kBoardLabelWidth);
  // The side text stands beside the board, not on a square's background.
  SetBack(context.state, kNoBack);
  const SideText side = BoardSideText(row, game, player1, player2, context.GameDrawn);
  switch (row) {
    case 7: door.ShowLine(kBluePieceColor, side.text); break;
    case 6: door.ShowLine(kWhitePieceColor, side.text); break;
    case 5:
      // The label keeps the colour last set: the row letter's, or the row's last piece's.
      if (side.mover_side == kNoSide) {
        door.ShowLine(side.text);
      } else {
        door.ShowText(side.text);
        door.ShowLine(side.mover_side == kPlayer1Side ? kWhitePieceColor : kBluePieceColor,
                      side.mover);
      }
      break;
    case 3: door.ShowLine(kMagenta, side.text); break;
    case 2: door.ShowLine(kBlue, side.text); break;
    default: door.ShowLine(); break;
  }
}

}  // namespace

void DrawBoard(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  SetBack(state, kNoBack);
  door.ClearScreen();
  door.ShowLine();
  door.ShowText(kLabelColor, std::string(kBoardColumnDigits) + "       ");
  door.ShowLine(BoardTitle());
  for (int row = 7; row >= 0; --row) {
    DrawSpacer(context, row);
    SetBack(state, kNoBack);
    door.ShowText(kLabelColor, RowLabel(row));
    for (int column = 0; column < 8; ++column) DrawSquare(context, column, row);
    DrawSideText(context, row);
  }
  door.ShowLine(kLabelColor, kBoardColumnDigits);
}

}  // namespace marvolen
