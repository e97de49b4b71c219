#pragma once
// The scoreboard's lines: MARVOLEN.SCR, the permanent record of finished turn-based games, each
// result's line made, parsed and written in this one place (publish/scoreboard.h reads them into
// the bulletins).
//
// Plain text, CR LF lines, two lines per finished game, appended and never rewritten:
//   ALPHA beat BRAVO on 03-15-1991 in 23 moves!
//   -----
//   CHARLIE won the game Vs. DELTA by default on 03-16-1991
//   -----
// and, with [rules] settings on, draws by agreement and losses on time:
//   ECHO and FOXTROT agreed a draw on 03-17-1991 after 40 moves!
//   GOLF beat HOTEL on time on 03-18-1991 after 12 moves!
// and, written by mvkill --rename, a caller's new name (no game: the lines before it are left as
// they are, and from it on the player's later results are the new name's):
//   INDIA JONES was renamed INDIA SMITH on 03-19-1991
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/dates.h"
#include "common/file_names.h"
#include "common/result.h"
#include "platform/files.h"

namespace marvolen {

inline constexpr const char* kScoreboardSeparator = "-----";

// One result as its line says it.
enum class ResultKind {
  kWin,      // "<first> beat <second> on <date> in <moves> moves!"
  kDefault,  // "<first> won the game Vs. <second> by default on <date>"
  kDraw,     // "<first> and <second> agreed a draw on <date> after <moves> moves!"
  kTime,     // "<first> beat <second> on time on <date> after <moves> moves!"
  kRename,   // "<first> was renamed <second> on <date>": no game; moves 0
};
struct ScoreboardResult {
  ResultKind kind = ResultKind::kWin;
  std::string first;   // the winner; player one of a draw; the old name of a rename
  std::string second;  // the loser (who gave up, who let the deadline pass); player two of a
                       // draw; the new name of a rename
  std::string date;    // MM-DD-YYYY
  int moves = 0;       // not in a default line
  friend bool operator==(const ScoreboardResult&, const ScoreboardResult&) = default;
};

// The result's line, without its line end; the names made printable.
std::string FormatResultLine(const ScoreboardResult& result);
// The line's words before its date ("ALPHA beat BRAVO on "): what every line of the same players
// and kind starts with, whatever its date and move count.
std::string ResultLineStart(const ScoreboardResult& result);
// Whether scoreboard text `board` holds a line that starts as `result`'s does (at the file's start
// or after a line end): a line that a run killed after its append left there already.
bool HoldsResultLineStart(std::string_view board, const ScoreboardResult& result);
// The result a line says, or nothing for a line that is not a whole result (a separator, a blank
// line, a line cut short by a power cut before its append reached the disk, anything else).
// `line` is without its line end; trailing spaces and a CR are ignored.
std::optional<ScoreboardResult> ParseResultLine(std::string_view line);

// What a scoreboard line is to its readers: every reader (the bulletins' Hall of Fame, the web
// page) passes over a torn one, a line that is neither a whole result, the separator nor blank,
// and tells its ProgressSink of it, once.
enum class ScoreboardLine { kResult, kSeparator, kBlank, kTorn };
ScoreboardLine ClassifyScoreboardLine(std::string_view line);
// The activity log's line for torn line `number` (from 1): "MARVOLEN.SCR line 5 is not a whole
// result - left out: ALPHA beat BR".
std::string TornLineLogText(int64_t number, std::string_view line);

// Appends the result's line and the separator in one durable append (a line cut short at the
// file's end is ended first). Creates the file.
Status AppendResultLine(FileSystem& files, const ScoreboardResult& result);

// The scoreboard's size now (0 when there is none): where the line of a result decided now will
// be found, at or after it, whatever other nodes append meanwhile.
Result<int64_t> ScoreboardSize(FileSystem& files);
// The result's line, written unless it is already there: looked for from byte `from` on (the
// size when the result was decided) as a line of its own. A line there whose separator a power
// cut left short gets the rest of it; a line cut short itself is ended and the result appended
// whole after it (its readers skip the torn one). Returns true when it wrote anything.
Result<bool> WriteResultLineOnce(FileSystem& files, const ScoreboardResult& result, int64_t from);

// Appends "<winner> beat <loser> on MM-DD-YYYY in <n> moves!" and the separator, both lines in
// one append, so lines of several nodes never interleave. Creates the file.
Status AppendWinLine(FileSystem& files, std::string_view winner, std::string_view loser,
                     int move_count, const Date& today);
// Appends "<winner> won the game Vs. <gave_up> by default on MM-DD-YYYY" and the separator in
// one append.
Status AppendDefaultLine(FileSystem& files, std::string_view winner, std::string_view gave_up,
                         const Date& today);

// Appends "<player1> and <player2> agreed a draw on MM-DD-YYYY after <n> moves!" and the
// separator in one append.
Status AppendDrawLine(FileSystem& files, std::string_view player1, std::string_view player2,
                      int move_count, const Date& today);
// Appends "<winner> beat <loser> on time on MM-DD-YYYY after <n> moves!" and the separator in one
// append: the loser let the deadline for his move pass ([rules] days_per_move).
Status AppendTimeLine(FileSystem& files, std::string_view winner, std::string_view loser,
                      int move_count, const Date& today);

}  // namespace marvolen
