#pragma once
// The moves of a game as View shows them under the board: the turns of its history, each
// numbered by its turn ("1.F2-E3", "7.C3-E5-G7", "9.BLUE gave up"), two blanks apart, wrapped to
// the screen's width; the last turn is shown highlighted.
#include <cstddef>
#include <string>
#include <vector>

#include "game/game_history.h"

namespace marvolen {

inline constexpr std::size_t kMoveListWidth = 79;

struct MoveList {
  std::vector<std::string> lines;  // empty when there is no turn
  // Where the last turn begins in the last line (the rest of that line is the last turn).
  std::size_t last_turn_at = 0;
};

// "1.F2-E3", "9.BLUE gave up", "9.WHITE DRAW-OFFERED".
std::string TurnText(const HistoryTurn& turn);

MoveList MakeMoveList(const std::vector<HistoryTurn>& turns, std::size_t width = kMoveListWidth);

}  // namespace marvolen
