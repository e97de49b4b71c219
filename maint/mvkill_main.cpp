// mvkill [CONFIG]: the daily maintenance run in the working directory. The whole command-line
// tail, when there is one, names the configuration file; "--help" and "--version" alone say what
// the program is.
#include <iostream>
#include <string>

#include "common/product.h"
#include "maint/maintenance_run.h"
#include "platform/install_paths.h"

int main(int argc, char** argv) {
  std::string config_path;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) config_path += ' ';
    config_path += argv[i];
  }
  if (config_path == "--help" || config_path == "-h") {
    std::cout << marvolen::MaintenanceUsage();
    return marvolen::kRunCompleted;
  }
  if (config_path == "--version") {
    std::cout << "mvkill (" << marvolen::kProductName << ") " << marvolen::kProductVersion
              << "\n";
    return marvolen::kRunCompleted;
  }
  std::unique_ptr<marvolen::FileSystem> files = marvolen::MakePosixFileSystem(".");
  std::unique_ptr<marvolen::Clock> clock = marvolen::MakeSystemClock();
  std::unique_ptr<marvolen::RandomSource> random = marvolen::MakeTimeSeededRandom();
  std::unique_ptr<marvolen::Console> console = marvolen::MakeStandardConsole();
  marvolen::MaintenanceContext context{*files, *clock, *random, *console, &std::cerr,
                                       marvolen::InstalledSampleConfig()};
  return marvolen::RunMaintenance(context, config_path);
}
