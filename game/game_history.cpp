#include "game/game_history.h"

#include <cstdlib>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "game/text_lines.h"

namespace marvolen {
namespace {

constexpr const char* kHeaderStart = "MARVOLEN HISTORY ";
constexpr const char* kGaveUp = "GAVE-UP";
constexpr int kMaxTurnNumber = 32767;
// A turn is a start and at most twelve captures (there are twelve pieces to take); an event word
// is one the door writes, such as "OFFER" or "DECLINED", with room for newer ones. Longer text is
// no turn the door wrote, and would not fit a line of the move list.
constexpr std::size_t kMaxPathSquares = 13;
constexpr std::size_t kMaxWordLength = 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDark(Square square) { return (square.column + square.row) % 2 == 0; }

// "F2-E3", "C3-E5-G7": dark squares on the board, each step one diagonal square for a lone step
// or two for every jump of a chain.
bool ParsePath(std::string_view text, std::vector<Square>& path) {
  if (text.size() < 5 || (text.size() + 1) % 3 != 0) return false;
  if ((text.size() + 1) / 3 > kMaxPathSquares) return false;
  for (std::size_t i = 0; i < text.size(); i += 3) {
    if (i > 0 && text[i - 1] != '-') return false;
    const char letter = text[i];
    const char digit = text[i + 1];
    if (letter < 'A' || letter > 'H' || digit < '0' || digit > '7') return false;
    const Square square{digit - '0', 72 - letter};
    if (!IsDark(square)) return false;
    path.push_back(square);
  }
  for (std::size_t i = 1; i < path.size(); ++i) {
    const int columns = std::abs(path[i].column - path[i - 1].column);
    const int rows = std::abs(path[i].row - path[i - 1].row);
    if (columns != rows) return false;
    if (columns == 2) continue;
    if (columns != 1 || path.size() != 2) return false;
  }
  return true;
}

bool IsWord(std::string_view text) {
  if (text.empty() || text.size() > kMaxWordLength) return false;
  for (char c : text) {
    if ((c < 'A' || c > 'Z') && c != '-') return false;
  }
  return true;
}

enum class LineRead { kTurn, kBad, kBeyondRecord };

LineRead ReadTurn(std::string_view line, int move_count, HistoryTurn& turn) {
  if (line.size() > kMaxHistoryLineLength) return LineRead::kBad;
  const std::vector<std::string_view> fields = SpaceFields(line);
  if (fields.size() != 5) return LineRead::kBad;
  const std::string_view number = fields[0];
  if (number.empty() || number.size() > 5) return LineRead::kBad;
  int value = 0;
  for (char c : number) {
    if (!IsDigit(c)) return LineRead::kBad;
    value = value * 10 + (c - '0');
  }
  if (value > kMaxTurnNumber) return LineRead::kBad;
  turn.Number = value;
  if (fields[1] == SideName(kPlayer1Side)) {
    turn.Side = 1;
  } else if (fields[1] == SideName(kPlayer2Side)) {
    turn.Side = 2;
  } else {
    return LineRead::kBad;
  }
  if (!HasShape(fields[2], "99-99-9999") || !HasShape(fields[3], "99:99:99")) {
    return LineRead::kBad;
  }
  turn.Date = std::string(fields[2]);
  turn.Time = std::string(fields[3]);
  const std::string_view what = fields[4];
  if (what == kGaveUp) {
    turn.Kind = TurnKind::kGiveUp;
  } else if (ParsePath(what, turn.Path)) {
    turn.Kind = TurnKind::kMove;
    if (turn.Number == 0) return LineRead::kBad;
  } else if (IsWord(what)) {
    turn.Kind = TurnKind::kEvent;
    turn.Word = std::string(what);
  } else {
    return LineRead::kBad;
  }
  if (turn.Number > move_count) return LineRead::kBeyondRecord;
  return LineRead::kTurn;
}

}  // namespace

std::string HistoryHeader(const GameRecord& game) {
  return HistoryHeaderOf(game.Player1Name, game.Player2Name);
}

std::string HistoryHeaderOf(std::string_view player1, std::string_view player2) {
  return kHeaderStart + PrintableText(player1) + " vs " + PrintableText(player2);
}

bool HistoryBelongsTo(std::string_view text, std::string_view header) {
  std::size_t pos = 0;
  return NextLine(text, pos) == header;
}

bool HistoryFitsGame(std::string_view text, const GameRecord& game) {
  const GameHistory history = ParseHistory(text, HistoryHeader(game), kMaxTurnNumber);
  if (history.Foreign) return false;
  GameRecord start;
  SetInitialPosition(start);
  Board board = start.board;
  int replayed = 0;
  bool in_step = true;
  for (const HistoryTurn& turn : history.turns) {
    if (turn.Number > game.MoveCount) return false;
    if (turn.Kind != TurnKind::kMove || !in_step) continue;
    if (turn.Number != replayed + 1) {
      in_step = false;  // a line lost: what follows cannot be played on
      continue;
    }
    if (!ApplyHistoryMove(board, turn)) return false;
    ++replayed;
  }
  return !in_step || replayed != game.MoveCount || board == game.board;
}

std::string FreeLostName(FileSystem& files, const std::string& name) {
  for (int i = 1; i <= 9; ++i) {
    std::string lost = name + ".LOST" + (i == 1 ? "" : std::to_string(i));
    if (!files.Exists(lost)) return lost;
  }
  return "";
}

std::string MovePathText(const std::vector<Square>& path) {
  std::string text;
  for (const Square& square : path) {
    if (!text.empty()) text += '-';
    text += SquareName(square);
  }
  return text;
}

bool ParseMovePath(std::string_view text, std::vector<Square>& path) {
  path.clear();
  return ParsePath(text, path);
}

std::string FormatHistoryTurn(const HistoryTurn& turn) {
  std::string what;
  switch (turn.Kind) {
    case TurnKind::kMove: what = MovePathText(turn.Path); break;
    case TurnKind::kGiveUp: what = kGaveUp; break;
    case TurnKind::kEvent: what = turn.Word; break;
  }
  return std::to_string(turn.Number) + " " + SideName(SideFromNumber(turn.Side)) + " " + turn.Date +
         " " + turn.Time + " " + what;
}

GameHistory ParseHistory(std::string_view text, std::string_view header, int move_count) {
  GameHistory history;
  std::size_t pos = 0;
  if (text.empty()) return history;
  if (NextLine(text, pos) != header) {
    history.Foreign = true;
    return history;
  }
  int last_move = 0;
  while (pos < text.size()) {
    const std::string_view line = NextLine(text, pos);
    if (line.empty()) continue;
    HistoryTurn turn;
    const LineRead read = ReadTurn(line, move_count, turn);
    if (read == LineRead::kBeyondRecord) continue;
    // Moves go up one number at least; a give-up or an event comes after the move it follows.
    const bool in_order =
        turn.Kind == TurnKind::kMove ? turn.Number > last_move : turn.Number >= last_move;
    if (read == LineRead::kBad || !in_order) {
      ++history.BadLines;
      continue;
    }
    if (turn.Kind == TurnKind::kMove) last_move = turn.Number;
    history.turns.push_back(std::move(turn));
  }
  return history;
}

Result<GameHistory> LoadHistory(FileSystem& files, int number, const GameRecord& game) {
  Result<std::string> text = files.ReadFile(GameSideFileName(number, kHistorySuffix));
  if (!text) {
    if (text.number() == kFileNotFound) return GameHistory{};
    return text.error();
  }
  return ParseHistory(*text, HistoryHeader(game), game.MoveCount);
}

Result<HistoryAppend> AppendHistory(FileSystem& files, int number, const GameRecord& game,
                                    const std::vector<HistoryTurn>& turns) {
  const std::string name = GameSideFileName(number, kHistorySuffix);
  const std::string header = HistoryHeader(game);
  std::string lines;
  Result<std::unique_ptr<RandomFile>> existing = files.Open(name, OpenMode::kRead);
  if (existing) {
    Result<std::string> start = (*existing)->ReadAt(0, header.size() + 2);
    if (!start) return start.error();
    const std::string& first = *start;
    // The header alone, its line end cut off, is this game's too.
    const bool ours = first.size() >= header.size() &&
                      first.compare(0, header.size(), header) == 0 &&
                      (first.size() == header.size() || first[header.size()] == '\r' ||
                       first[header.size()] == '\n');
    // A first write cut off inside the first line: nothing but the start of this game's first
    // line is there, and nothing more will ever be added after it, so the file is begun again.
    if (!first.empty() && first.size() < header.size() &&
        header.compare(0, first.size(), first) == 0) {
      std::string begun = header + "\r\n";
      for (const HistoryTurn& turn : turns) begun += FormatHistoryTurn(turn) + "\r\n";
      Status replaced = files.ReplaceFile(name, begun);
      if (!replaced) return replaced.error();
      return HistoryAppend::kAppended;
    }
    // An empty file (a crash before its first write landed) is taken as new.
    if (!first.empty() && !ours) return HistoryAppend::kForeign;
    if (first.empty()) lines = header + "\r\n";
    Result<std::string> line_end = LineEndBeforeAppend(**existing);
    if (!line_end) return line_end.error();
    lines = *line_end + lines;
  } else if (existing.number() == kFileNotFound) {
    lines = header + "\r\n";
  } else {
    return existing.error();
  }
  for (const HistoryTurn& turn : turns) lines += FormatHistoryTurn(turn) + "\r\n";
  // Durable with the record: a turn lost to a power cut would leave a gap that every later turn
  // follows.
  Status appended = files.AppendDurably(name, lines);
  if (!appended) return appended.error();
  return HistoryAppend::kAppended;
}

std::optional<std::string> HistoryContinuation(std::string_view earlier, std::string_view later) {
  std::size_t earlier_pos = 0;
  std::size_t later_pos = 0;
  const std::string_view header = NextLine(earlier, earlier_pos);
  if (header.rfind(kHeaderStart, 0) != 0 || NextLine(later, later_pos) != header) {
    return std::nullopt;
  }
  const GameHistory before = ParseHistory(earlier, header, kMaxTurnNumber);
  const GameHistory after = ParseHistory(later, header, kMaxTurnNumber);
  int last_move = 0;
  for (const HistoryTurn& turn : before.turns) {
    if (turn.Kind == TurnKind::kMove) last_move = turn.Number;
  }
  if (!after.turns.empty()) {
    const HistoryTurn& first = after.turns.front();
    const bool goes_on =
        first.Kind == TurnKind::kMove ? first.Number > last_move : first.Number >= last_move;
    if (!goes_on) return std::nullopt;
  }
  std::string lines(later.substr(later_pos));
  if (!earlier.empty() && earlier.back() != '\n' && earlier.back() != '\r') lines = "\r\n" + lines;
  return lines;
}

bool ApplyHistoryMove(Board& board, const HistoryTurn& turn, int* captured) {
  if (turn.Kind != TurnKind::kMove || turn.Path.size() < 2) return false;
  const int sign = turn.Side == 2 ? -1 : 1;
  const int far_row = turn.Side == 2 ? 0 : 7;
  Board after = board;
  Square at = turn.Path[0];
  int16_t piece = after.at(at.column, at.row);
  if (piece * sign <= 0) return false;
  int taken = 0;
  for (std::size_t i = 1; i < turn.Path.size(); ++i) {
    const Square to = turn.Path[i];
    if (!Board::OnBoard(to.column, to.row) || after.at(to.column, to.row) != kEmpty) return false;
    const int columns = std::abs(to.column - at.column);
    // A man's move, or the first jump of its chain, goes forwards; later jumps may go back.
    if (i == 1 && std::abs(piece) == 1 && (to.row - at.row) * sign < 0) return false;
    if (columns == 2) {
      int16_t& jumped = after.at((at.column + to.column) / 2, (at.row + to.row) / 2);
      if (jumped * sign >= 0) return false;  // nothing there, or an own piece
      jumped = kEmpty;
      ++taken;
    } else if (columns != 1 || turn.Path.size() != 2) {
      return false;
    }
    after.at(at.column, at.row) = kEmpty;
    if (to.row == far_row) piece = static_cast<int16_t>(2 * sign);
    after.at(to.column, to.row) = piece;
    at = to;
  }
  board = after;
  if (captured) *captured += taken;
  return true;
}

}  // namespace marvolen
