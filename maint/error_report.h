#pragma once
// How a maintenance run ends: the locked-file abort, the error report and the completion line.
#include <string_view>

#include "maint/maintenance_state.h"

namespace marvolen {

inline constexpr const char* kCompletionLine = "- Marvolen Daily Maintenance completed - \x01";
inline constexpr const char* kLockedLogLine = "A file was locked... run Maintenance again later";

// The third row of the error report for error `number`; empty when there is none.
std::string_view ErrorTranslation(int number);

// The error report's first row: "Oops!  Error  53 Occurred! in line  2 ".
std::string ErrorReportHeading(int number, int section);

// The report's line for the activity log, so a run that failed shows it there too:
// "Error 61 in line 6 (ANSI bulletin): Your Disk is Full! - write MVBULL.ANS: No space left on
// device". `translation` as for ShowErrorReport; `detail` is what failed and why.
std::string ErrorLogLine(int number, int section, std::string_view translation,
                         std::string_view detail);

// Beep, then the report at the top rows of the console, then a short pause.
// `translation` replaces the table's text when not empty.
void ShowErrorReport(MaintenanceRun& run, int number, int section,
                     std::string_view translation = {});

// Beep, the two console lines and the log line of a run stopped by a held file.
void ShowLockedFileAbort(MaintenanceRun& run);

// The last step of every run that got past the configuration: a line end, then the completion
// line on the console and in the log.
void FinishRun(MaintenanceRun& run);

}  // namespace marvolen
