#include "maint/error_report.h"

#include <string>

#include "common/error_numbers.h"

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
    default: return {};
  }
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
  if (translation.empty()) translation = ErrorTranslation(number);
  if (!translation.empty()) {
    console.MoveTo(3, 1);
    console.PrintLine(translation);
  }
  run.Pause();
}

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
  run.console.Flush();
}

}  // namespace marvolen
