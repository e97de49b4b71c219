#include "publish/scoreboard.h"

#include <deque>

#include "common/error_numbers.h"
#include "common/product.h"
#include "publish/bulletin_text.h"

namespace marvolen {

namespace {

constexpr std::size_t kScreenWidth = 80;
constexpr const char* kHallOfFameTitle = " Hall of Fame";
// The maintenance utility's plain bulletin has always carried this older title.
constexpr const char* kMaintenanceAsciiTitle = "Marvolen Ver 3.3";

// What the scoreboard needs before a new result so that the result starts a line of its own:
// nothing, or the rest of a line end when its last line was cut short (a full disk, or a power
// cut before the append was synced).
std::string EndOfACutLine(FileSystem& files) {
  Result<std::unique_ptr<RandomFile>> file = files.Open(kScoreboardFileName, OpenMode::kRead);
  if (!file) return "";
  Result<int64_t> size = (*file)->Size();
  if (!size || *size == 0) return "";
  Result<std::string> last = (*file)->ReadAt(*size - 1, 1);
  if (!last || *last == "\n") return "";
  return *last == "\r" ? "\n" : kLineEnd;
}

Status AppendResult(FileSystem& files, const std::string& result_line) {
  std::string lines = result_line + kLineEnd + kScoreboardSeparator + kLineEnd;
  lines = EndOfACutLine(files) + lines;
  // A finished game's result is on the disk before the door goes on.
  return files.AppendDurably(kScoreboardFileName, lines);
}

bool IsAnsi(HallOfFameLayout layout) {
  return layout == HallOfFameLayout::kDoorAnsi || layout == HallOfFameLayout::kMaintenanceAnsi;
}

std::string TitleText(HallOfFameLayout layout) {
  if (layout == HallOfFameLayout::kMaintenanceAscii) return kMaintenanceAsciiTitle;
  return ProductTitle();
}

constexpr std::size_t kReadPiece = 64 * 1024;

// Copies the lines of `text` that end in a line feed to `out`, each ended by CR LF: a line ended
// by a bare LF is given the CR it lacks; runs of lines that already end in CR LF go out in one
// write. Returns how many bytes were used (the start of a last line without its line feed).
Result<std::size_t> CopyWholeLines(std::string_view text, ByteSink& out) {
  std::size_t run = 0;  // start of the bytes not yet written
  std::size_t at = 0;
  for (;;) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    if (end == at || text[end - 1] != '\r') {
      Status written = out.Write(text.substr(run, end - run));
      if (written) written = out.Write(kLineEnd);
      if (!written) return written;
      run = end + 1;
    }
    at = end + 1;
  }
  if (at > run) {
    Status written = out.Write(text.substr(run, at - run));
    if (!written) return written;
  }
  return at;
}

// Every line of the open scoreboard, each ended by CR LF, read a piece at a time so a scoreboard
// of any length takes a fixed amount of memory; a last line without its line end gets CR LF.
Status CopyLines(RandomFile& scoreboard, std::string first_piece, ByteSink& out) {
  std::string pending = std::move(first_piece);
  int64_t offset = static_cast<int64_t>(pending.size());
  bool at_end = pending.empty();
  while (!at_end) {
    Result<std::size_t> used = CopyWholeLines(pending, out);
    if (!used) return used.status();
    pending.erase(0, *used);
    Result<std::string> piece = scoreboard.ReadAt(offset, kReadPiece);
    if (!piece) return piece.status();
    at_end = piece->empty();
    offset += static_cast<int64_t>(piece->size());
    pending += *piece;
  }
  if (pending.empty()) return Status::Ok();
  if (pending.back() == '\r') pending.pop_back();
  Status written = out.Write(pending);
  if (!written) return written;
  return out.Write(kLineEnd);
}

}  // namespace

Status AppendWinLine(FileSystem& files, std::string_view winner, std::string_view loser,
                     int move_count, const Date& today) {
  return AppendResult(files, PrintableText(winner) + " beat " + PrintableText(loser) + " on " +
                                 FormatDate4(today) + " in " + std::to_string(move_count) +
                                 " moves!");
}

Status AppendDefaultLine(FileSystem& files, std::string_view winner, std::string_view gave_up,
                         const Date& today) {
  return AppendResult(files, PrintableText(winner) + " won the game Vs. " + PrintableText(gave_up) +
                                 " by default on " + FormatDate4(today));
}

Status AppendDrawLine(FileSystem& files, std::string_view player1, std::string_view player2,
                      int move_count, const Date& today) {
  return AppendResult(files, PrintableText(player1) + " and " + PrintableText(player2) +
                                 " agreed a draw on " + FormatDate4(today) + " after " +
                                 std::to_string(move_count) + " moves!");
}

Status AppendTimeLine(FileSystem& files, std::string_view winner, std::string_view loser,
                      int move_count, const Date& today) {
  return AppendResult(files, PrintableText(winner) + " beat " + PrintableText(loser) +
                                 " on time on " + FormatDate4(today) + " after " +
                                 std::to_string(move_count) + " moves!");
}

int CentringSpaces(std::size_t width) {
  if (width >= kScreenWidth) return 0;
  return static_cast<int>((kScreenWidth - width + 1) / 2);
}

Result<bool> WriteHallOfFame(FileSystem& files, ByteSink& out, HallOfFameLayout layout,
                             std::string_view bbs_name) {
  auto scoreboard = files.Open(kScoreboardFileName, OpenMode::kRead);
  if (!scoreboard) {
    if (scoreboard.number() == kFileNotFound) return false;
    return scoreboard.status();
  }
  // The first piece is read before anything is written, so an unreadable scoreboard adds
  // nothing to the bulletin.
  Result<std::string> first_piece = (*scoreboard)->ReadAt(0, kReadPiece);
  if (!first_piece) return first_piece.status();
  bool ansi = IsAnsi(layout);
  std::string name = PrintableText(bbs_name);
  std::string title = TitleText(layout) + kHallOfFameTitle;

  std::string section;
  section += std::string(" ") + kLineEnd + " " + kLineEnd;
  section.append(static_cast<std::size_t>(CentringSpaces(name.size())), ' ');
  if (ansi) section += kAnsiBrightCyan;
  section += name + kLineEnd;
  section.append(static_cast<std::size_t>(CentringSpaces(title.size())), ' ');
  section += title + kLineEnd;
  section.append(kRuleWidth, kSingleLine);
  if (ansi) section += kAnsiWhite;
  section += kLineEnd;
  Status written = out.Write(section);
  if (written) written = CopyLines(**scoreboard, std::move(first_piece).value(), out);
  if (!written) return written;
  return true;
}

Result<LatestResults> ReadLatestResults(FileSystem& files, std::size_t keep) {
  LatestResults results;
  auto scoreboard = files.Open(kScoreboardFileName, OpenMode::kRead);
  if (!scoreboard) {
    if (scoreboard.number() == kFileNotFound) return results;
    return scoreboard.error();
  }
  results.exists = true;
  std::deque<std::string> latest;
  std::string line;  // the line being read, at most kMaxResultLength bytes of it
  auto end_line = [&] {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line != kScoreboardSeparator) {
      ++results.total;
      if (keep > 0) {
        if (latest.size() == keep) latest.pop_front();
        latest.push_back(std::move(line));
      }
    }
    line.clear();
  };
  int64_t offset = 0;
  for (;;) {
    Result<std::string> piece = (*scoreboard)->ReadAt(offset, kReadPiece);
    if (!piece) return piece.error();
    if (piece->empty()) break;
    offset += static_cast<int64_t>(piece->size());
    std::string_view text = *piece;
    while (!text.empty()) {
      std::size_t end = text.find('\n');
      std::string_view part = text.substr(0, end);
      if (line.size() < kMaxResultLength) {
        line.append(part.substr(0, kMaxResultLength - line.size()));
      }
      if (end == std::string_view::npos) break;
      end_line();
      text.remove_prefix(end + 1);
    }
  }
  end_line();
  results.newest_first.assign(latest.rbegin(), latest.rend());
  return results;
}

Result<bool> WriteHallOfFame(FileSystem& files, std::string& bulletin, HallOfFameLayout layout,
                             std::string_view bbs_name) {
  StringSink sink(bulletin);
  return WriteHallOfFame(files, sink, layout, bbs_name);
}

}  // namespace marvolen
