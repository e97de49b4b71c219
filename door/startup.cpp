#include "door/startup.h"

#include "common/error_numbers.h"
#include "common/extension_settings.h"
#include "common/fields.h"
#include "door/menu.h"
#include "lobby/game_status.h"
#include "platform/extensions_file.h"
#include "publish/all_bulletins.h"
#include "publish/scoreboard.h"
#include "session/door_context.h"
#include "session/words_choice.h"

namespace marvolen {
namespace {

inline constexpr std::size_t kMaxBbsNameLength = 57;

void ShowBanner(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  door.ClearScreen();
  door.ShowLine();
  state.HeadingFlag = 1;
  door.ShowLine(state.ProductName + " Door Version " + state.ProductVersion);
  state.HeadingFlag = 1;
  door.ShowLine();
  state.HeadingFlag = 1;
  door.ShowLine(kGreen, "Now running on another great BBS");
  state.HeadingFlag = 1;
  door.ShowLine(kGreen, state.BbsName);
  state.HeadingFlag = 1;
  door.ShowLine();
  state.HeadingFlag = 1;
  door.ShowLine(kMagenta, "Courtesy of");
  state.HeadingFlag = 1;
  door.ShowLine(kMagenta, state.SysopFirstName + " " + state.SysopLastName);
  state.HeadingFlag = 1;
  door.ShowLine();
  door.WaitKey();
  door.ShowLine();
}

}  // namespace

std::string MakeCallerName(const SessionState& state) {
  std::string name = state.CallerFirstName + " " + state.CallerLastName;
  DoorLibrary::TrimText(name);
  DoorLibrary::UpperCase(name);
  return name;
}

namespace {

// The caller's name, and his kept choice of the board in words, known before the first screen.
void KnowTheCaller(DoorContext& context) {
  context.CallerName = MakeCallerName(context.state);
  context.state.WordsMode = CallerKeepsWords(context) ? 1 : 0;
}

}  // namespace

int RunDoor(DoorParts parts, const std::string& config_path) {
  SessionState& state = parts.door.state;
  parts.trap.Attach(parts.door);
  DoorConfig config;
  std::unique_ptr<FileLock> node_lock;  // released when the call is over
  try {
    Result<std::string> text = parts.files.ReadPlacedFile(config_path);
    if (!text) {
      parts.console << "marvo34: cannot read the configuration file " << config_path << ": "
                    << text.error().detail << "\n";
      return kExitStartup;
    }
    if (std::string problem = LockFileProblem(parts.files); !problem.empty()) {
      parts.console << "marvo34: " << problem << "\n";
      return kExitStartup;
    }
    LogReportsOf(parts.trap, parts.files, state);
    ConfigReader reader(std::move(text).value(), config_path);
    Status init = parts.door.DoorInit(reader, config);
    if (!init) {
      if (init.number() == kInputPastEnd) {
        parts.trap.Report(kInputPastEnd, kSectionStartup, init.error().detail);
      }
      parts.console << "marvo34: " << init.error().detail << "\n";
      return kExitStartup;
    }
    // Byte N of the node range held for the call: a second door started on the same node is
    // told of (the game locks keep its play safe; only the log's lines of the two would mix).
    bool node_in_use = false;
    if (state.NodeNumber > 0) {
      Result<std::unique_ptr<FileLock>> lock =
          parts.files.TryLock(kNodeLockBase + state.NodeNumber, 1, LockKind::kExclusive);
      if (lock) {
        node_lock = std::move(lock).value();
      } else {
        node_in_use = lock.number() == kPermissionDenied;
      }
    }
    DoorContext context(parts.door, parts.trap, parts.files, parts.clock, parts.random, config);
    context.section = kSectionStartup;
    std::vector<std::string> extension_problems;
    context.extensions = LoadExtensionSettings(parts.files, extension_problems);
    // League play checked as a whole (a hub that is no link, a section half set up): logged with
    // the lines' own problems. Nothing when there is no [interbbs] section.
    for (std::string& problem : InterBbsProblems(context.extensions.interbbs)) {
      extension_problems.push_back(std::move(problem));
    }
    // A page in a folder that is not there is found now, not when the first caller quits.
    if (std::string page = PageFolderProblem(parts.files, context.extensions.web.html_bulletin);
        !page.empty()) {
      parts.console << "marvo34: warning: " << page << "\n";
      extension_problems.push_back(std::move(page));
    }
    if (context.extensions.files.links) {
      parts.files.AllowLinks({kLogFileName, kScoreboardFileName});
    }
    parts.trap.Run(kSectionStartup, [&] { return ReadDoorEntries(reader, config); });
    if (state.BbsName.size() > kMaxBbsNameLength) state.BbsName.resize(kMaxBbsNameLength);
    KnowTheCaller(context);
    ShowBanner(context);
    ShowGameStatus(context, true);
    context.WriteLog(context.CallerName + " entered Marvolen Door " + context.Date4() + " " +
                     context.Time());
    if (node_in_use) {
      context.WriteLog("node " + std::to_string(state.NodeNumber) +
                       " is already in use by another door: two calls on one node number (check "
                       "the BBS's node set-up; each game stays locked while it is played)");
    }
    for (const std::string& note : state.LibraryNotes) context.WriteLog(note);
    for (const std::string& problem : extension_problems) context.WriteLog(problem);
    RunMenu(context);
  } catch (const DoorExit& exit) {
    // Written after the unwinding, so every game and lock is already free; the call is over,
    // so a log that cannot be written changes nothing.
    if (!exit.log_line.empty()) {
      parts.files.Append(kLogFileName, PrintableText(state.LogPrefix) + ": " +
                                           PrintableText(exit.log_line) + "\r\n");
    }
    return exit.status;
  }
}

}  // namespace marvolen
