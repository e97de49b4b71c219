#include "game/computer_player.h"

#include <algorithm>
#include <cstdlib>

#include "game/move_choice.h"

namespace marvolen {
namespace {

constexpr int kWin = 30000;  // the side to move has lost when it cannot move: -kWin + ply
constexpr int kInfinity = 32000;
constexpr int kMaxPly = 64;    // the search's deepest line, quiet-position search included
constexpr int kMaxDepth = 40;  // level 4 stops deepening here even with nodes left
constexpr long kUnlimited = 1L << 40;

// The value of a position for `side`, in hundredths of a man. Material first (a king is worth
// 1.6 men); then a man's progress towards its crowning row, a man kept on its own back row (it
// guards the crowning squares), a king near the middle. A lead counts for more as the board
// empties, so the side ahead is glad to exchange.
int Evaluate(const Board& board, PlayerSide side) {
  int material[3] = {0, 0, 0};
  int shape[3] = {0, 0, 0};
  int pieces = 0;
  for (int square = 0; square < 64; ++square) {
    int16_t value = Cell(board, square);
    if (value == kEmpty) continue;
    ++pieces;
    int owner = value > 0 ? 1 : 2;
    int row = RowOf(square);
    int column = ColumnOf(square);
    if (value == kWhiteMan || value == kBlueMan) {
      material[owner] += 100;
      int progress = owner == 1 ? row : 7 - row;
      shape[owner] += 3 * progress;
      if (progress == 0) shape[owner] += 8;
    } else {
      material[owner] += 160;
      int off_middle = std::abs(2 * column - 7) + std::abs(2 * row - 7);  // 2 to 14
      shape[owner] += 8 - off_middle / 2;
    }
  }
  int lead = material[1] - material[2];
  int score = lead + lead * (24 - std::min(pieces, 24)) / 32 + shape[1] - shape[2];
  return side == kPlayer1Side ? score : -score;
}

// The order moves are searched in: the longest captures first, then crowning moves, then the
// rest, each group in the generator's order.
int OrderKey(const Move& move, const Board& board) {
  int key = 4 * move.Jumps();
  if (move.piece != Cell(board, move.from)) key += 2;
  return key;
}

void Order(GeneratedMoves& list, const Board& board, int first) {
  int keys[kMaxMoves];
  for (int i = 0; i < list.count; ++i) keys[i] = OrderKey(list.moves[i], board);
  // Insertion sort, stable, from `first` on; the lists are short.
  for (int i = first + 1; i < list.count; ++i) {
    Move move = list.moves[i];
    int key = keys[i];
    int j = i;
    while (j > first && keys[j - 1] < key) {
      list.moves[j] = list.moves[j - 1];
      keys[j] = keys[j - 1];
      --j;
    }
    list.moves[j] = move;
    keys[j] = key;
  }
}

}  // namespace

struct ComputerPlayer::Search {
  GeneratedMoves lists[kMaxPly];
  long nodes = 0;
  long budget = kUnlimited;
  bool out_of_nodes = false;

  bool Count() {
    if (++nodes > budget) out_of_nodes = true;
    return !out_of_nodes;
  }

  // Captures only, until the position is quiet; the side to move may always stop capturing.
  int Quiet(const Board& board, PlayerSide side, int alpha, int beta, int ply) {
    if (!Count()) return 0;
    int best = Evaluate(board, side);
    if (best >= beta || ply >= kMaxPly - 1) return best;
    alpha = std::max(alpha, best);
    GeneratedMoves& list = lists[ply];
    GenerateMoves(board, side, list, true);
    Order(list, board, 0);
    for (int i = 0; i < list.count; ++i) {
      Board child = board;
      ApplyMove(child, list.moves[i]);
      int value = -Quiet(child, OtherSide(side), -beta, -alpha, ply + 1);
      if (out_of_nodes) return 0;
      if (value > best) {
        best = value;
        if (best >= beta) break;
        alpha = std::max(alpha, best);
      }
    }
    return best;
  }

  int AlphaBeta(const Board& board, PlayerSide side, int depth, int alpha, int beta, int ply) {
    if (depth <= 0 || ply >= kMaxPly - 1) return Quiet(board, side, alpha, beta, ply);
    if (!Count()) return 0;
    GeneratedMoves& list = lists[ply];
    GenerateMoves(board, side, list);
    if (list.count == 0) return -kWin + ply;
    Order(list, board, 0);
    int best = -kInfinity;
    for (int i = 0; i < list.count; ++i) {
      Board child = board;
      ApplyMove(child, list.moves[i]);
      int value = -AlphaBeta(child, OtherSide(side), depth - 1, -beta, -alpha, ply + 1);
      if (out_of_nodes) return 0;
      if (value > best) {
        best = value;
        if (best >= beta) break;
        alpha = std::max(alpha, best);
      }
    }
    return best;
  }

  // One search of `depth` plies from the root list (lists[0], already generated and ordered).
  // Returns the index of the best root move, the first among equals; on running out of nodes,
  // the best of the moves searched to the end, or -1 when not even the first was.
  int Root(const Board& board, PlayerSide side, int depth, int& score) {
    GeneratedMoves& list = lists[0];
    int best_index = -1;
    int alpha = -kInfinity;
    for (int i = 0; i < list.count; ++i) {
      Board child = board;
      ApplyMove(child, list.moves[i]);
      int value = -AlphaBeta(child, OtherSide(side), depth - 1, -kInfinity, -alpha, 1);
      if (out_of_nodes) break;
      if (value > alpha) {
        alpha = value;
        best_index = i;
      }
    }
    score = alpha;
    return best_index;
  }
};

ComputerPlayer::ComputerPlayer(int level) : level_(std::clamp(level, kLowestLevel, kHighestLevel)) {
  if (level_ > 1) search_ = std::make_unique<Search>();
}

ComputerPlayer::~ComputerPlayer() = default;

int EvaluatePosition(const Board& board, PlayerSide side) { return Evaluate(board, side); }

bool ComputerPlayer::Choose(const Board& board, PlayerSide side, Move& move) {
  figures_ = SearchFigures{};
  if (level_ == 1) {
    if (side == kPlayer2Side) return ChooseClassicMove(board, move);
    Move turned;
    if (!ChooseClassicMove(TurnedRound(board), turned)) return false;
    move = turned;
    move.from = static_cast<uint8_t>(63 - turned.from);
    for (int i = 0; i < turned.length; ++i)
      move.path[i] = static_cast<uint8_t>(63 - turned.path[i]);
    move.captured = 0;
    for (int square = 0; square < 64; ++square) {
      if (turned.captured & (uint64_t{1} << square)) move.captured |= uint64_t{1} << (63 - square);
    }
    move.piece = static_cast<int16_t>(-turned.piece);
    return true;
  }

  Search& search = *search_;
  search.nodes = 0;
  search.out_of_nodes = false;
  search.budget = level_ == 4 ? kLevelFourNodes : kUnlimited;
  GeneratedMoves& root = search.lists[0];
  GenerateMoves(board, side, root);
  if (root.count == 0) return false;
  Order(root, board, 0);

  int first_depth = level_ == 2 ? 1 : level_ == 3 ? kLevelThreeDepth : 1;
  int last_depth = level_ == 4 ? kMaxDepth : first_depth;
  Move best = root.moves[0];
  for (int depth = first_depth; depth <= last_depth; ++depth) {
    int score = 0;
    int index = search.Root(board, side, depth, score);
    if (index >= 0) {
      best = root.moves[index];
      figures_.score = score;
      if (!search.out_of_nodes) figures_.depth = depth;
    }
    if (search.out_of_nodes) break;
    // The next search starts with this one's best move.
    int at = index < 0 ? 0 : index;
    Move first = root.moves[at];
    for (int i = at; i > 0; --i) root.moves[i] = root.moves[i - 1];
    root.moves[0] = first;
    // A forced win or loss found: deeper searches cannot change it.
    if (score > kWin - kMaxPly || score < -kWin + kMaxPly) break;
  }
  move = best;
  figures_.nodes = search.nodes;
  return true;
}

bool ChooseClassicMove(const Board& board, Move& move) {
  BestMove best;
  best.Score = kNoMove;
  ChooseComputerMove(board, best);
  if (best.Score == kNoMove) return false;
  Board after = board;
  move = Move{};
  move.from = static_cast<uint8_t>(SquareOf(best.FromCol, best.FromRow));
  for (;;) {
    move.path[move.length++] = static_cast<uint8_t>(SquareOf(best.ToCol, best.ToRow));
    bool capture = ApplyComputerStep(after, best);
    if (!capture) break;
    move.jump = true;
    move.captured |=
        uint64_t{1} << SquareOf((best.FromCol + best.ToCol) / 2, (best.FromRow + best.ToRow) / 2);
    FindContinuation(after, best.ToCol, best.ToRow, best);
    if (best.Score == kNoMove || move.length == kMaxJumps) break;
  }
  move.piece = Cell(after, move.to());
  return true;
}

Board TurnedRound(const Board& board) {
  Board turned;
  for (int square = 0; square < 64; ++square) {
    Cell(turned, 63 - square) = static_cast<int16_t>(-Cell(board, square));
  }
  return turned;
}

}  // namespace marvolen
