/*
 * Writes a stored game as PDN text. ReplayHistory plays the kept moves from the initial position,
 * and WritePdnGame gives them only when they end on the record's board with the record's move
 * count; otherwise it gives the last position alone. PdnResult supplies the same token for the
 * Result tag and the end of the move text. The replay keeps pointers into the source's turns, so
 * the source must stay unchanged while it is in use.
 */
#include "game/pdn.h"

#include "common/fields.h"
#include "game/game_index.h"
#include "platform/doorkit/cp437.h"

namespace marvolen {
namespace {

constexpr std::size_t kMoveTextWidth = 79;
constexpr const char* kRulesComment =
    "{Marvolen draughts: captures are not compulsory; after its first jump a man may go on "
    "capturing backwards, and a man crowned by a jump goes on as a king.}";

// What the history gives: the whole game from the start, replayed to the record's board.
struct Replay {
  bool whole = false;
  std::vector<const HistoryTurn*> moves;
  const HistoryTurn* gave_up = nullptr;
};

Replay ReplayHistory(const PdnSource& source) {
  Replay replay;
  GameRecord start;
  SetInitialPosition(start);
  Board board = start.board;
  int expected_side = 1;
  for (const HistoryTurn& turn : source.turns) {
    // Giving up takes no move number and changes no board, so it is only remembered.
    if (turn.Kind == TurnKind::kGiveUp) {
      replay.gave_up = &turn;
      continue;
    }
    if (turn.Kind != TurnKind::kMove) continue;
    const int number = static_cast<int>(replay.moves.size()) + 1;
    // Numbers must run from 1 without a gap and sides must alternate: a history that starts at
    // move 5 stops here with `whole` still false.
    if (turn.Number != number || turn.Side != expected_side) return replay;
    if (!ApplyHistoryMove(board, turn)) return replay;
    replay.moves.push_back(&turn);
    expected_side = expected_side == 1 ? 2 : 1;
  }
  replay.whole =
      static_cast<int>(replay.moves.size()) == source.game.MoveCount && board == source.game.board;
  return replay;
}

std::string Fen(const Board& board, int side_to_move) {
  std::string white;
  std::string black;
  for (int row = 7; row >= 0; --row) {
    for (int column = 0; column < 8; ++column) {
      const int16_t piece = board.at(column, row);
      if (piece == kEmpty) continue;
      const int number = PdnSquareNumber(Square{column, row});
      if (number == 0) continue;
      std::string& list = piece > 0 ? white : black;
      if (!list.empty()) list += ',';
      if (piece == kWhiteKing || piece == kBlueKing) list += 'K';
      list += std::to_string(number);
    }
  }
  // A lone white king on 1 against a blue man on 5, WHITE to move, reads W:WK1:B5.
  return std::string(side_to_move == 2 ? "B" : "W") + ":W" + white + ":B" + black;
}

std::string MoveText(const HistoryTurn& turn) {
  std::string text;
  // More than two squares can only be a chain of jumps, since a step ends its turn; with two, a
  // row distance of 2 marks a jump.
  const bool capture = turn.Path.size() > 2 || (turn.Path.size() == 2 &&
                                                std::abs(turn.Path[1].row - turn.Path[0].row) == 2);
  for (std::size_t i = 0; i < turn.Path.size(); ++i) {
    if (i > 0) text += capture ? 'x' : '-';
    text += std::to_string(PdnSquareNumber(turn.Path[i]));
  }
  return text;
}

// The value goes in as it is, so names must pass through PdnTagValue first or a quote would end
// the tag early.
void Tag(std::string& out, const char* name, std::string_view value) {
  out += "[";
  out += name;
  out += " \"";
  out += value;
  out += "\"]\r\n";
}

// "12-20-2026" as "2026.12.20".
std::string PdnDate(const std::string& date) {
  if (date.size() != 10) return "????.??.??";
  return date.substr(6, 4) + "." + date.substr(0, 2) + "." + date.substr(3, 2);
}

}  // namespace

int PdnSquareNumber(Square square) {
  if (!Board::OnBoard(square.column, square.row) || (square.column + square.row) % 2 != 0) {
    return 0;
  }
  const int row_from_top = 7 - square.row;  // A is 0
  // Each row has four dark squares. Row 3, column 5 is 4 rows from the top: 16 + 2 + 1 = 19.
  return row_from_top * 4 + square.column / 2 + 1;
}

std::string PdnTagValue(std::string_view cp437) {
  std::string out;
  for (char c : PrintableText(cp437)) {
    // Where char is signed, codes from 128 up would be negative and miss the test below.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 128) {
      AppendUtf8(Cp437ToUnicode(byte), out);
    } else {
      out += c;
    }
  }
  return out;
}

std::string PdnResult(const PdnSource& source) {
  const GameRecord& game = source.game;
  if (game.GameOver != 1) return "*";
  // Tested before Turn, which in a drawn game could still point to a side and so name a winner.
  if (source.Drawn) return "1-1";
  int winner = 0;
  if (game.Turn == kTurnPlayer1 || game.Turn == kTurnPlayer2) {
    winner =
        game.Turn == kTurnPlayer1 ? 2 : 1;  // the turn passes to the side that lost its last piece
  } else if (game.Turn == kTurnGivenUp) {
    // Turn does not tell who gave up, so the last giving up in the history decides, and the index
    // code only when there is none.
    const HistoryTurn* gave_up = nullptr;
    for (const HistoryTurn& turn : source.turns) {
      if (turn.Kind == TurnKind::kGiveUp) gave_up = &turn;
    }
    if (gave_up) {
      winner = gave_up->Side == 1 ? 2 : 1;
    } else if (source.NextCode == kPlayer1WonCode) {
      winner = 1;
    } else if (source.NextCode == kPlayer2WonCode) {
      winner = 2;
    }
  }
  if (winner == 1) return "2-0";
  if (winner == 2) return "0-2";
  return "*";
}

std::string WritePdnGame(const PdnSource& source) {
  const GameRecord& game = source.game;
  const Replay replay = ReplayHistory(source);
  const std::string result = PdnResult(source);
  // The date of the first move, when the history still has it.
  std::string date = "????.??.??";
  for (const HistoryTurn& turn : source.turns) {
    if (turn.Kind == TurnKind::kMove && turn.Number == 1) date = PdnDate(turn.Date);
  }
  std::string out;
  Tag(out, "Event", PdnTagValue(source.BbsName));
  Tag(out, "Site", PdnTagValue(source.BbsName));
  Tag(out, "Date", date);
  Tag(out, "Round", "-");
  Tag(out, "White", PdnTagValue(game.Player1Name));
  Tag(out, "Black", PdnTagValue(game.Player2Name));
  Tag(out, "Result", result);
  Tag(out, "GameType", "21");
  if (replay.whole) {
    GameRecord start;
    SetInitialPosition(start);
    Tag(out, "FEN", Fen(start.board, 1));
  } else {
    const int to_move = game.Turn == kTurnPlayer2 ? 2 : 1;
    Tag(out, "FEN", Fen(game.board, to_move));
  }
  out += kRulesComment;
  out += "\r\n";
  if (!replay.whole) {
    out +=
        "{The moves of this game were not all kept: the position is the game's last one, after " +
        std::to_string(game.MoveCount) + " moves.}\r\n";
  }
  if (game.GameOver == 1 && game.Turn == kTurnGivenUp && replay.gave_up) {
    out += std::string("{") + (replay.gave_up->Side == 1 ? "White" : "Black") + " gave up.}\r\n";
  }
  if (game.GameOver == 1 && source.Drawn) out += "{Drawn by agreement.}\r\n";
  if (game.GameOver == 1 && !source.Drawn && source.TimeLost) {
    out +=
        std::string("{") + (game.Turn == kTurnPlayer1 ? "White" : "Black") + " lost on time.}\r\n";
  }
  std::string line;
  auto put = [&](const std::string& word) {
    // The 1 is the joining space; a word too long for a line gets one of its own.
    if (!line.empty() && line.size() + 1 + word.size() > kMoveTextWidth) {
      out += line + "\r\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  };
  if (replay.whole) {
    for (std::size_t i = 0; i < replay.moves.size(); ++i) {
      // One number per pair of moves: indexes 0 and 1 belong to "1.", 2 and 3 to "2.".
      if (i % 2 == 0) put(std::to_string(i / 2 + 1) + ".");
      put(MoveText(*replay.moves[i]));
    }
  }
  // Goes through the same wrapping, and ends the move text even when no moves are given.
  put(result);
  out += line + "\r\n\r\n";
  return out;
}

}  // namespace marvolen
