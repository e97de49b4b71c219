#pragma once
// GameEnding: MARVOLEN.nnn.END, how game nnn is coming to an end outside the board, kept when
// [rules] draw_offers or days_per_move is on: the draw offers, their answers, and the result of a
// game drawn by agreement or lost on time. The record's fields say nothing of these (other nodes
// and the daily run read them as they always have), so this file goes with the game: renamed
// with it and deleted with it.
//
// A text file of CR LF lines, only ever appended to, each line with one synced write:
//   first line   "MARVOLEN ENDING " + Player1Name + " vs " + Player2Name
//                the game the file belongs to: a file that names other players is not read.
//   then         "<WORD> <side> <moves> <MM-DD-YYYY> <hh:mm:ss>", for example
//                "OFFER 1 23 12-20-2026 10:04:11"
//     OFFER      `side` offered a draw at MoveCount `moves` and the turn passed to the other side
//     DECLINED   the other side declined `side`'s offer; the turn went back to `side`
//     TOLD       `side` has been told that his offer was declined
//   and the results, with the scoreboard's size when the result was decided (its line is looked
//   for from there on) and, for a win, the winning move's squares:
//                "<WORD> <side> <moves> <MM-DD-YYYY> <hh:mm:ss> <from>[ <path>]", for example
//                "WON 1 40 12-20-2026 10:04:11 1234 F2-D4"
//     DRAWN      `side`, to move, accepted the offer: the game is drawn
//     TIME       `side`, to move, let the deadline pass: the game is the other side's
//     WON        `side`, to move, took the opponent's last piece with the move `path` (or, with
//                [rules] no_move_loses, left him no legal move)
//     GAVEUP     `side` gave up (after his move `path` of the same visit, if any): the game is the
//                other side's by default
//     BLOCKED    `side`, to move, has no legal move ([rules] no_move_loses): the game is the other
//                side's
//   (a DRAWN or TIME line of an older door has no `from`: its line is looked for in the whole
//   scoreboard).
//
// A result is decided here, once, before anything else is written for it: this line (synced),
// then the result's scoreboard line unless it is there already (game/result_line.h,
// WriteResultLineOnce), then the record saved finished. A result line that is the file's last
// line and fits the record in play (`moves` its MoveCount, and `side` to move but for a give-up)
// is a result whose save was cut off: the next open of the game by either player and the next
// daily run finish it (FinishUnsavedResult, game/game_result.h) and nothing about it is asked
// again. The classic door (no [rules] setting) keeps the file only while a result is written: it
// is removed once the record is saved.
//
// The record stays the truth and this file only explains it, so a kill between the two writes
// never leaves a game both drawn and in play:
//   - DRAWN and TIME are written before the record is saved as finished, and explain it only when
//     the record is finished (GameOver 1) at the same MoveCount with that side to move; on a game
//     in play they are a result whose save was cut off (see above).
//   - OFFER is written before the record passes the turn, and counts only while the game is in
//     play at that MoveCount with the other side to move; an offer whose save never happened
//     (the offerer still to move) is nothing.
//   - DECLINED is written after the record gives the turn back: a kill in between leaves an
//     OFFER that no longer fits the record, and the offerer is simply to move.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/game_record.h"
#include "platform/files.h"

namespace marvolen {

enum class EndingWord { kOffer, kDeclined, kTold, kDrawn, kTime, kWon, kGaveUp, kBlocked };

// DRAWN, TIME, WON, GAVEUP and BLOCKED: a result of the game.
bool IsResultWord(EndingWord word);

struct EndingLine {
  EndingWord Word = EndingWord::kOffer;
  int Side = 1;  // 1 or 2
  int Moves = 0;
  std::string Date;  // MM-DD-YYYY
  std::string Time;  // hh:mm:ss
  // A result's: the scoreboard's size when it was decided, and the move of WON (or GAVEUP).
  int64_t From = 0;
  std::vector<Square> Path;
  friend bool operator==(const EndingLine&, const EndingLine&) = default;
};

enum class GameResult {
  kClassic,   // no result of this file's: as the record says (won, given up, in play)
  kDrawn,     // drawn by agreement
  kTimeLost,  // ResultSide lost on time
};

// What the file means for the record as it stands.
struct GameEnding {
  int OfferBy = 0;      // a draw offered by this side waits for the other side's answer
  int DeclinedFor = 0;  // this side's offer was declined, and he has not been told yet
  GameResult Result = GameResult::kClassic;
  int ResultSide = 0;    // kDrawn: the side that accepted; kTimeLost: the side that lost
  int BadLines = 0;      // lines that could not be read, skipped
  bool Foreign = false;  // the first line names another game: nothing was read
  // A result decided for the record in play whose save was cut off, to be finished; no offer is
  // then put.
  std::optional<EndingLine> Unsaved;
  friend bool operator==(const GameEnding&, const GameEnding&) = default;
};

std::string EndingHeader(const GameRecord& game);
std::string FormatEndingLine(const EndingLine& line);

// The meaning of an ending file's text for `game`.
GameEnding ReadEnding(std::string_view text, const GameRecord& game);

// Game `number`'s ending for `game`. No file: nothing pending, the classic result.
Result<GameEnding> LoadEnding(FileSystem& files, int number, const GameRecord& game);

// Adds `line` to game `number`'s ending file, durably, with the first line first when the file
// is new, and after a line end when the file's last line was cut off before its own (that torn
// line is then one bad line). A file that belongs to another game (left behind by a run killed
// while renumbering) is replaced, and `replaced_foreign` says so.
Status AppendEnding(FileSystem& files, int number, const GameRecord& game, const EndingLine& line,
                    bool* replaced_foreign = nullptr);

}  // namespace marvolen
