#pragma once
// A board in words, one fact a sentence, for callers who read the screen with speech or a braille
// line and for the web page's text alternative of a board: who plays which side and where its
// home is, how many moves are made, whose move it is, every piece by its square, the last move,
// and on the reader's own turn every legal move. Pure: the door's board display and the web page
// both make their text here, so the two always say the same.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_record.h"

namespace marvolen {

// The widest line a screen reader's caller is sent: one short of the 80 columns, so that no
// terminal wraps it or leaves the cursor in the last column.
inline constexpr std::size_t kWordsLineWidth = 79;

// The last turn of a game, as far as it is known.
struct LastMoveFacts {
  PlayerSide side = kNoSide;  // who made it; kNoSide: not known
  std::vector<Square> path;   // the start, then every landing square; empty: not known
  bool gave_up = false;       // the side gave the game up
  std::string event;          // another kind of turn (a draw offer, say): its word
  std::string date;           // MM-DD-YY, or MM-DD-YYYY (shown as MM-DD-YY)
  std::string time;           // hh:mm or hh:mm:ss (shown as hh:mm)
};

// A record's LastMoveTime ("MM-DD-YY hh:mm:ss") as a last move of nobody known and no known
// path; none for "**" or a blank stamp.
std::optional<LastMoveFacts> LastMoveAtTimeStamp(std::string_view last_move_time);

// What the words of a board are made from besides the board itself.
struct BoardFacts {
  int game_number = 0;  // 0: the live game, which has no number
  std::string player1;  // the names as the board shows them
  std::string player2;
  PlayerSide reader = kNoSide;  // the caller's side; kNoSide: he is no player of the game
  bool drawn = false;           // the game ended in a draw by agreement
  std::optional<LastMoveFacts> last_move;
};

// "Your move.", "BOB (BLUE) to move.", "Waiting for a second player.", "The game is over.",
// "The game is drawn.".
std::string ToMoveSentence(const GameRecord& game, const BoardFacts& facts);
// "WHITE men: E1, F2.", "WHITE kings: none.", then BLUE's two: each side's men and kings in the
// board's reading order (row A first, column 0 first).
std::vector<std::string> PieceSentences(const Board& board);
// "Last move: BLUE C1-D0 at 10:00 on 01-04-27.", "Last move: WHITE gave up at ...", "Last move:
// none yet." (no last move); the path, time or side are left out where unknown.
std::string LastMoveSentence(const std::optional<LastMoveFacts>& last_move);
// The legal moves of `side` under this door's rules, from the move generator: "Your moves:
// F0-E1, F2-E1." (steps) and "Captures: F4xD2, F4xD2xB4." (jumps, every landing square), each
// "none." when there are none.
std::vector<std::string> LegalMoveSentences(const Board& board, PlayerSide side);

// The whole board in words, one sentence a line and each line within kWordsLineWidth: players,
// moves made, whose move, the pieces, the last move and, on the reader's turn in a game in play,
// his legal moves.
std::vector<std::string> BoardInWords(const GameRecord& game, const BoardFacts& facts);

// `sentence` as lines of at most `width`: broken after a ", " where it can be, else at a blank,
// else inside a word; a line that goes on starts with the next item, without a blank.
std::vector<std::string> WrapWords(std::string_view sentence, std::size_t width = kWordsLineWidth);

}  // namespace marvolen
