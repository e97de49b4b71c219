#include "play/board_display.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/board_text.h"
#include "game/board_words.h"
#include "game/game_history.h"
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

// The side the caller plays in the current game: his seat in a visit, else the seat his name
// holds (a viewer of his own game); kNoSide for a caller who plays neither.
PlayerSide ReaderSide(const DoorContext& context) {
  if (context.CallerSide != kNoSide) return context.CallerSide;
  const std::string caller = context.StoredCallerName();
  if (caller == context.game.Player1Name && !RemoteSeat(context.League, kPlayer1Side)) {
    return kPlayer1Side;
  }
  if (caller == context.game.Player2Name && !RemoteSeat(context.League, kPlayer2Side)) {
    return kPlayer2Side;
  }
  return kNoSide;
}

// The last turn of the history (with [history] keep); none when it cannot be read.
std::optional<LastMoveFacts> LastTurnOfHistory(DoorContext& context) {
  Result<GameHistory> history = LoadHistory(context.files, context.GameNumber, context.game);
  if (!history || history->Foreign) return std::nullopt;
  // The last move or give-up; an event (a draw offer) is no move.
  auto last = std::find_if(history->turns.rbegin(), history->turns.rend(),
                           [](const HistoryTurn& turn) { return turn.Kind != TurnKind::kEvent; });
  if (last == history->turns.rend()) return std::nullopt;
  const HistoryTurn& turn = *last;
  if (turn.Number != context.game.MoveCount) return std::nullopt;  // a turn missing at the end
  return LastMoveFacts{SideFromNumber(turn.Side),
                       turn.Path,
                       turn.Kind == TurnKind::kGiveUp,
                       turn.Kind == TurnKind::kEvent ? turn.Word : std::string(),
                       turn.Date,
                       turn.Time};
}

// The last move as far as it is known: made in this visit, kept in the history, or only the
// record's time stamp (by the side not to move).
std::optional<LastMoveFacts> LastMoveOf(DoorContext& context) {
  const GameRecord& game = context.game;
  if (context.LastMove) return context.LastMove;
  if (game.MoveCount == 0) return std::nullopt;
  if (context.LiveGame == 0 && context.extensions.history.keep && context.GameNumber > 0) {
    if (std::optional<LastMoveFacts> turn = LastTurnOfHistory(context)) return turn;
  }
  std::optional<LastMoveFacts> stamp = LastMoveAtTimeStamp(game.LastMoveTime);
  if (stamp && game.GameOver == 0 && (game.Turn == kTurnPlayer1 || game.Turn == kTurnPlayer2)) {
    stamp->side = OtherSide(game.Turn == kTurnPlayer1 ? kPlayer1Side : kPlayer2Side);
  }
  return stamp;
}

// The seat as the board names it (a remote player, the computer's label), "nobody yet" when empty.
std::string SeatInWords(const DoorContext& context, PlayerSide side, const std::string& name) {
  if (name == kEmptySeat) return "nobody yet";
  return ShownSeatName(context, side, name, kBoardLabelWidth);
}

void DrawBoardInWords(DoorContext& context) {
  const GameRecord& game = context.game;
  context.door.ClearScreen();  // in words, an empty line
  BoardFacts facts;
  facts.game_number = context.LiveGame != 0 ? 0 : context.GameNumber;
  facts.player1 = SeatInWords(context, kPlayer1Side, game.Player1Name);
  facts.player2 = SeatInWords(context, kPlayer2Side, game.Player2Name);
  facts.reader = ReaderSide(context);
  facts.drawn = context.GameDrawn;
  facts.last_move = LastMoveOf(context);
  for (const std::string& line : BoardInWords(game, facts)) context.door.ShowLine(line);
}

}  // namespace

void ShowWrappedLine(DoorContext& context, int color, std::string_view text) {
  if (context.state.WordsMode == 0) {
    context.door.ShowLine(color, text);
    return;
  }
  context.state.TextColor = color;
  for (const std::string& line : WrapWords(text)) context.door.ShowLine(line);
}

void ShowWrappedPrompt(DoorContext& context, int color, std::string_view prompt) {
  if (context.state.WordsMode == 0 || prompt.size() <= kWordsLineWidth) {
    context.door.ShowPrompt(color, prompt);
    return;
  }
  context.state.TextColor = color;
  std::vector<std::string> lines = WrapWords(prompt, kWordsLineWidth - 1);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) context.door.ShowLine(lines[i]);
  context.door.ShowPrompt(lines.back() + " ");
}

void DrawBoard(DoorContext& context) {
  if (context.state.WordsMode != 0) {
    DrawBoardInWords(context);
    return;
  }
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
