#pragma once
// An independent reader of the PDN the programs write, for tests: it knows nothing of the door's
// code but the Board type. It takes the FEN tag (or the start position), then plays the moves of
// the move text in numeric notation ("22-18", "22x15x24"): the piece goes square by square, a
// jump takes the piece between, a man reaching the far row is crowned. Square n is on row
// (n - 1) / 4 from the top; rows 0, 2, 4, 6 from the top have their dark squares in the odd
// columns. Returns an empty optional, with the reason, when the text cannot be replayed.
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "game/game_record.h"

namespace marvolen::testing {

struct PdnReplay {
  std::optional<Board> board;
  std::string problem;
  std::string result;  // the Result tag
  int moves = 0;
};

inline bool PdnSquare(int number, int& column, int& row) {
  if (number < 1 || number > 32) return false;
  const int from_top = (number - 1) / 4;
  column = 2 * ((number - 1) % 4) + (from_top % 2 == 0 ? 1 : 0);
  row = 7 - from_top;
  return true;
}

inline std::string PdnTag(const std::string& pdn, const std::string& name) {
  const std::string start = "[" + name + " \"";
  const std::size_t at = pdn.find(start);
  if (at == std::string::npos) return "";
  const std::size_t end = pdn.find("\"]", at);
  return pdn.substr(at + start.size(), end - at - start.size());
}

inline PdnReplay ReplayPdn(const std::string& pdn) {
  PdnReplay replay;
  replay.result = PdnTag(pdn, "Result");
  Board board;
  const std::string fen = PdnTag(pdn, "FEN");
  if (fen.empty()) {
    replay.problem = "no FEN tag";
    return replay;
  }
  // "W:W21,22,K3:B1,2" - the side to move, then the pieces of each side.
  for (const char side : {'W', 'B'}) {
    const std::size_t at = fen.find(std::string(":") + side);
    if (at == std::string::npos) {
      replay.problem = "FEN without a side";
      return replay;
    }
    std::stringstream list(fen.substr(at + 2, fen.find(':', at + 1) - at - 2));
    for (std::string item; std::getline(list, item, ',');) {
      const bool king = !item.empty() && item[0] == 'K';
      int column = 0, row = 0;
      if (!PdnSquare(std::atoi(item.c_str() + (king ? 1 : 0)), column, row)) {
        replay.problem = "bad FEN square " + item;
        return replay;
      }
      board.at(column, row) = static_cast<int16_t>((side == 'W' ? 1 : -1) * (king ? 2 : 1));
    }
  }
  // The move text: what follows the last tag line, without comments.
  std::string text = pdn.substr(pdn.rfind("\"]") + 2);
  for (std::size_t open; (open = text.find('{')) != std::string::npos;) {
    text.erase(open, text.find('}', open) - open + 1);
  }
  std::stringstream words(text);
  for (std::string word; words >> word;) {
    if (word == replay.result || word.back() == '.') continue;
    const bool capture = word.find('x') != std::string::npos;
    std::stringstream squares(word);
    std::vector<int> path;
    for (std::string number; std::getline(squares, number, capture ? 'x' : '-');) {
      path.push_back(std::atoi(number.c_str()));
    }
    if (path.size() < 2) {
      replay.problem = "bad move " + word;
      return replay;
    }
    int column = 0, row = 0;
    PdnSquare(path[0], column, row);
    int16_t piece = board.at(column, row);
    if (piece == kEmpty) {
      replay.problem = "no piece for " + word;
      return replay;
    }
    board.at(column, row) = kEmpty;
    for (std::size_t i = 1; i < path.size(); ++i) {
      int to_column = 0, to_row = 0;
      if (!PdnSquare(path[i], to_column, to_row) || board.at(to_column, to_row) != kEmpty) {
        replay.problem = "blocked move " + word;
        return replay;
      }
      if (std::abs(to_row - row) == 2)
        board.at((column + to_column) / 2, (row + to_row) / 2) = kEmpty;
      column = to_column;
      row = to_row;
      if (piece == kWhiteMan && row == 7) piece = kWhiteKing;
      if (piece == kBlueMan && row == 0) piece = kBlueKing;
    }
    board.at(column, row) = piece;
    ++replay.moves;
  }
  replay.board = board;
  return replay;
}

}  // namespace marvolen::testing
