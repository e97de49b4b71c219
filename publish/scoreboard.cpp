#include "publish/scoreboard.h"

#include "common/error_numbers.h"
#include "common/product.h"
#include "publish/bulletin_text.h"

namespace marvolen {

namespace {

constexpr std::size_t kScreenWidth = 80;
constexpr const char* kHallOfFameTitle = " Hall of Fame";
// The maintenance utility's plain bulletin has always carried this older title.
constexpr const char* kMaintenanceAsciiTitle = "Marvolen Ver 3.3";

Status AppendResult(FileSystem& files, const std::string& result_line) {
  std::string lines = result_line + kLineEnd + kScoreboardSeparator + kLineEnd;
  return files.Append(kScoreboardFileName, lines);
}

bool IsAnsi(HallOfFameLayout layout) {
  return layout == HallOfFameLayout::kDoorAnsi || layout == HallOfFameLayout::kMaintenanceAnsi;
}

std::string TitleText(HallOfFameLayout layout) {
  if (layout == HallOfFameLayout::kMaintenanceAscii) return kMaintenanceAsciiTitle;
  return std::string(kProductName) + " Ver " + kProductVersion;
}

// Every line of the scoreboard, each ended by CR LF; a line ended by a bare LF or by nothing is
// given the CR LF it lacks.
void CopyLines(std::string_view scoreboard, std::string& bulletin) {
  while (!scoreboard.empty()) {
    std::size_t end = scoreboard.find('\n');
    std::string_view line = scoreboard.substr(0, end);
    scoreboard.remove_prefix(end == std::string_view::npos ? scoreboard.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bulletin.append(line);
    bulletin += kLineEnd;
  }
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

int CentringSpaces(std::size_t width) {
  if (width >= kScreenWidth) return 0;
  return static_cast<int>((kScreenWidth - width + 1) / 2);
}

Result<bool> WriteHallOfFame(FileSystem& files, std::string& bulletin, HallOfFameLayout layout,
                             std::string_view bbs_name) {
  auto scoreboard = files.ReadFile(kScoreboardFileName);
  if (!scoreboard) {
    if (scoreboard.number() == kFileNotFound) return false;
    return scoreboard.status();
  }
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
  CopyLines(*scoreboard, section);
  bulletin += section;
  return true;
}

}  // namespace marvolen
