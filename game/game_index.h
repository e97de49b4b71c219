#pragma once
// GameIndex: MARVOLEN.NDX, one 59-byte IndexEntry per game, no header; entry k (from 1) at byte
// (k - 1) * 59 describes game k.
//
//   offset width field       encoding
//        0    25 player one  text
//       25    25 player two  text ("**" while the seat is empty)
//       50     3 next code   kWaitingCode and the others below; kDrawnCode only with [rules]
//                             settings on
//       53     4 move text   decimal text, left-aligned ("0" when begun, " 12" after a move)
//       57     2 drawn side  int16 LE, 1 or 2
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "common/result.h"
#include "game/game_record.h"
#include "platform/files.h"

namespace marvolen {

inline constexpr std::size_t kIndexEntrySize = 59;
inline constexpr int kMaxTableEntries = kMaxGameNumber;  // one entry per game slot
// The next codes, the index's word for where a game stands.
inline constexpr const char* kWaitingCode = "---";  // waiting for player two to join
inline constexpr const char* kPlayer1ToMoveCode = "PL1";
inline constexpr const char* kPlayer2ToMoveCode = "PL2";
inline constexpr const char* kPlayer1WonCode = "W-1";
inline constexpr const char* kPlayer2WonCode = "W-2";
inline constexpr const char* kDrawnCode = "DRW";  // drawn by agreement
// Not in the index: the daily run's scan calls a given-up game so (its Turn 4).
inline constexpr const char* kGivenUpCode = "***";
// The code of a won game: side 1 "W-1", side 2 "W-2".
inline constexpr const char* WonCode(PlayerSide side) {
  return side == kPlayer1Side ? kPlayer1WonCode : kPlayer2WonCode;
}
// True for "W-1" and "W-2" (and any code a later version may start with "W-").
inline bool IsWonCode(std::string_view code) { return code.starts_with("W-"); }

struct IndexLayout {
  FieldSpec PlayerOne{0, 25};
  FieldSpec PlayerTwo{25, 25};
  FieldSpec NextCode{50, 3};
  FieldSpec MoveText{53, 4};
  FieldSpec DrawnSide{57, 2};
};
inline constexpr IndexLayout kIndexLayout{};

struct IndexEntry {
  std::string PlayerOne;
  std::string PlayerTwo;
  std::string NextCode;
  std::string MoveText;
  int16_t DrawnSide = 0;
  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

// The door's copy of the index: entries 1-100 (entries[k - 1] is game k) and the count.
struct GameTable {
  std::array<IndexEntry, kMaxTableEntries> entries{};
  int count = 0;
  IndexEntry& entry(int game) { return entries[static_cast<std::size_t>(game - 1)]; }
  const IndexEntry& entry(int game) const { return entries[static_cast<std::size_t>(game - 1)]; }
};

// The 59 bytes of an entry: texts left-aligned, space-padded and cut to their widths.
std::string PackIndexEntry(const IndexEntry& entry);
// An entry from its 59 bytes, texts without trailing spaces (a shorter input is read as if padded
// with spaces).
IndexEntry UnpackIndexEntry(std::string_view bytes);

struct IndexLoad {
  bool damaged = false;  // the length was not a whole number of entries
};

// Reads the index into `table` under the index lock (byte 0, shared); a lock held by another
// process is error 70 for the caller's retries. A missing or empty file means no games. Sets the
// count to the whole entries in the file (at most kMaxTableEntries), reads them with their texts
// trimmed, and clears every entry past the count, so no listing shows a game that no longer
// exists. A length that is not a multiple of 59 is read up to its last whole entry and reported
// as damaged; the partial entry is left for the next write of entry count + 1 to overwrite.
Result<IndexLoad> LoadGameIndex(FileSystem& files, GameTable& table);
// As LoadGameIndex, without taking the index lock: for a caller that holds it already, or that
// knows no program can (there is no lock file).
Result<IndexLoad> ReadGameIndexHeld(FileSystem& files, GameTable& table);

// Writes entry `game` (1-based) of `table` at (game - 1) * 59 with one write, holding the index
// lock (byte 0, exclusive) for the write; creates the file. Writing entry count + 1 extends the
// file (over a damaged partial entry, never after it). A game outside 1..kMaxTableEntries, or one
// that would leave a gap after the last whole entry, is refused with error 63.
Status WriteIndexEntry(FileSystem& files, const GameTable& table, int game);

// Writes the whole index anew from entries 1..count through a temporary file and a rename, so a
// reader sees either the old index or the new one; the maintenance run's rebuild. Holds the index
// lock (byte 0, exclusive) for the replacement.
Status ReplaceGameIndex(FileSystem& files, const GameTable& table);

}  // namespace marvolen
