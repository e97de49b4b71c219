#pragma once
// A game as PDN 3.0 (Portable Draughts Notation), the draughts world's interchange format, for
// `mvkill --pdn N` and the archive of finished games.
//
// Squares use the numeric notation of 8 x 8 draughts: the dark squares numbered 1 to 32 from the
// top-left dark square as the door draws the board (row A's columns 1, 3, 5, 7 are 1-4, row B's
// columns 0, 2, 4, 6 are 5-8, ... row H is 29-32); "-" for a step, "x" between every landing
// square of a capture ("22x15x24"). WHITE (player 1, home at the bottom) is PDN's White and moves
// first; BLUE (player 2) is Black.
//
// Result: "2-0" White won, "0-2" Black won, "1-1" a draw, "*" still in play or not known.
//
// The moves come from the game's history. When it does not hold the whole game (it was not kept
// from the start, or a line was lost), or its moves do not lead to the record's board, the PDN
// gives the record's final position as its FEN and no moves, with a comment saying so: replaying
// a PDN game always gives the record's board.
#include <string>
#include <string_view>
#include <vector>

#include "game/game_history.h"
#include "game/game_record.h"

namespace marvolen {

struct PdnSource {
  std::string BbsName;             // Event and Site
  GameRecord game;                 // the record as saved
  std::vector<HistoryTurn> turns;  // its history (may be empty)
  std::string NextCode;            // the game's index next code ("W-1" / "W-2" name a winner)
  bool Drawn = false;              // drawn by agreement (its ending file says so)
  bool TimeLost = false;           // lost on time by the side to move (its ending file says so)
};

// 1 to 32 for a dark square, 0 for a light one.
int PdnSquareNumber(Square square);
// "2-0", "0-2", "1-1" or "*" for the game.
std::string PdnResult(const PdnSource& source);
// The whole PDN game, tags, comment and moves, with CR LF line ends and an empty line after it.
std::string WritePdnGame(const PdnSource& source);
// A tag value: `"` and `\` escaped with `\`, control characters as spaces, CP437 as UTF-8.
std::string PdnTagValue(std::string_view cp437);

}  // namespace marvolen
