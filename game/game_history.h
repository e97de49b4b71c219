#pragma once
// GameHistory: MARVOLEN.nnn.HIS, the turns of game nnn, kept when [history] keep = yes.
//
// A text file of CR LF lines beside the game file, only ever appended to, one write per save:
//   first line   "MARVOLEN HISTORY " + Player1Name + " vs " + Player2Name
//                the game the file belongs to: a file whose first line does not name the
//                record's two players is another game's and is not read (nor added to).
//   then         one line per turn, in the order played:
//                "<number> <side> <MM-DD-YYYY> <hh:mm:ss> <what>", for example
//                "7 WHITE 12-20-2026 10:04:11 C3-E5-G7"
//     number     the record's MoveCount after the move; for a give-up, the MoveCount it ended at
//     side       WHITE (player 1) or BLUE (player 2): who took the turn
//     what       a move: every square of its path joined by "-" (a step "F2-E3", a chain of
//                captures "C3-E5-G7"); or a word in capitals and "-": "GAVE-UP", or one that a
//                later version writes (read back as an event of that name); mvkill --end
//                writes "WON-BY-SYSOP" (the winner's side) or "DRAWN-BY-SYSOP" (the side to move)
//
// The door appends a visit's turns after the record is saved and before the index entry, so a
// crash in between loses at most those lines and the history never holds a move the record has
// not: a line numbered above the record's MoveCount is not read. A line that cannot be read
// (binary bytes, too long, a square off the board or a path no piece can take) is skipped and
// counted; the rest is read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "game/game_record.h"
#include "platform/files.h"

namespace marvolen {

inline constexpr std::size_t kMaxHistoryLineLength = 128;

enum class TurnKind {
  kMove,    // Path holds the squares
  kGiveUp,  // the side gave the game up
  kEvent,   // another word (Word)
};

struct HistoryTurn {
  int Number = 0;
  int Side = 1;      // 1 WHITE (player 1), 2 BLUE (player 2)
  std::string Date;  // MM-DD-YYYY
  std::string Time;  // hh:mm:ss
  TurnKind Kind = TurnKind::kMove;
  std::vector<Square> Path;  // kMove: where the piece stood, then every square it landed on
  std::string Word;          // kEvent: the word as written
  friend bool operator==(const HistoryTurn&, const HistoryTurn&) = default;
};

struct GameHistory {
  std::vector<HistoryTurn> turns;  // in file order; only those within the record's MoveCount
  int BadLines = 0;                // lines skipped because they could not be read
  bool Foreign = false;            // the first line names another game: nothing was read
};

// The first line of game `game`'s history file (without its line end), and of the game of two
// players.
std::string HistoryHeader(const GameRecord& game);
std::string HistoryHeaderOf(std::string_view player1, std::string_view player2);
// True when the history text `text` begins with the line `header`.
bool HistoryBelongsTo(std::string_view text, std::string_view header);

// True when the history text `text` can be game `game`'s: its first line names the game's
// players, it claims no move beyond the record's MoveCount, its moves from the first on fit the
// board one after another, and when it holds every move they lead to the record's board. A
// history of another game of the same two players almost never passes.
bool HistoryFitsGame(std::string_view text, const GameRecord& game);

// A name "<name>.LOST" (or .LOST2 ... .LOST9) that no file has, for a game's file found where it
// cannot stay (beside another game, or where a new game begins); empty when all are taken.
std::string FreeLostName(FileSystem& files, const std::string& name);
// One turn's line, without its line end.
std::string FormatHistoryTurn(const HistoryTurn& turn);

// The turns of a history text whose first line should be `header`, up to `move_count`.
GameHistory ParseHistory(std::string_view text, std::string_view header, int move_count);

// Game `number`'s history for `game` (its players and MoveCount). No file: an empty history.
Result<GameHistory> LoadHistory(FileSystem& files, int number, const GameRecord& game);

enum class HistoryAppend {
  kAppended,
  kForeign,  // the file there belongs to another game; nothing was written
};
// Appends `turns` to game `number`'s history with one write, the first line first when the file
// is new, and a line end first when the file's last line has none (a write cut off), so the torn
// line stays alone: it is skipped and counted as a bad line, and every turn after it reads. A
// file that holds only the start of the first line (the first write cut off) is begun again.
Result<HistoryAppend> AppendHistory(FileSystem& files, int number, const GameRecord& game,
                                    const std::vector<HistoryTurn>& turns);

// When `later` (a history file's text) goes on where `earlier` stops: the same first line, and
// its first turn comes after the last turn of `earlier`. Then `later`'s turn lines (without its
// first line) are returned for adding to `earlier`; otherwise nothing.
std::optional<std::string> HistoryContinuation(std::string_view earlier, std::string_view later);

// Plays `turn` (a move) on `board` for its side: the piece goes along the path, every jumped
// piece is taken, and a man that lands on the far row is crowned. False, with the board as it
// was, when the move does not fit the board (no own piece at the start, a landing square taken,
// a jump over nothing or over an own piece, a man stepping backwards). Captures taken are
// counted in `captured` when given.
bool ApplyHistoryMove(Board& board, const HistoryTurn& turn, int* captured = nullptr);

// A move's squares as the history writes them, "F2-E3" or "C3-E5-G7", and read back (dark
// squares, each step one diagonal square for a lone step or two for every jump; at most 13).
std::string MovePathText(const std::vector<Square>& path);
bool ParseMovePath(std::string_view text, std::vector<Square>& path);

}  // namespace marvolen
