#pragma once
// The scoreboard's readers: the Hall of Fame section that copies MARVOLEN.SCR into every
// bulletin, and the latest results of the web page. Its lines, how they are written and parsed,
// are game/result_line.h's.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dates.h"
#include "common/file_names.h"
#include "common/result.h"
#include "game/result_line.h"
#include "platform/files.h"
#include "publish/progress_sink.h"

namespace marvolen {

enum class HallOfFameLayout { kDoorAscii, kDoorAnsi, kMaintenanceAscii, kMaintenanceAnsi };

// Appends the Hall of Fame section to `bulletin` (the bulletin's bytes being built): two lines of
// one space, the BBS name and the title line centred, a rule of 78 single lines, then every line
// of the scoreboard in file order, each ended by CR LF (a last line without its line end gets
// one), except the torn lines (see ClassifyScoreboardLine), which are left out and told to
// `sink`. Returns false, appending nothing, when MARVOLEN.SCR does not exist.
//
// Centred means preceded by (80 - w) / 2 spaces, a half rounded up, where w is the width of the
// text without escape sequences; a text wider than 80 gets no spaces.
// The scoreboard is read a piece at a time and written to `out` as it is read, so its size does
// not matter to the memory used. A scoreboard that cannot be opened or read at its start writes
// nothing; a read failing further on returns the error after part of the section was written
// (the bulletin writer then keeps the old bulletin).
Result<bool> WriteHallOfFame(FileSystem& files, ByteSink& out, HallOfFameLayout layout,
                             std::string_view bbs_name, ProgressSink* sink = nullptr);
// The same, appended to `bulletin`.
Result<bool> WriteHallOfFame(FileSystem& files, std::string& bulletin, HallOfFameLayout layout,
                             std::string_view bbs_name, ProgressSink* sink = nullptr);

// The results of the scoreboard as the web page lists them: every whole result line is one (a
// torn line is left out and told to `sink`, when there is one). `newest_first` holds the last
// `keep` of them, the newest first (each cut to kMaxResultLength bytes), `total` counts them all.
// The file is read a piece at a time. No scoreboard: `exists` false and nothing else.
inline constexpr std::size_t kMaxResultLength = 160;
struct LatestResults {
  bool exists = false;
  std::vector<std::string> newest_first;
  int64_t total = 0;
};
Result<LatestResults> ReadLatestResults(FileSystem& files, std::size_t keep,
                                        ProgressSink* sink = nullptr);

// Every whole result line of the scoreboard in file order, handed to `each` as the web page lists
// it (trailing spaces and CR taken off); a torn line, or one longer than kMaxResultLength, is left
// out and told to `sink`, when there is one. The file is read a piece at a time. Returns false,
// calling nothing, when there is no scoreboard.
Result<bool> ForEachScoreboardResult(FileSystem& files, ProgressSink* sink,
                                     const std::function<void(std::string&&)>& each);

// The spaces that centre a text of `width` columns on an 80-column line.
int CentringSpaces(std::size_t width);

}  // namespace marvolen
