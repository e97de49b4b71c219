/*
 * Words, parses and appends scoreboard lines, and finds out whether a result's line is there
 * already. ResultLineStart makes the words before the date, FormatResultLine adds the rest, and
 * ParseResultLine takes the same words off again from the end, so a change of wording must be made
 * on both sides. The win, default, draw and time calls fill a ScoreboardResult and pass through
 * AppendResultLine to AppendResult, which writes line and separator in one durable append. For a
 * write that may be repeated, ScoreboardSize is taken when the result is decided and handed to
 * WriteResultLineOnce as `from`.
 */
#include "game/result_line.h"

#include "common/error_numbers.h"
#include "common/fields.h"

namespace marvolen {

namespace {

// A scoreboard line ends as every line of the bulletins that copy it.
constexpr const char* kLineEnd = "\r\n";

// What the scoreboard needs before a new result so that the result starts a line of its own:
// nothing, or the rest of a line end when its last line was cut short (a full disk, or a power
// cut before the append was synced).
std::string EndOfACutLine(FileSystem& files) {
  Result<std::unique_ptr<RandomFile>> file = files.Open(kScoreboardFileName, OpenMode::kRead);
  // A scoreboard that is missing or cannot be opened asks for no line end; the append that follows
  // reports its own error.
  if (!file) return "";
  Result<int64_t> size = (*file)->Size();
  if (!size || *size == 0) return "";
  Result<std::string> last = (*file)->ReadAt(*size - 1, 1);
  if (!last || *last == "\n") return "";
  // A file ending in "BRAVO" gets CR LF; one ending in CR has half its line end already and gets
  // the LF alone.
  return *last == "\r" ? "\n" : kLineEnd;
}

Status AppendResult(FileSystem& files, const std::string& result_line) {
  std::string lines = result_line + kLineEnd + kScoreboardSeparator + kLineEnd;
  // The missing line end goes into the same append as the result, so there is one write and not
  // two that could be parted.
  lines = EndOfACutLine(files) + lines;
  // A finished game's result is on the disk before the door goes on.
  return files.AppendDurably(kScoreboardFileName, lines);
}

bool EndsWith(std::string_view text, std::string_view end) {
  // The size test comes first: with a longer `end` the unsigned subtraction would wrap round to a
  // huge position.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// MM-DD-YYYY by its shape.
bool IsDateText(std::string_view text) {
  // The length is checked before the fixed positions are read. Only the shape counts, so
  // 99-99-9999 passes too.
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return false;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

// A move count as the writers put it: an optional minus and at most six digits.
std::optional<int> MovesOf(std::string_view text) {
  const bool minus = !text.empty() && text.front() == '-';
  if (minus) text.remove_prefix(1);
  // A lone minus is empty by now and gives nothing. Six digits keep the value at 999999 or less,
  // so the sum below cannot overflow an int.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return minus ? -value : value;
}

// "<first><between><second>", split at the first `between`.
bool SplitNames(std::string_view text, std::string_view between, ScoreboardResult& result) {
  // "A beat B beat C" split at " beat " gives "A" and "B beat C". Without `between` in the text,
  // `result` stays as it was.
  const std::size_t at = text.find(between);
  if (at == std::string_view::npos) return false;
  result.first = std::string(text.substr(0, at));
  result.second = std::string(text.substr(at + between.size()));
  return true;
}

// Takes the date off the end of `text` into `result`.
bool TakeDate(std::string_view& text, ScoreboardResult& result) {
  if (text.size() < 10 || !IsDateText(text.substr(text.size() - 10))) return false;
  result.date = std::string(text.substr(text.size() - 10));
  text.remove_suffix(10);
  return true;
}

// Leaves `text` untouched when the ending is not there, so ParseResultLine can try one ending
// after another on the same text.
bool TakeEnd(std::string_view& text, std::string_view end) {
  if (!EndsWith(text, end)) return false;
  text.remove_suffix(end.size());
  return true;
}

std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return line;
}

constexpr std::size_t kLoggedLineLength = 60;

}  // namespace

// The names are made printable here, before both writing and searching, so a search compares
// against the form that was written.
std::string ResultLineStart(const ScoreboardResult& result) {
  const std::string first = PrintableText(result.first);
  const std::string second = PrintableText(result.second);
  switch (result.kind) {
    case ResultKind::kWin: return first + " beat " + second + " on ";
    case ResultKind::kDefault: return first + " won the game Vs. " + second + " by default on ";
    case ResultKind::kDraw: return first + " and " + second + " agreed a draw on ";
    case ResultKind::kTime: return first + " beat " + second + " on time on ";
    case ResultKind::kRename: return first + " was renamed " + second + " on ";
  }
  return "";
}

bool HoldsResultLineStart(std::string_view board, const ScoreboardResult& result) {
  const std::string start = ResultLineStart(result);
  // The file's first line has no LF before it and needs its own test. Asking for the LF elsewhere
  // keeps a match from starting in the middle of a line.
  return board.starts_with(start) || board.find("\n" + start) != std::string_view::npos;
}

std::string FormatResultLine(const ScoreboardResult& result) {
  std::string start = ResultLineStart(result) + result.date;
  const std::string moves = std::to_string(result.moves);
  switch (result.kind) {
    case ResultKind::kWin: return start + " in " + moves + " moves!";
    case ResultKind::kDefault:
    // These two lines carry no move count, so `moves` is not written and reads back as 0.
    case ResultKind::kRename: return start;
    case ResultKind::kDraw:
    case ResultKind::kTime: return start + " after " + moves + " moves!";
  }
  return "";
}

// Works backwards because the endings are fixed words while the names are free text. "ALPHA beat
// BRAVO on 03-15-1991 in 23 moves!" loses " moves!", 23, " in", the date and " on ", and "ALPHA
// beat BRAVO" is left to split.
std::optional<ScoreboardResult> ParseResultLine(std::string_view line) {
  std::string_view text = TrimLineEnd(line);
  ScoreboardResult result;
  if (TakeEnd(text, " moves!")) {
    const std::size_t space = text.rfind(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::optional<int> moves = MovesOf(text.substr(space + 1));
    if (!moves) return std::nullopt;
    result.moves = *moves;
    text = text.substr(0, space);
    // The word before the count tells the kinds apart: " in" is a win, " after" a loss on time or
    // a draw.
    if (TakeEnd(text, " in")) {
      if (!TakeDate(text, result) || !TakeEnd(text, " on ")) return std::nullopt;
      result.kind = ResultKind::kWin;
      if (!SplitNames(text, " beat ", result)) return std::nullopt;
      return result;
    }
    if (!TakeEnd(text, " after") || !TakeDate(text, result)) return std::nullopt;
    if (TakeEnd(text, " on time on ")) {
      result.kind = ResultKind::kTime;
      if (!SplitNames(text, " beat ", result)) return std::nullopt;
      return result;
    }
    if (!TakeEnd(text, " agreed a draw on ")) return std::nullopt;
    result.kind = ResultKind::kDraw;
    if (!SplitNames(text, " and ", result)) return std::nullopt;
    return result;
  }
  if (!TakeDate(text, result)) return std::nullopt;
  // Must be tried before the bare " on " below, which a default line ends with as well; taken
  // first, that would send the line to the rename split and lose it.
  if (TakeEnd(text, " by default on ")) {
    result.kind = ResultKind::kDefault;
    if (!SplitNames(text, " won the game Vs. ", result)) return std::nullopt;
    return result;
  }
  if (!TakeEnd(text, " on ")) return std::nullopt;
  result.kind = ResultKind::kRename;
  if (!SplitNames(text, " was renamed ", result)) return std::nullopt;
  return result;
}

// Blank lines and separators are sorted out before parsing, since ParseResultLine gives nothing
// for them and they would count as torn. A separator cut to "---" is torn.
ScoreboardLine ClassifyScoreboardLine(std::string_view line) {
  const std::string_view text = TrimLineEnd(line);
  if (text.empty()) return ScoreboardLine::kBlank;
  if (text == kScoreboardSeparator) return ScoreboardLine::kSeparator;
  return ParseResultLine(text) ? ScoreboardLine::kResult : ScoreboardLine::kTorn;
}

std::string TornLineLogText(int64_t number, std::string_view line) {
  std::string shown = PrintableText(TrimLineEnd(line).substr(0, kLoggedLineLength));
  return std::string(kScoreboardFileName) + " line " + std::to_string(number) +
         " is not a whole result - left out: " + shown;
}

// Does not look for an earlier copy: a second call with the same result adds a second line.
// WriteResultLineOnce is the one that looks.
Status AppendResultLine(FileSystem& files, const ScoreboardResult& result) {
  return AppendResult(files, FormatResultLine(result));
}

Result<int64_t> ScoreboardSize(FileSystem& files) {
  Result<std::unique_ptr<RandomFile>> file = files.Open(kScoreboardFileName, OpenMode::kRead);
  if (!file) {
    // No scoreboard yet is size 0, so a later search starts at the first byte. Other errors go
    // back to the caller instead of passing for an empty file.
    if (file.number() == kFileNotFound) return int64_t{0};
    return file.error();
  }
  return (*file)->Size();
}

Result<bool> WriteResultLineOnce(FileSystem& files, const ScoreboardResult& result, int64_t from) {
  const std::string line = FormatResultLine(result);
  const std::string append = line + kLineEnd + kScoreboardSeparator + kLineEnd;
  Result<std::unique_ptr<RandomFile>> file = files.Open(kScoreboardFileName, OpenMode::kRead);
  // Only a missing file means there is nothing to search. After another error the line might be
  // there unseen, and appending would double it.
  if (!file && file.number() != kFileNotFound) return file.error();
  if (file) {
    Result<int64_t> size = (*file)->Size();
    if (!size) return size.error();
    // A scoreboard shorter than when the result was decided has been edited: all of it is read.
    if (from < 0 || from > *size) from = 0;
    // One byte before `from` as well, to tell whether a line starts there.
    const int64_t start = from > 0 ? from - 1 : 0;
    // With `from` 100 the text starts at byte 99 and the search at index 1; with `from` 0 both
    // start at 0.
    Result<std::string> tail = (*file)->ReadAt(start, static_cast<std::size_t>(*size - start));
    if (!tail) return tail.error();
    const std::string_view text = *tail;
    for (std::size_t at = text.find(line, static_cast<std::size_t>(from - start));
         at != std::string_view::npos; at = text.find(line, at + 1)) {
      // A match inside a longer line, such as one whose first name merely ends in this winner's
      // name, is not this result.
      if (at > 0 && text[at - 1] != '\n') continue;
      if (at == 0 && start > 0) continue;
      const std::string_view after = text.substr(at + line.size());
      const std::string_view rest = std::string_view(append).substr(line.size());
      // `rest` is CR LF, the separator and CR LF. If the file ends in "moves!", CR LF and "--",
      // then `after` is CR LF and "--", and "---" with CR LF is still to be written.
      if (rest.starts_with(after)) {
        // The file ends inside this line's own append, cut short after the line: the rest of it.
        const std::string missing(rest.substr(after.size()));
        // Nothing missing means the whole append is there, at the very end of the file.
        if (missing.empty()) return false;
        // Appended directly: AppendResult would end the cut line and add the whole result a second
        // time.
        Status written = files.AppendDurably(kScoreboardFileName, missing);
        if (!written) return written.error();
        return true;
      }
      // Other text follows, so the line only has to be ended; a bare LF is accepted as well as CR
      // LF. With anything else after it, the search goes on.
      if (after.starts_with(kLineEnd) || after.starts_with("\n")) return false;
    }
  }
  // No whole copy was found. A copy cut short within its own words does not match `line`, so it is
  // ended here and the result follows whole.
  Status written = AppendResult(files, line);
  if (!written) return written.error();
  return true;
}

Status AppendWinLine(FileSystem& files, std::string_view winner, std::string_view loser,
                     int move_count, const Date& today) {
  // The braces fill ScoreboardResult by position (kind, first, second, date, moves), here and in
  // the calls below, so reordering its fields would swap values such as the two names without a
  // compile error.
  return AppendResultLine(files, {ResultKind::kWin, std::string(winner), std::string(loser),
                                  FormatDate4(today), move_count});
}

Status AppendDefaultLine(FileSystem& files, std::string_view winner, std::string_view gave_up,
                         const Date& today) {
  // The 0 only fills the field; FormatResultLine leaves it out for this kind.
  return AppendResultLine(files, {ResultKind::kDefault, std::string(winner), std::string(gave_up),
                                  FormatDate4(today), 0});
}

Status AppendDrawLine(FileSystem& files, std::string_view player1, std::string_view player2,
                      int move_count, const Date& today) {
  return AppendResultLine(files, {ResultKind::kDraw, std::string(player1), std::string(player2),
                                  FormatDate4(today), move_count});
}

Status AppendTimeLine(FileSystem& files, std::string_view winner, std::string_view loser,
                      int move_count, const Date& today) {
  return AppendResultLine(files, {ResultKind::kTime, std::string(winner), std::string(loser),
                                  FormatDate4(today), move_count});
}
}  // namespace marvolen
