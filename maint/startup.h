#pragma once
// The start of a maintenance run: the log header, the configuration and the console banner.
#include <string>

#include "common/result.h"
#include "maint/maintenance_state.h"

namespace marvolen {

enum class StartOutcome {
  kReady,            // settings read, banner shown: the scan comes next
  kNoConfiguration,  // the configuration file was missing; the run is over (no completion line)
  kUnwritable,       // the folder may not be written (error 75 on the log): said on standard error
};

// "--------MvKILL invoked [MM-DD-YYYY hh:mm:ss] -------------"
std::string LogHeader(const DateTime& now);

// Writes the log header, reads the configuration named by `config_path` (empty: MARVOLEN.CFG)
// into run.settings and shows the banner. A failure other than a missing file is returned for
// the error report.
Result<StartOutcome> StartMaintenance(MaintenanceRun& run, const std::string& config_path);

}  // namespace marvolen
