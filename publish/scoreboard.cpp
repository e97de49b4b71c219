#include "publish/scoreboard.h"

#include <deque>
#include <functional>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/product.h"
#include "publish/bulletin_text.h"

namespace marvolen {

namespace {

constexpr std::size_t kScreenWidth = 80;
constexpr const char* kHallOfFameTitle = " Hall of Fame";
// The maintenance utility's plain bulletin has always carried this older title.
constexpr const char* kMaintenanceAsciiTitle = "Marvolen Ver 3.3";

bool IsAnsi(HallOfFameLayout layout) {
  return layout == HallOfFameLayout::kDoorAnsi || layout == HallOfFameLayout::kMaintenanceAnsi;
}

std::string TitleText(HallOfFameLayout layout) {
  if (layout == HallOfFameLayout::kMaintenanceAscii) return kMaintenanceAsciiTitle;
  return ProductTitle();
}

constexpr std::size_t kReadPiece = 64 * 1024;

// The scoreboard's lines as a reader counts them, and where a torn one is told.
struct LineCount {
  int64_t number = 0;  // lines passed so far
  ProgressSink* sink = nullptr;
  // True when the line just passed (without its line feed) is torn, and so told.
  bool Torn(std::string_view line) {
    ++number;
    if (ClassifyScoreboardLine(line) != ScoreboardLine::kTorn) return false;
    if (sink) sink->LeftOut(number, line);
    return true;
  }
};

// Copies the lines of `text` that end in a line feed to `out`, each ended by CR LF: a line ended
// by a bare LF is given the CR it lacks, a torn line is left out; runs of lines that already end
// in CR LF go out in one write. Returns how many bytes were used (the start of a last line
// without its line feed).
Result<std::size_t> CopyWholeLines(std::string_view text, ByteSink& out, LineCount& lines) {
  std::size_t run = 0;  // start of the bytes not yet written
  std::size_t at = 0;
  for (;;) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) break;
    if (lines.Torn(text.substr(at, end - at))) {
      Status written = out.Write(text.substr(run, at - run));
      if (!written) return written;
      run = end + 1;
    } else if (end == at || text[end - 1] != '\r') {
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

// Every line of the open scoreboard but the torn ones, each ended by CR LF, read a piece at a
// time so a scoreboard of any length takes a fixed amount of memory; a last line without its line
// end gets CR LF.
Status CopyLines(RandomFile& scoreboard, std::string first_piece, ByteSink& out,
                 ProgressSink* sink) {
  LineCount lines{0, sink};
  std::string pending = std::move(first_piece);
  int64_t offset = static_cast<int64_t>(pending.size());
  bool at_end = pending.empty();
  while (!at_end) {
    Result<std::size_t> used = CopyWholeLines(pending, out, lines);
    if (!used) return used.status();
    pending.erase(0, *used);
    Result<std::string> piece = scoreboard.ReadAt(offset, kReadPiece);
    if (!piece) return piece.status();
    at_end = piece->empty();
    offset += static_cast<int64_t>(piece->size());
    pending += *piece;
  }
  if (pending.empty() || lines.Torn(pending)) return Status::Ok();
  if (pending.back() == '\r') pending.pop_back();
  Status written = out.Write(pending);
  if (!written) return written;
  return out.Write(kLineEnd);
}

}  // namespace

void LeftOutLines::Note(int64_t number, std::string_view line) {
  if (told_.insert(number).second) pending_.push_back(TornLineLogText(number, line));
}

std::vector<std::string> LeftOutLines::Take() {
  std::vector<std::string> taken;
  taken.swap(pending_);
  return taken;
}

int CentringSpaces(std::size_t width) {
  if (width >= kScreenWidth) return 0;
  return static_cast<int>((kScreenWidth - width + 1) / 2);
}

Result<bool> WriteHallOfFame(FileSystem& files, ByteSink& out, HallOfFameLayout layout,
                             std::string_view bbs_name, ProgressSink* sink) {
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
  if (written) written = CopyLines(**scoreboard, std::move(first_piece).value(), out, sink);
  if (!written) return written;
  return true;
}

Result<bool> ForEachScoreboardResult(FileSystem& files, ProgressSink* sink,
                                     const std::function<void(std::string&&)>& each) {
  auto scoreboard = files.Open(kScoreboardFileName, OpenMode::kRead);
  if (!scoreboard) {
    if (scoreboard.number() == kFileNotFound) return false;
    return scoreboard.error();
  }
  std::string line;  // the line being read, at most kMaxResultLength bytes of it
  bool cut = false;  // it was longer: no whole result is
  LineCount lines{0, sink};
  auto end_line = [&] {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (cut) {
      ++lines.number;
      if (sink) sink->LeftOut(lines.number, line);
    } else if (!lines.Torn(line) && !line.empty() && line != kScoreboardSeparator) {
      each(std::move(line));
    }
    line.clear();
    cut = false;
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
      if (line.size() + part.size() > kMaxResultLength) cut = true;
      if (line.size() < kMaxResultLength) {
        line.append(part.substr(0, kMaxResultLength - line.size()));
      }
      if (end == std::string_view::npos) break;
      end_line();
      text.remove_prefix(end + 1);
    }
  }
  end_line();
  return true;
}

Result<LatestResults> ReadLatestResults(FileSystem& files, std::size_t keep, ProgressSink* sink) {
  LatestResults results;
  std::deque<std::string> latest;
  Result<bool> read = ForEachScoreboardResult(files, sink, [&](std::string&& line) {
    ++results.total;
    if (keep > 0) {
      if (latest.size() == keep) latest.pop_front();
      latest.push_back(std::move(line));
    }
  });
  if (!read) return read.error();
  results.exists = *read;
  results.newest_first.assign(latest.rbegin(), latest.rend());
  return results;
}

Result<bool> WriteHallOfFame(FileSystem& files, std::string& bulletin, HallOfFameLayout layout,
                             std::string_view bbs_name, ProgressSink* sink) {
  StringSink out(bulletin);
  return WriteHallOfFame(files, out, layout, bbs_name, sink);
}

}  // namespace marvolen
