#include "game/move_choice.h"

namespace marvolen {
namespace {

struct Direction {
  int dc;
  int dr;
};

// The computer's men move towards row 0.
constexpr Direction kManDirections[] = {{-1, -1}, {+1, -1}};
constexpr Direction kKingDirections[] = {{-1, -1}, {-1, +1}, {+1, -1}, {+1, +1}};

bool IsComputers(int16_t value) { return value < 0; }
bool IsCallers(int16_t value) { return value > 0; }

// At most one candidate per direction: a step to an empty neighbour, or a capture over a
// caller's piece onto the empty square beyond.
void TryDirection(const Board& board, int c, int r, Direction direction, BestMove& best) {
  int c1 = c + direction.dc;
  int r1 = r + direction.dr;
  if (!Board::OnBoard(c1, r1)) return;
  int16_t neighbour = board.at(c1, r1);
  if (neighbour == kEmpty) {
    ScoreCandidate(board, c, r, c1, r1, best);
    return;
  }
  if (IsComputers(neighbour)) return;
  int c2 = c1 + direction.dc;
  int r2 = r1 + direction.dr;
  if (!Board::OnBoard(c2, r2) || board.at(c2, r2) != kEmpty) return;
  ScoreCandidate(board, c, r, c2, r2, best);
}

int Distance(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

void ChooseComputerMove(const Board& board, BestMove& best) {
  for (int c = 0; c < 8; ++c) {
    for (int r = 0; r < 8; ++r) {
      int16_t piece = board.at(c, r);
      if (piece == kBlueMan) {
        for (Direction direction : kManDirections) TryDirection(board, c, r, direction, best);
      } else if (piece == kBlueKing) {
        for (Direction direction : kKingDirections) TryDirection(board, c, r, direction, best);
      }
    }
  }
}

void ScoreCandidate(const Board& board, int c, int r, int c2, int r2, BestMove& best) {
  int score = 0;
  if (r2 == 0 && board.at(c, r) == kBlueMan) score += 2;  // crowning
  if (Distance(r, r2) == 2) score += 5;                   // capture
  if (r == 7) score -= 2;                                 // leaving the back row
  if (r == 0 || c2 == 7) score += 1;                      // edge
  // Support and danger, judged towards row 0 whichever way the piece moved: a computer piece
  // ahead on a side supports the landing square; a caller's piece ahead with an open square
  // behind on the other side (the vacated start square counts as open) could jump it.
  for (int side : {-1, +1}) {
    int ahead_c = c2 + side;
    int ahead_r = r2 - 1;
    if (ahead_c < 0 || ahead_c > 7 || ahead_r < 0) continue;
    int16_t ahead = board.at(ahead_c, ahead_r);
    if (IsComputers(ahead)) {
      score += 1;
      continue;
    }
    int behind_c = c2 - side;
    int behind_r = r2 + 1;
    if (behind_c < 0 || behind_c > 7 || behind_r > 7) continue;
    bool open = board.at(behind_c, behind_r) == kEmpty || (behind_c == c && behind_r == r);
    if (IsCallers(ahead) && open) score -= 2;
  }
  if (score > best.Score) {
    best.Score = static_cast<int16_t>(score);
    best.FromCol = static_cast<int16_t>(c);
    best.FromRow = static_cast<int16_t>(r);
    best.ToCol = static_cast<int16_t>(c2);
    best.ToRow = static_cast<int16_t>(r2);
  }
}

bool ApplyComputerStep(Board& board, const BestMove& best) {
  int16_t& from = board.at(best.FromCol, best.FromRow);
  board.at(best.ToCol, best.ToRow) = best.ToRow == 0 ? kBlueKing : from;
  from = kEmpty;
  if (Distance(best.FromCol, best.ToCol) != 2) return false;
  board.at((best.FromCol + best.ToCol) / 2, (best.FromRow + best.ToRow) / 2) = kEmpty;
  return true;
}

void FindContinuation(const Board& board, int c, int r, BestMove& best) {
  best.Score = kNoMove;
  int16_t piece = board.at(c, r);
  int count = 0;
  const Direction* directions = nullptr;
  if (piece == kBlueMan) {
    directions = kManDirections;
    count = 2;
  } else if (piece == kBlueKing) {
    directions = kKingDirections;
    count = 4;
  }
  for (int i = 0; i < count; ++i) {
    int c2 = c + 2 * directions[i].dc;
    int r2 = r + 2 * directions[i].dr;
    if (!Board::OnBoard(c2, r2) || board.at(c2, r2) != kEmpty) continue;
    if (!IsCallers(board.at(c + directions[i].dc, r + directions[i].dr))) continue;
    ScoreCandidate(board, c, r, c2, r2, best);
  }
}

}  // namespace marvolen
