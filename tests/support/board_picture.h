#pragma once
// Boards for tests, drawn as text: eight rows of eight characters, row A (the top, row 7) first
// and column 0 on the left; 'w' and 'W' are WHITE's man and king, 'b' and 'B' BLUE's, any other
// character an empty square.
#include <string>
#include <vector>

#include "game/game_record.h"

namespace marvolen::testing {

inline Board Picture(const std::vector<std::string>& rows) {
  Board board;
  for (int line = 0; line < 8; ++line) {
    for (int c = 0; c < 8; ++c) {
      int r = 7 - line;
      switch (rows[line][c]) {
        case 'w': board.at(c, r) = kWhiteMan; break;
        case 'W': board.at(c, r) = kWhiteKing; break;
        case 'b': board.at(c, r) = kBlueMan; break;
        case 'B': board.at(c, r) = kBlueKing; break;
        default: break;
      }
    }
  }
  return board;
}

// The start position.
inline Board InitialBoard() {
  GameRecord game;
  SetInitialPosition(game);
  return game.board;
}

}  // namespace marvolen::testing
