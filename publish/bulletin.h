#pragma once
// The game status bulletins: a plain (ASCII) and a colour (ANSI) text file in code page 437 with
// CR LF lines that the BBS shows to its callers, written by the door's quit command and by the
// maintenance run. Each lists every game with its players, whose move is next and the moves
// made, and ends with the Hall of Fame.
//
// Row columns (from 1; ANSI sequences sit between columns and take no width):
//   1-3 game number, right-aligned   4 a space
//   5   player one (at most 25), spaces to column 33
//   34  player two or the empty-seat text, spaces to column 62
//   63-65 next code   66-69 four spaces   70-73 move count, right-aligned
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/result.h"
#include "game/game_index.h"
#include "game/ratings.h"
#include "platform/files.h"
#include "publish/progress_sink.h"

namespace marvolen {

// One game of the table. A player two of "**" is an empty seat.
struct BulletinRow {
  int number = 0;
  std::string player_one, player_two, next_code;
  int moves = 0;
};

// The values of the heading lines. `time_text` is the door library's TimeText ("hh:mm:ss") in the
// door and "hh:mm" in the maintenance run; `maintenance` selects the maintenance texts.
struct LeagueTable;  // publish/league_table.h

struct BulletinHeading {
  std::string bbs_name;
  Date date;
  std::string time_text;
  bool maintenance = false;
  // With league play on and a league result kept: its table, after the Hall of Fame.
  const LeagueTable* league_table = nullptr;
};

inline constexpr const char* kDoorEmptySeat = "Needs an opponent !";
inline constexpr const char* kMaintenanceEmptySeat = "Play me - I dare you!";

// The bytes of one bulletin, headings, rows, closing rule and (when MARVOLEN.SCR exists) the
// Hall of Fame of the matching layout, then, with `ratings` ([ratings] keep), the table of the
// best rated players after it, then the heading's league table; one sink.Dot() per row.
Result<std::string> BuildBulletin(FileSystem& files, bool ansi,
                                  const std::vector<BulletinRow>& rows,
                                  const BulletinHeading& heading, ProgressSink& sink,
                                  const RatingTable* ratings = nullptr);

// The same bytes, written to `out` as they are made (the Hall of Fame a piece at a time).
Status WriteBulletinTo(FileSystem& files, ByteSink& out, bool ansi,
                       const std::vector<BulletinRow>& rows, const BulletinHeading& heading,
                       ProgressSink& sink, const RatingTable* ratings = nullptr);

// Writes one bulletin to `path`. The whole file goes through files.ReplaceFileFrom (a temporary
// file in the same directory, written as the bulletin is made, then a rename), so no reader ever
// sees half a bulletin, two nodes quitting at once leave one whole bulletin or the other, and a
// scoreboard of any length takes a fixed amount of memory. A path of "NULL" is the caller's to
// skip.
Status WriteBulletin(FileSystem& files, const std::string& path, bool ansi,
                     const std::vector<BulletinRow>& rows, const BulletinHeading& heading,
                     ProgressSink& sink, const RatingTable* ratings = nullptr);

// The door's rows, from entries 1..count of the table: the number is the entry's position and the
// move count the move text read as a number (0 when it is not one).
std::vector<BulletinRow> BulletinRowsFromTable(const GameTable& table);

}  // namespace marvolen
