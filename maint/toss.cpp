#include "maint/toss.h"

#include <vector>

#include "common/file_names.h"
#include "interbbs/inbound.h"
#include "platform/extensions_file.h"

namespace marvolen {

int RunToss(FileSystem& game,
            const std::function<std::unique_ptr<FileSystem>(const std::string&)>& open_directory,
            std::ostream& out) {
  std::vector<std::string> problems;
  const ExtensionSettings extensions = LoadExtensionSettings(game, problems);
  const InterBbsSettings& league = extensions.interbbs;
  const auto log = [&game](const std::string& line) {
    (void)game.Append(kLogFileName, line + "\r\n");
  };
  if (!league.LeaguePlayOn() || league.inbound.empty()) {
    // Nothing is written: a board without league play never sees a file change. A section half
    // set up is named on the console, where the sysop trying it looks.
    for (const std::string& line : InterBbsProblems(league)) out << line << "\n";
    out << "League play is off (MARVOLEN.INI has no [interbbs] league, address, link and "
           "inbound): nothing to toss.\n";
    return kTossDone;
  }
  for (const std::string& line : problems) log(line);
  for (const std::string& line : InterBbsProblems(league)) log(line);
  std::unique_ptr<FileSystem> inbound = open_directory(league.inbound);
  const InboundCheck check = CheckInbound(*inbound, league);
  for (const std::string& line : check.log_lines) log(line);
  out << check.log_lines.back() << "\n";
  return check.listed ? kTossDone : kTossNoInbound;
}

}  // namespace marvolen
