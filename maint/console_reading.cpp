/*
 * Reads a game's record and side files into one GameFiles for the console commands, and turns
 * stored names into terminal text. ReadGameFiles takes the game's shared lock, unpacks the record,
 * then lets ReadSideFiles check the other files against it. Failures in side files are kept as
 * results inside GameFiles, so a caller can still show the rest of the game.
 */
#include "maint/console_reading.h"

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "common/lock_retries.h"
#include "interbbs/league_names.h"
#include "platform/doorkit/cp437.h"

namespace marvolen {

ConsoleLook::ConsoleLook(FileSystem& files, Clock& clock)
    : files_(files), clock_(clock), lock_file_(files.Exists(kLockFileName)) {}

// Without a lock file it succeeds with a null lock, so callers must not use the pointer. retries_
// is not reset between calls: the waits of one ConsoleLook share a single allowance, and a folder
// with many busy games does not wait the full time for each. Once it is spent, a lock still gets
// one try.
Result<std::unique_ptr<FileLock>> ConsoleLook::SharedLock(int first, int length) {
  if (!lock_file_) return std::unique_ptr<FileLock>{};
  for (;;) {
    Result<std::unique_ptr<FileLock>> lock = files_.TryLock(first, length, LockKind::kShared);
    if (lock || lock.number() != kPermissionDenied || retries_ >= kLockRetryLimit) return lock;
    ++retries_;
    clock_.Sleep(kLockRetryPause);
  }
}

namespace {

// The side files of an open game, read for its record.
void ReadSideFiles(FileSystem& files, GameFiles& game) {
  const GameRecord& record = *game.record;
  const std::string history = GameSideFileName(game.number, kHistorySuffix);
  game.history_file = files.Exists(history);
  if (game.history_file) {
    Result<std::string> text = files.ReadFile(history);
    if (text) {
      game.history = ParseHistory(*text, HistoryHeader(record), record.MoveCount);
      game.history_fits = HistoryFitsGame(*text, record);
    } else if (text.number() != kFileNotFound) {
      // Any other failure is stored for the caller to judge; a file that vanished since the Exists
      // test is not recorded as an error.
      game.history = text.error();
    }
  }
  game.ending = LoadEnding(files, game.number, record);
  game.computer_file = files.Exists(GameSideFileName(game.number, kComputerSuffix));
  if (game.computer_file) {
    game.computer = LoadComputerSeat(files, game.number, SeatNamesOf(record));
  }
  game.league_file = files.Exists(LeagueFileName(game.number));
  if (game.league_file) game.league = ReadLeagueGame(files, game.number, record.Player1Name);
}

}  // namespace

Result<GameFiles> ReadGameFiles(ConsoleLook& look, int number) {
  // Declared before the file, so it is destroyed after it: the lock is held until everything has
  // been read and the file is closed.
  Result<std::unique_ptr<FileLock>> lock = look.SharedLock(number);
  if (!lock) return lock.error();
  FileSystem& files = look.files();
  Result<std::unique_ptr<RandomFile>> file = files.Open(GameFileName(number), OpenMode::kRead);
  if (!file) return file.error();
  GameFiles game;
  game.number = number;
  Result<std::string> bytes = (*file)->ReadAt(0, kGameRecordSize);
  if (!bytes) return bytes.error();
  game.bytes = std::move(bytes).value();
  Result<GameRecord> fields = UnpackRecordFields(game.bytes);
  if (!fields) {
    // Without fields the side files cannot be matched to the record, so only their presence is
    // noted. The return is still a success, with record empty and bytes kept for the caller to
    // report.
    game.league_file = files.Exists(LeagueFileName(number));
    game.history_file = files.Exists(GameSideFileName(number, kHistorySuffix));
    return game;
  }
  game.record = std::move(fields).value();
  // Fields that unpack do not make a game playable; the record has to pass UnpackGameRecord as
  // well.
  game.playable = UnpackGameRecord(game.bytes).ok();
  ReadSideFiles(files, game);
  return game;
}

// ReadGameIndexHeld relies on its caller for the lock, which stays in scope until the read
// returns.
Result<IndexLoad> ReadIndexForLook(ConsoleLook& look, GameTable& table) {
  Result<std::unique_ptr<FileLock>> lock = look.SharedLock(kIndexLockByte);
  if (!lock) return lock.error();
  return ReadGameIndexHeld(look.files(), table);
}

// Bytes from 128 up become several UTF-8 bytes, so the result's size() can exceed its width on
// screen.
std::string ConsoleText(std::string_view cp437) {
  std::string out;
  for (char c : PrintableText(cp437)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 128) {
      out += c;
    } else {
      AppendUtf8(Cp437ToUnicode(byte), out);
    }
  }
  return out;
}

// A computer seat is looked for first and its label replaces the name in the record. The double
// dereference goes through the read result and then the optional seat inside it.
std::string ConsoleSeatName(const GameFiles& game, PlayerSide side) {
  if (!game.record) return kEmptySeat;
  if (game.computer && IsComputerSeat(*game.computer, side)) {
    return ConsoleText(ComputerLabel(**game.computer, kBoardLabelWidth));
  }
  const std::optional<LeagueGame> league = game.league ? *game.league : std::optional<LeagueGame>{};
  const std::string& name =
      side == kPlayer1Side ? game.record->Player1Name : game.record->Player2Name;
  return ConsoleText(SeatLabel(league, side, name, kBoardLabelWidth));
}

std::string Colored(bool color, const char* sgr, const std::string& text) {
  if (!color) return text;
  return std::string("\x1b[") + sgr + "m" + text + "\x1b[0m";
}

}  // namespace marvolen
