/*
 * Converts a game between its in-memory form and its fixed 362-byte image, and moves that image to
 * and from a locked file. OpenGameFile comes first: the GameFile it returns is what LoadGameRecord
 * and SaveGameRecord work on. A load runs bytes, then fields, then a value check, so its caller
 * gets either a record with no odd values or an error. Packing checks nothing, so an odd value in
 * memory is written as it stands and refused at the next load. Both directions take their offsets
 * from kRecordLayout and must handle the same fields.
 */
#include "game/game_record.h"

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"

namespace marvolen {
namespace {

// The start position: one pattern for a pair of columns, rows 0-7.
constexpr std::array<int16_t, 8> kEvenColumn{1, 0, 1, 0, 0, 0, -1, 0};
// Pieces stand where column + row is even. Four columns of each pattern give 4 * (2 + 1) = 12 men
// a side, which matches the default piece counts of GameRecord.
constexpr std::array<int16_t, 8> kOddColumn{0, 1, 0, 0, 0, -1, 0, -1};

// Two bytes a square, column by column: column 2, row 3 is square 19, at 234 + 38 = 272. The last
// square, (7, 7), starts at 360 and ends the record.
std::size_t SquareOffset(int column, int row) {
  return kRecordLayout.Squares.offset + 2 * static_cast<std::size_t>(8 * column + row);
}

// The caller must have checked the length first, since substr throws when the offset lies past the
// end.
std::string Text(std::string_view bytes, const FieldSpec& field) {
  return UnpackField(bytes.substr(field.offset, field.width));
}

bool ValidSquare(int16_t value) { return value >= -2 && value <= 2; }
bool ValidPieces(int16_t value) { return value >= 0 && value <= 12; }
bool ValidTurn(int16_t value) { return value == 0 || value == 1 || value == 2 || value == 4; }

}  // namespace

// This leaves the board empty although both piece counts are 12; SetInitialPosition puts the men
// on it.
void ResetGameRecord(GameRecord& game) { game = GameRecord{}; }

bool SamePlay(const GameRecord& a, const GameRecord& b) {
  return a.Turn == b.Turn && a.Player1Pieces == b.Player1Pieces &&
         a.Player2Pieces == b.Player2Pieces && a.GameOver == b.GameOver &&
         a.MoveCount == b.MoveCount && a.board == b.board;
}

// Sets all 64 squares, so nothing of an earlier board survives; turn, counts and names stay as
// they were.
void SetInitialPosition(GameRecord& game) {
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      game.board.at(column, row) = column % 2 == 0 ? kEvenColumn[row] : kOddColumn[row];
    }
  }
}

std::string PackGameRecord(const GameRecord& game) {
  const RecordLayout& f = kRecordLayout;
  std::string bytes(kGameRecordSize, ' ');
  PutField(bytes, f.Player1Name.offset, f.Player1Name.width,
           game.Player1Name.empty() ? kEmptySeat : game.Player1Name);
  PutField(bytes, f.Player2Name.offset, f.Player2Name.width,
           game.Player2Name.empty() ? kEmptySeat : game.Player2Name);
  bytes[f.Reserved.offset] = game.Reserved;
  PutInt16(bytes, f.Turn.offset, game.Turn);
  PutInt16(bytes, f.Player1Pieces.offset, game.Player1Pieces);
  PutInt16(bytes, f.Player2Pieces.offset, game.Player2Pieces);
  PutInt16(bytes, f.GameOver.offset, game.GameOver);
  PutInt16(bytes, f.MoveCount.offset, game.MoveCount);
  PutField(bytes, f.Player2Message.offset, f.Player2Message.width, game.Player2Message);
  PutField(bytes, f.Player1Message.offset, f.Player1Message.width, game.Player1Message);
  PutField(bytes, f.LastMoveTime.offset, f.LastMoveTime.width, game.LastMoveTime);
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      PutInt16(bytes, SquareOffset(column, row), game.board.at(column, row));
    }
  }
  return bytes;
}

Result<GameRecord> UnpackRecordFields(std::string_view bytes) {
  // Every offset below relies on this check. Bytes beyond the 362nd are ignored.
  if (bytes.size() < kGameRecordSize) {
    return Error{kDamagedFile, "record of " + std::to_string(bytes.size()) + " bytes"};
  }
  const RecordLayout& f = kRecordLayout;
  GameRecord game;
  game.Player1Name = Text(bytes, f.Player1Name);
  game.Player2Name = Text(bytes, f.Player2Name);
  game.Reserved = bytes[f.Reserved.offset];
  game.Turn = GetInt16(bytes, f.Turn.offset);
  game.Player1Pieces = GetInt16(bytes, f.Player1Pieces.offset);
  game.Player2Pieces = GetInt16(bytes, f.Player2Pieces.offset);
  game.GameOver = GetInt16(bytes, f.GameOver.offset);
  game.MoveCount = GetInt16(bytes, f.MoveCount.offset);
  game.Player2Message = Text(bytes, f.Player2Message);
  game.Player1Message = Text(bytes, f.Player1Message);
  game.LastMoveTime = Text(bytes, f.LastMoveTime);
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      game.board.at(column, row) = GetInt16(bytes, SquareOffset(column, row));
    }
  }
  return game;
}

// Piece counts are checked for range only, not compared with the board.
std::string OddRecordValues(const GameRecord& game) {
  std::string odd;
  auto add = [&odd](const std::string& text) { odd += (odd.empty() ? "" : ", ") + text; };
  if (!ValidTurn(game.Turn)) add("Turn " + std::to_string(game.Turn));
  if (!ValidPieces(game.Player1Pieces)) {
    add("Player1Pieces " + std::to_string(game.Player1Pieces));
  }
  if (!ValidPieces(game.Player2Pieces)) {
    add("Player2Pieces " + std::to_string(game.Player2Pieces));
  }
  int bad_squares = 0;
  std::string first;
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      int16_t value = game.board.at(column, row);
      if (ValidSquare(value)) continue;
      // Only the first bad square in column order is kept as the sample. A 7 at column 4, row 6
      // reads "B4 = 7", as 72 - 6 is the letter B.
      if (bad_squares++ == 0) {
        first =
            std::string(1, RowLetter(row)) + std::to_string(column) + " = " + std::to_string(value);
      }
    }
  }
  if (bad_squares == 1) add("square " + first);
  if (bad_squares > 1) {
    add(std::to_string(bad_squares) + " squares out of range (first " + first + ")");
  }
  return odd;
}

Result<GameRecord> UnpackGameRecord(std::string_view bytes) {
  Result<GameRecord> game = UnpackRecordFields(bytes);
  if (!game) return game;
  std::string odd = OddRecordValues(*game);
  if (!odd.empty()) return Error{kDamagedFile, odd};
  return game;
}

Result<GameFile> OpenGameFile(FileSystem& files, int number, GamePurpose purpose) {
  std::string name = GameFileName(number);
  LockKind kind = purpose == GamePurpose::kView ? LockKind::kShared : LockKind::kExclusive;
  // The byte locked is the game's own number, so games do not block each other, and byte 0 stays
  // free for the index lock. If the open below fails, returning destroys the lock and so releases
  // it.
  Result<std::unique_ptr<FileLock>> lock = files.TryLock(number, 1, kind);
  if (!lock) return lock.error();
  OpenMode mode = purpose == GamePurpose::kView   ? OpenMode::kRead
                  : purpose == GamePurpose::kPlay ? OpenMode::kReadWrite
                                                  : OpenMode::kCreate;
  Result<std::unique_ptr<RandomFile>> file = files.Open(name, mode);
  if (!file) return file.error();
  return GameFile(std::move(lock).value(), std::move(file).value(), name);
}

Result<GameRecord> LoadGameRecord(GameFile& file) {
  Result<std::string> bytes = file.file().ReadAt(0, kGameRecordSize);
  if (!bytes) return bytes.error();
  Result<GameRecord> game = UnpackGameRecord(*bytes);
  // The file name goes in front of the detail, as in "<name>: Turn 3".
  if (!game) return Error{kDamagedFile, file.name() + ": " + game.error().detail};
  return game;
}

Status SaveGameRecord(GameFile& file, const GameRecord& game) {
  // A full disk can take part of a write and refuse the rest, which would leave a record half new
  // and half old. The bytes that were there are read first and put back after a failed write;
  // they lie in space the file already has, so putting them back needs no more room.
  Result<std::string> before = file.file().ReadAt(0, kGameRecordSize);
  if (!before) return before.status();
  Status written = file.file().WriteAt(0, PackGameRecord(game));
  // The outcome of putting the bytes back is dropped, so the caller gets the error of the first
  // write. A file that was empty has nothing to restore.
  if (!written && !before->empty()) (void)file.file().WriteAt(0, *before);
  if (!written) return written;
  // Durable before the caller is told the game is saved; a new file's name is the creator's to
  // sync.
  return file.file().Sync();
}

}  // namespace marvolen
