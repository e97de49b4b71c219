#include "maint/startup.h"

#include "common/error_numbers.h"
#include "common/product.h"
#include "platform/extensions_file.h"
#include "publish/all_bulletins.h"
#include "publish/bulletin_text.h"
#include "publish/scoreboard.h"

namespace marvolen {

std::string LogHeader(const DateTime& now) {
  return "--------MvKILL invoked [" + FormatDate4(now.date) + " " + FormatTime(now.time) +
         "] -------------";
}

namespace {

// The banner lines after the BBS name and the title line: the product credits and contact lines.
constexpr const char* kBannerCredits[] = {
    "                  Expires given-up and idle games, closes the gaps,",
    "                    and rewrites the bulletins and the game index.",
};
constexpr const char* kBannerContact[] = {
    "                         (c) Marvolen Software",
    "             Questions and bug reports: see the sysop guide (docs/)",
    "                 Schedule mvkill once a day, while the door is quiet.",
};

void ShowBanner(MaintenanceRun& run) {
  Console& console = run.console;
  // Cleaned before it is measured, so the centring counts the characters that are really shown.
  const std::string bbs_name = PrintableText(run.settings.BbsName);
  console.PrintLine();
  console.SetColor(kColorMagenta);
  console.PrintLine(std::string(static_cast<std::size_t>(CentringSpaces(bbs_name.size())), ' ') +
                    bbs_name);
  console.PrintLine();
  console.SetColor(kColorYellow);
  console.PrintLine(std::string(16, ' ') + "Multiplayer Marvolen Door Daily Maintenance Utility");
  console.PrintLine();
  console.SetColor(kColorGreen);
  console.PrintLine(std::string(17, ' ') + ProductTitle() +
                    " - draughts for every node of your BBS");
  for (const char* line : kBannerCredits) console.PrintLine(line);
  console.SetColor(kColorCyan);
  console.PrintLine();
  console.PrintLine();
  for (const char* line : kBannerContact) console.PrintLine(line);
  console.PrintLine();
  console.PrintLine();
  // Puts the colour back, or whatever is printed after the banner would stay cyan.
  console.SetColor(kColorNormal);
}

// The system's reason and where a sample is, after "Can't open ... - aborting!".
void ExplainMissingConfiguration(MaintenanceRun& run, const std::string& shown_name,
                                 const std::string& detail) {
  // Keeps what follows the last ": ", so "a: b: denied" gives "denied"; a detail without that
  // separator is used whole.
  std::size_t colon = detail.rfind(": ");
  std::string reason = colon == std::string::npos ? detail : detail.substr(colon + 2);
  std::string where;
  // Only a bare file name needs the folder added; a name with a slash already says where it
  // points. If the folder cannot be resolved, the place is left out.
  if (shown_name.find('/') == std::string::npos) {
    std::string folder = run.files.CanonicalPath(".");
    if (!folder.empty()) where = " in " + PrintableText(folder);
  }
  run.Explain("cannot open " + shown_name + where + ": " + reason);
  if (!run.sample_config.empty()) {
    run.Explain("a sample configuration is installed as " + PrintableText(run.sample_config) +
                "; copy it into the game folder and edit it");
  } else {
    run.Explain(
        "a sample configuration is share/marvolen/MARVOLEN.CFG under the installation prefix "
        "(samples/MARVOLEN.CFG in the source)");
  }
}

}  // namespace

Result<StartOutcome> StartMaintenance(MaintenanceRun& run, const std::string& config_path) {
  run.section = kMaintenanceStartup;
  // Read before the first log line: it may allow the log to be a link.
  std::vector<std::string> extension_problems;
  run.extensions = LoadExtensionSettings(run.files, extension_problems);
  if (run.extensions.files.links) run.files.AllowLinks({kLogFileName, kScoreboardFileName});
  Status logged = run.Log(LogHeader(run.clock.Now()));
  if (!logged && logged.number() == kPathFileAccess) {
    // A folder the run may not write (not even the lock file every start needs): nothing can be
    // logged, so standard error says why, as the door says it. A log refused on its own (a link,
    // say) is the error report's, as ever.
    if (std::string problem = LockFileProblem(run.files); !problem.empty()) {
      run.Explain(problem);
      return StartOutcome::kUnwritable;
    }
  }
  if (!logged) return logged.error();
  run.console.PrintLine();

  const std::string name = config_path.empty() ? kConfigFileName : config_path;
  // The name as the console and the log show it: no byte of it can end a line or start an escape.
  const std::string shown_name = PrintableText(name);
  Result<std::string> text = run.files.ReadPlacedFile(name);
  if (!text && text.number() == kFileNotFound) {
    run.NotFoundFlag = 1;
    const std::string abort_line = "Can't open " + shown_name + " - aborting!";
    run.console.Beep();
    run.console.PrintLine(abort_line);
    (void)run.Log(abort_line);
    run.console.Flush();
    ExplainMissingConfiguration(run, shown_name, text.error().detail);
    return StartOutcome::kNoConfiguration;
  }
  if (!text) return text.error();
  run.console.PrintLine("Opening [" + shown_name + "] as data file.");

  Result<MaintenanceSettings> settings = ReadMaintenanceSettings(std::move(text).value(), name);
  if (!settings) return settings.error();
  run.settings = std::move(settings).value();
  // A league section half set up is named here; with league play on, the toss names it.
  if (!run.extensions.interbbs.LeaguePlayOn()) {
    for (const std::string& problem : InterBbsProblems(run.extensions.interbbs)) {
      extension_problems.push_back(problem);
    }
  }
  // A page in a folder that is not there: said now; its writing then fails, logged and skipped.
  if (std::string page = PageFolderProblem(run.files, run.extensions.web.html_bulletin);
      !page.empty()) {
    run.console.PrintLine("Warning: " + page);
    extension_problems.push_back(std::move(page));
  }
  for (const std::string& problem : extension_problems) {
    Status logged_problem = run.Log(problem);
    if (!logged_problem) return logged_problem.error();
  }
  ShowBanner(run);
  return StartOutcome::kReady;
}

}  // namespace marvolen
