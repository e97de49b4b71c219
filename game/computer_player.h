#pragma once
// The computer's player at each level of [computer] level:
//   1  the classic one-move choice (ChooseComputerMove and its further captures), unchanged;
//   2  every move under the door's rules, each answered by the opponent's best run of captures
//      (captures searched until the position is quiet, either side free to stop);
//   3  an alpha-beta search of kLevelThreeDepth plies, its ends searched to quiet positions;
//   4  the same search deepened one ply at a time while a budget of kLevelFourNodes positions
//      lasts; the deepest finished search (or a better move of the unfinished one) is played.
// Levels 2-4 play only the moves the move dialogue would accept from a caller (MoveGenerator).
// Every level is deterministic: the same board, side and level always give the same move.
// The search works in tables allocated once with the player: nothing is allocated per position.
#include <memory>

#include "game/move_generator.h"

namespace marvolen {

inline constexpr int kLowestLevel = 1;
inline constexpr int kHighestLevel = 4;
inline constexpr int kLevelThreeDepth = 4;
inline constexpr long kLevelFourNodes = 250000;

// What the last choice cost.
struct SearchFigures {
  long nodes = 0;  // positions looked at, quiet-position searches included
  int depth = 0;   // plies of the deepest search finished (0 for level 1)
  int score = 0;   // its value for the side to move, in hundredths of a man
};

class ComputerPlayer {
 public:
  // A level outside 1-4 plays as the nearest one.
  explicit ComputerPlayer(int level);
  ~ComputerPlayer();
  ComputerPlayer(const ComputerPlayer&) = delete;
  ComputerPlayer& operator=(const ComputerPlayer&) = delete;

  int level() const { return level_; }

  // The move this level makes for `side` (player 1 WHITE, player 2 BLUE) on `board`; false when the
  // side cannot move. Level 1 plays WHITE as it plays BLUE, on the board turned round.
  bool Choose(const Board& board, PlayerSide side, Move& move);

  const SearchFigures& figures() const { return figures_; }

 private:
  struct Search;
  int level_;
  std::unique_ptr<Search> search_;
  SearchFigures figures_;
};

// The move of the classic player for BLUE on `board`: ChooseComputerMove, then every further
// capture FindContinuation finds. False when no BLUE piece can move.
bool ChooseClassicMove(const Board& board, Move& move);

// The value of `board` for `side` by the evaluation the search ends on, in hundredths of a man:
// above 0 the side is ahead. What level 1, which has no search, scores a position by.
int EvaluatePosition(const Board& board, PlayerSide side);

// The board seen from the other side: turned half round, WHITE and BLUE exchanged.
Board TurnedRound(const Board& board);

}  // namespace marvolen
