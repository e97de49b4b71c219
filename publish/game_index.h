#pragma once
// GameIndex: MARVOLEN.NDX, one 59-byte IndexEntry per game, no header; entry k (from 1) at byte
// (k - 1) * 59 describes game k.
//
//   offset width field       encoding
//        0    25 player one  text
//       25    25 player two  text ("**" while the seat is empty)
//       50     3 next code   "---", "PL1", "PL2", "W-1", "W-2"
//       53     4 move text   decimal text, left-aligned ("0" when begun, " 12" after a move)
//       57     2 drawn side  int16 LE, 1 or 2
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/result.h"
#include "platform/files.h"

namespace marvolen {

inline constexpr const char* kIndexFileName = "MARVOLEN.NDX";
inline constexpr std::size_t kIndexEntrySize = 59;
inline constexpr int kMaxTableEntries = 100;

struct IndexLayout {
  std::size_t PlayerOne = 0, PlayerOneWidth = 25;
  std::size_t PlayerTwo = 25, PlayerTwoWidth = 25;
  std::size_t NextCode = 50, NextCodeWidth = 3;
  std::size_t MoveText = 53, MoveTextWidth = 4;
  std::size_t DrawnSide = 57;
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

std::string PackIndexEntry(const IndexEntry& entry);
IndexEntry UnpackIndexEntry(std::string_view bytes);  // exactly 59 bytes

}  // namespace marvolen
