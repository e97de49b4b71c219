#pragma once
// Small fixtures for tests that need games on disk (session, stress and end-to-end tests): index
// entries and game files written with the real pack functions, and read back the same way.
#include <string>
#include <string_view>
#include <vector>

#include "common/dates.h"
#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "platform/clock.h"
#include "tests/support/temp_dir.h"

namespace marvolen::testing {

inline IndexEntry Entry(std::string one, std::string two, std::string code, std::string moves = "0",
                        int16_t drawn = 1) {
  return IndexEntry{std::move(one), std::move(two), std::move(code), std::move(moves), drawn};
}

inline IndexEntry Waiting(std::string one) { return Entry(std::move(one), "**", "---"); }

inline std::string IndexBytes(const std::vector<IndexEntry>& entries) {
  std::string bytes;
  for (const IndexEntry& entry : entries) bytes += PackIndexEntry(entry);
  return bytes;
}

inline void WriteIndex(const TempDir& dir, const std::vector<IndexEntry>& entries) {
  dir.Write(kIndexFileName, IndexBytes(entries));
}

// Entry `game` (from 1) of MARVOLEN.NDX as it is on disk.
inline IndexEntry IndexEntryOnDisk(const TempDir& dir, int game) {
  std::string bytes = dir.Read(kIndexFileName);
  return UnpackIndexEntry(
      bytes.substr(static_cast<std::size_t>(game - 1) * kIndexEntrySize, kIndexEntrySize));
}

// A game as the begin command leaves it: `one` waiting for an opponent.
inline GameRecord NewGame(std::string one) {
  GameRecord game;
  ResetGameRecord(game);
  SetInitialPosition(game);
  game.Player1Name = std::move(one);
  return game;
}

// A game in play: `one` and `two` seated, player 1 to move.
inline GameRecord GameInPlay(std::string one, std::string two) {
  GameRecord game = NewGame(std::move(one));
  game.Player2Name = std::move(two);
  game.Turn = 1;
  game.LastMoveTime = "12-01-26 09:00:00";
  return game;
}

// The real clock's date today as a LastMoveTime ("MM-DD-YY hh:mm:ss"). The real door and mvkill
// judge a game's age by the real date, so a game that a test of those processes means to stay in
// play carries today's date, never a fixed one that turns idle as the calendar moves on.
inline std::string TodaysMoveTime(std::string_view time = "09:00:00") {
  return LastMoveText(MakeSystemClock()->Now().date, time);
}

// GameInPlay, last moved today by the real clock: for tests of the real processes.
inline GameRecord GameInPlayToday(std::string one, std::string two) {
  GameRecord game = GameInPlay(std::move(one), std::move(two));
  game.LastMoveTime = TodaysMoveTime();
  return game;
}

inline void WriteGame(const TempDir& dir, int number, const GameRecord& game) {
  dir.Write(GameFileName(number), PackGameRecord(game));
}

inline GameRecord GameOnDisk(const TempDir& dir, int number) {
  Result<GameRecord> game = UnpackGameRecord(dir.Read(GameFileName(number)));
  return game ? *game : GameRecord{};
}

}  // namespace marvolen::testing
