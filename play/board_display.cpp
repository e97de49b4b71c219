#include "play/board_display.h"

#include <string>

#include "common/product.h"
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

constexpr const char* kMargin = "     ";
constexpr const char* kColumnDigits = "      0  1  2  3  4  5  6  7";
constexpr const char* kEmptyCell = "   ";

// The background of an empty square (and of a spacer cell over it).
int SquareBack(int column, int row) { return (column + row) % 2 == 0 ? kPlayableBack : kOtherBack; }

void SetBack(SessionState& state, int back) { state.BackColor = back; }

void DrawSpacer(DoorContext& context, int row) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  if (state.ColorMode == 0) {
    door.ShowLine(std::string(kMargin) + "-+--+--+--+--+--+--+--+-");
    return;
  }
  SetBack(state, kNoBack);
  door.ShowText(kMargin);
  for (int column = 0; column < 8; ++column) {
    SetBack(state, SquareBack(column, row));
    door.ShowText(kEmptyCell);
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
    door.ShowText(kEmptyCell);
    return;
  }
  const char* glyph = "   ";
  switch (value) {
    case kWhiteMan: glyph = colour ? " O " : " w "; break;
    case kWhiteKing: glyph = colour ? " * " : " W "; break;
    case kBlueMan: glyph = colour ? " O " : " b "; break;
    case kBlueKing: glyph = colour ? " * " : " B "; break;
    default: break;
  }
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
  switch (row) {
    case 7: door.ShowLine(kBluePieceColor, "          BLUE: " + player2 + " Home=Top"); break;
    case 6: door.ShowLine(kWhitePieceColor, "         WHITE: " + player1 + " Home=Bottom"); break;
    case 5:
      // The label keeps the colour last set: the row letter's, or the row's last piece's. A
      // drawn game, like a given-up one, has nobody to move.
      if (context.GameDrawn) {
        door.ShowLine("       TO MOVE: ");
      } else if (game.Turn == kTurnPlayer1) {
        door.ShowText("       TO MOVE: ");
        door.ShowLine(kWhitePieceColor, player1);
      } else if (game.Turn == kTurnPlayer2) {
        door.ShowText("       TO MOVE: ");
        door.ShowLine(kBluePieceColor, player2);
      } else if (game.Turn == kTurnWaiting) {
        door.ShowLine("       TO MOVE: Needs a Player!");
      } else {
        door.ShowLine("       TO MOVE: ");
      }
      break;
    case 3: door.ShowLine(kMagenta, "     LAST MOVE: " + game.LastMoveTime); break;
    case 2: door.ShowLine(kBlue, "         MOVES:  " + std::to_string(game.MoveCount)); break;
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
  door.ShowText(kLabelColor, std::string(kColumnDigits) + "       ");
  door.ShowLine("[ ---  " + ProductTitle() + " --- ]");
  for (int row = 7; row >= 0; --row) {
    DrawSpacer(context, row);
    SetBack(state, kNoBack);
    door.ShowText(kLabelColor, std::string("  ") + RowLetter(row) + "  ");
    for (int column = 0; column < 8; ++column) DrawSquare(context, column, row);
    DrawSideText(context, row);
  }
  door.ShowLine(kLabelColor, kColumnDigits);
}

}  // namespace marvolen
