/*
 * Turns the outcome of a sysop command into a console line, a log line where one is due, and an
 * exit status. A refusal goes to the console alone, while a failure goes to both, and an open that
 * failed is sorted into busy, refused or failed.
 */
#include "maint/console_run.h"

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"

namespace marvolen {

std::string ErrorNumberText(int number) { return "(error " + std::to_string(number) + ")"; }

std::optional<int> ConsoleGameNumber(const std::string& text) {
  // Three characters at most keep the sum below 1000, so it cannot overflow; "007" passes as 7,
  // "101" fails the range test below.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  if (number < 1 || number > kMaxGameNumber) return std::nullopt;
  return number;
}

void ConsoleRun::Say(const std::string& line) { out << PrintableText(line) << "\n"; }

void ConsoleRun::Log(const std::string& line) {
  Status logged = files.Append(kLogFileName, PrintableText(line) + "\r\n");
  if (!logged) {
    // Told through Say and not Failed, which logs its line and would come back here.
    Say(command + "cannot write " + kLogFileName + " " + ErrorNumberText(logged.number()) + ": " +
        line);
  }
}

int ConsoleRun::Refuse(const std::string& reason) {
  // The ending promises an untouched folder, so call this before the first write.
  Say(command + reason + "; nothing was changed");
  return kConsoleRefused;
}

int ConsoleRun::Failed(const Status& status) {
  const std::string line =
      command + "stopped: " + status.error().detail +
      (status.number() == kDamagedFile ? " (damaged)" : " " + ErrorNumberText(status.number()));
  Say(line);
  Log(line);
  return kConsoleFailed;
}

int ConsoleRun::OpenFailure(const Status& status, const std::string& what) {
  if (status.number() == kPermissionDenied) {
    Say(command + what + " is busy: a caller is in it, or the daily run is on " +
        ErrorNumberText(status.number()) + "; try again later");
    return kConsoleBusy;
  }
  if (status.number() == kFileNotFound) return Refuse("there is no " + what);
  return Failed(status);
}

}  // namespace marvolen
