#pragma once
// What the sysop's commands of mvkill that change a game folder (--end, --rename) share: their
// exit statuses, their lines to the console and the log, and how a failure is told.
#include <optional>
#include <ostream>
#include <string>

#include "common/result.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace marvolen {

// Exit statuses of mvkill --end and --rename.
inline constexpr int kConsoleDone = 0;
inline constexpr int kConsoleRefused = 1;  // nothing done: the reason is printed
inline constexpr int kConsoleFailed = 2;   // a file could not be read or written: nothing more done
inline constexpr int kConsoleBusy = 3;     // a caller or the daily run held it past the retries
inline constexpr int kConsoleUsage = 64;   // the arguments are not the command's

// "(error N)", after what failed.
std::string ErrorNumberText(int number);

// A game number of the command line: 1 to kMaxGameNumber in decimal digits; nothing otherwise.
std::optional<int> ConsoleGameNumber(const std::string& text);

struct ConsoleRun {
  FileSystem& files;
  Clock& clock;
  std::ostream& out;
  std::string command;  // "mvkill --end: ", before a refusal or a failure

  // A line on the console.
  void Say(const std::string& line);
  // A line in MARVOLEN.LOG (no prefix, as every line of mvkill), made printable; a log that
  // cannot be written is said on the console.
  void Log(const std::string& line);
  // `reason` on the console; kConsoleRefused.
  int Refuse(const std::string& reason);
  // A failed read or write on the console and in the log; kConsoleFailed.
  int Failed(const Status& status);
  // An open of `what` that failed: busy (70) after the retries, missing (53), or Failed.
  int OpenFailure(const Status& status, const std::string& what);
};

}  // namespace marvolen
