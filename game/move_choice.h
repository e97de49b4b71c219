#pragma once
// The computer's player in the live game: it plays BLUE (player 2, negative squares), looks one
// move deep, scores every step and capture of its pieces from a fixed set of positional terms,
// and after a capture always keeps capturing with the same piece. It works on the Board alone:
// no output, no allocation, no state beyond BestMove.
#include <cstdint>

#include "game/game_record.h"

namespace marvolen {

// A score below every real candidate: no candidate found yet. Real scores lie in -6..+8.
inline constexpr int16_t kNoMove = -99;

struct BestMove {
  int16_t Score = kNoMove;
  int16_t FromCol = 0, FromRow = 0, ToCol = 0, ToRow = 0;
};

// Scans the board column by column (0-7) and within a column row by row (0-7); a BlueMan tries
// the directions (-1,-1), (+1,-1), a BlueKing (-1,-1), (-1,+1), (+1,-1), (+1,+1). Each direction
// gives at most one candidate: the step to an empty neighbour, or the capture over a caller's
// piece to the empty square beyond. Every candidate goes through ScoreCandidate, so among equal
// scores the first found stays. The caller sets best.Score to kNoMove before the search; when it
// is still kNoMove afterwards, the computer cannot move.
void ChooseComputerMove(const Board& board, BestMove& best);

// Scores the candidate (c, r) -> (c2, r2) on the board as it is before the move and records it
// in `best` when its score is strictly greater than best.Score.
void ScoreCandidate(const Board& board, int c, int r, int c2, int r2, BestMove& best);

// Carries out the step held in `best`: a landing on row 0 makes a BlueKing, the start square
// empties, and a capture (two columns) empties the square jumped. Returns whether it was a
// capture. Piece counts are not the board's and stay untouched.
bool ApplyComputerStep(Board& board, const BestMove& best);

// After a capture landing on (c, r): sets best.Score to kNoMove and looks for a further capture
// by that piece ((-2,-2), (+2,-2) for a man; (-2,-2), (-2,+2), (+2,-2), (+2,+2) for a king),
// scoring each with ScoreCandidate. best.Score stays kNoMove when there is none.
void FindContinuation(const Board& board, int c, int r, BestMove& best);

}  // namespace marvolen
