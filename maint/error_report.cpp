/*
 * Puts the end of a maintenance run into words, on the console and in the activity log. The error
 * number selects a translation and the section number a name for the stage that failed, and both
 * go into one log line, while the screen report uses the numbers and the translation. A
 * translation given by the caller comes before the table's text.
 */
#include "maint/error_report.h"

#include <string>

#include "common/error_numbers.h"
#include "common/fields.h"

namespace marvolen {

std::string_view ErrorTranslation(int number) {
  switch (number) {
    case 25: return "Translation:  Device Fault!";
    case 27: return "Is Your Printer out ot Paper?";
    case kDeviceIoError: return "Serious Hardware Problem has occurred!";
    case kDiskFull: return "Your Disk is Full!";
    case kBadFileName: return "Enter the correct name for your .CFG file!";
    case 71: return "Is your Drive door open?";
    case 72: return "Computer says your disk if faulty..";
    case kMaxGamesNotNumber: return "MaxGames in the configuration is not a number";
    // An empty view means there is no text, and the callers below test for exactly that before
    // they print or append it.
    default: return {};
  }
}

namespace {

std::string_view SectionName(int section) {
  switch (section) {
    case kMaintenanceStartup: return "start-up";
    case kMaintenanceScan: return "scan";
    case kMaintenanceDelete: return "deletion";
    case kMaintenanceRename: return "renumbering";
    case kMaintenanceAsciiBulletin: return "ASCII bulletin";
    case kMaintenanceAnsiBulletin: return "ANSI bulletin";
    case kMaintenanceIndex: return "index";
    case kMaintenanceNoGames: return "no games";
    default: return "run";
  }
}

}  // namespace

std::string ErrorLogLine(int number, int section, std::string_view translation,
                         std::string_view detail) {
  if (translation.empty()) translation = ErrorTranslation(number);
  // Numbers the run has no translation for get the door's text for them, when it has one.
  if (translation.empty() && ErrorMessage(number) != ErrorMessage(0)) {
    translation = ErrorMessage(number);
  }
  std::string line = "Error " + std::to_string(number) + " in line " + std::to_string(section) +
                     " (" + std::string(SectionName(section)) + ")";
  if (!translation.empty()) line += ": " + std::string(translation);
  // The detail passes through PrintableText because it can hold file names and system messages,
  // unlike the fixed texts before it.
  if (!detail.empty()) line += " - " + PrintableText(detail);
  return line;
}

std::string ErrorReportHeading(int number, int section) {
  return "Oops!  Error  " + std::to_string(number) + " Occurred! in line  " +
         std::to_string(section) + " ";
}

void ShowErrorReport(MaintenanceRun& run, int number, int section, std::string_view translation) {
  Console& console = run.console;
  console.Beep();
  console.MoveTo(1, 1);
  console.PrintLine(ErrorReportHeading(number, section));
  console.MoveTo(2, 1);
  console.PrintLine("Please Fix! Sysrun message: (if any)");
  // Falls back on this file's table only, not on ErrorMessage as ErrorLogLine does. The third row
  // can therefore stay blank for an error that has a text in the log.
  if (translation.empty()) translation = ErrorTranslation(number);
  if (!translation.empty()) {
    console.MoveTo(3, 1);
    console.PrintLine(translation);
  }
  run.Pause();
}

// Prints at the cursor instead of moving to the top rows, and does not pause. The result of the
// log call is dropped, so a log that cannot be written does not alter the abort.
void ShowLockedFileAbort(MaintenanceRun& run) {
  Console& console = run.console;
  console.Beep();
  console.PrintLine();
  console.PrintLine("Sorry..a file is locked and therefore the Maintenance program cannot");
  console.PrintLine("run as scheduled.  Try again later.");
  (void)run.Log(kLockedLogLine);
}

void FinishRun(MaintenanceRun& run) {
  run.console.PrintLine();
  run.console.PrintLine(kCompletionLine);
  // The run ends either way: a log that cannot take the line has nothing left to report to.
  (void)run.Log(kCompletionLine);
  // Flushed last, so that the completion line is out before the program ends.
  run.console.Flush();
}

}  // namespace marvolen
