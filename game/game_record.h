#pragma once
// GameRecord: one game, the 362-byte file MARVOLEN.nnn.
//
//   offset width field            encoding
//        0    25 Player1Name      text ("**" = no player)
//       25    25 Player2Name      text ("**" = nobody has joined)
//       50     1 Reserved         one character, kept as read
//       51     2 Turn             int16 LE: 0 waiting, 1 player 1, 2 player 2, 4 given up
//       53     2 Player1Pieces    int16 LE
//       55     2 Player2Pieces    int16 LE
//       57     2 GameOver         int16 LE: 0 in progress, 1 finished
//       59     2 MoveCount        int16 LE
//       61    78 Player2Message   text (2 characters or fewer = no message)
//      139    78 Player1Message   text
//      217    17 LastMoveTime     text "MM-DD-YY hh:mm:ss" ("**" = never)
//      234   128 Squares          64 int16 LE, column by column: square (c, r) at 234 + 2(8c + r)
//
// Integers are little-endian two's complement; texts are left-aligned, space-padded, cut to
// width when stored and trimmed when loaded. Offsets live in kRecordLayout alone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/fields.h"
#include "common/result.h"
#include "platform/files.h"

namespace marvolen {

inline constexpr std::size_t kGameRecordSize = 362;

struct RecordLayout {
  FieldSpec Player1Name{0, 25};
  FieldSpec Player2Name{25, 25};
  FieldSpec Reserved{50, 1};
  FieldSpec Turn{51, 2};
  FieldSpec Player1Pieces{53, 2};
  FieldSpec Player2Pieces{55, 2};
  FieldSpec GameOver{57, 2};
  FieldSpec MoveCount{59, 2};
  FieldSpec Player2Message{61, 78};
  FieldSpec Player1Message{139, 78};
  FieldSpec LastMoveTime{217, 17};
  FieldSpec Squares{234, 128};
};
inline constexpr RecordLayout kRecordLayout{};

// Square values.
inline constexpr int16_t kEmpty = 0;
inline constexpr int16_t kWhiteMan = 1;
inline constexpr int16_t kWhiteKing = 2;
inline constexpr int16_t kBlueMan = -1;
inline constexpr int16_t kBlueKing = -2;

// The 8 x 8 grid, addressed (column, row); row 0 is the bottom ("H"), row 7 the top ("A").
struct Board {
  std::array<std::array<int16_t, 8>, 8> squares{};  // [column][row]
  int16_t& at(int column, int row) { return squares[column][row]; }
  int16_t at(int column, int row) const { return squares[column][row]; }
  static bool OnBoard(int column, int row) {
    return column >= 0 && column < 8 && row >= 0 && row < 8;
  }
  friend bool operator==(const Board&, const Board&) = default;
};

// The row letter of row r: "A" for row 7 down to "H" for row 0.
inline char RowLetter(int row) { return static_cast<char>(72 - row); }

// A square of the board, named by its row letter and column digit: F2 is column 2, row 2.
struct Square {
  int column;
  int row;
  friend bool operator==(const Square&, const Square&) = default;
};
// "F2".
inline std::string SquareName(Square square) {
  return std::string{RowLetter(square.row), static_cast<char>('0' + square.column)};
}

// What a record's Turn holds: whose move it is, or that the game waits for player two or was
// given up. A game won by taking the last piece keeps the loser's turn, with GameOver 1.
enum Turn : int16_t {
  kTurnWaiting = 0,  // nobody has joined yet
  kTurnPlayer1 = 1,
  kTurnPlayer2 = 2,
  kTurnGivenUp = 4,
};

// A player's side of a game: player 1 is WHITE (positive squares, home at the bottom), player 2
// BLUE. kNoSide while the caller has no seat in the current game.
enum PlayerSide : int {
  kNoSide = 0,
  kPlayer1Side = 1,
  kPlayer2Side = 2,
};
// The side a number read from a file or a packet names: 1 player 1, 2 player 2, any other
// number kNoSide (which every rule and text treats as the classic door treats such a number).
inline PlayerSide SideFromNumber(int number) {
  if (number == kPlayer1Side) return kPlayer1Side;
  if (number == kPlayer2Side) return kPlayer2Side;
  return kNoSide;
}
// The other side: player 2 for player 1, player 1 for player 2 (and for kNoSide).
inline PlayerSide OtherSide(PlayerSide side) {
  return side == kPlayer1Side ? kPlayer2Side : kPlayer1Side;
}
// A side's name in every text (the history, the View command's moves, the web page): "WHITE" for
// player 1, "BLUE" for player 2 (`side` a PlayerSide value; anything else reads as WHITE).
inline const char* SideName(PlayerSide side) { return side == kPlayer2Side ? "BLUE" : "WHITE"; }

// The current game in memory: texts without their filling spaces.
struct GameRecord {
  std::string Player1Name = kEmptySeat;
  std::string Player2Name = kEmptySeat;
  char Reserved = ' ';
  int16_t Turn = kTurnWaiting;
  int16_t Player1Pieces = 12;
  int16_t Player2Pieces = 12;
  int16_t GameOver = 0;
  int16_t MoveCount = 0;
  std::string Player2Message = kEmptyField;
  std::string Player1Message = kEmptyField;
  std::string LastMoveTime = kEmptyField;
  Board board;
  friend bool operator==(const GameRecord&, const GameRecord&) = default;
};

void ResetGameRecord(GameRecord& game);
// True when `a` and `b` hold the same play: whose turn, the piece counts, GameOver, MoveCount
// and the board (names, messages and times aside).
bool SamePlay(const GameRecord& a, const GameRecord& b);
void SetInitialPosition(GameRecord& game);

// The 362 bytes of `game` (an empty name is written as "**").
std::string PackGameRecord(const GameRecord& game);
// A record from its bytes. Fewer than 362 bytes, a square other than 0, +-1, +-2, a piece count
// outside 0-12 or a Turn other than 0, 1, 2, 4: kDamagedFile.
Result<GameRecord> UnpackGameRecord(std::string_view bytes);
// The fields of a record as they stand, with values the door never writes kept as they are (for
// listing and indexing such a game, never for playing it). Fewer than 362 bytes: kDamagedFile.
Result<GameRecord> UnpackRecordFields(std::string_view bytes);
// What in `game` the door never writes, e.g. "Turn 3, Player1Pieces 13, 2 squares out of range
// (first B4 = 7)"; empty when every value is one the door writes.
std::string OddRecordValues(const GameRecord& game);

enum class GamePurpose {
  kPlay,    // read and write; exclusive lock on the game's byte for as long as it is open
  kView,    // read only; shared lock while open
  kCreate,  // read and write, created if missing (never truncated); exclusive lock
};

// An open game file with the lock that goes with its purpose. The lock is taken before the file
// is opened by name, so a renumbering can never hand the door the wrong game. Closing (or
// destroying) the object releases both.
class GameFile {
 public:
  GameFile() = default;
  GameFile(std::unique_ptr<FileLock> lock, std::unique_ptr<RandomFile> file, std::string name)
      : lock_(std::move(lock)), file_(std::move(file)), name_(std::move(name)) {}
  bool is_open() const { return file_ != nullptr; }
  const std::string& name() const { return name_; }
  void Close() {
    file_.reset();
    lock_.reset();
  }
  RandomFile& file() { return *file_; }

 private:
  std::unique_ptr<FileLock> lock_;
  std::unique_ptr<RandomFile> file_;
  std::string name_;
};

// Opens game `number` (1-100). Held by another node: 70. Missing (play, view): 53, no file made.
Result<GameFile> OpenGameFile(FileSystem& files, int number, GamePurpose purpose);
// Reads record 1 of the open file. Damaged: kDamagedFile.
Result<GameRecord> LoadGameRecord(GameFile& file);
// Writes `game` as record 1 with one write of all 362 bytes.
Status SaveGameRecord(GameFile& file, const GameRecord& game);

}  // namespace marvolen
