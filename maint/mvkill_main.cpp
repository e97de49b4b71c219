// mvkill [CONFIG]: the daily maintenance run in the working directory. The whole command-line
// tail, when there is one, names the configuration file; "--help" and "--version" alone say what
// the program is.
// mvkill --pdn N [CONFIG]: game N as PDN on standard output; nothing is changed.
// mvkill --leave [ADDRESS] [GAME-FOLDER]: this board (or board ADDRESS) leaves the league.
// mvkill --resend ADDRESS [GAME-FOLDER]: writes the kept copies of sent packets again for a link.
// mvkill --toss [GAME-FOLDER]: applies the league packets of the inbound after a binkd session
// (maint/toss.h).
// mvkill --list, --show N, --check, --ratings, --end N WINNER, --rename OLD NEW: the sysop's
// commands of maint/console_commands.h. Every form's help is a row of maint/mvkill_options.h or
// of that table.
#include <iostream>
#include <string>
#include <vector>

#include "common/ftn_address.h"
#include "common/product.h"
#include "interbbs/outbound.h"
#include "maint/archive.h"
#include "maint/console_commands.h"
#include "maint/leave.h"
#include "maint/maintenance_run.h"
#include "maint/mvkill_options.h"
#include "maint/resend.h"
#include "maint/toss.h"
#include "platform/install_paths.h"

namespace {

// Whether `arg` is the first argument of a form of mvkill: --toss, --pdn and the others above, or
// --help, --version alone.
bool KnownFirst(const std::string& arg, int argc) {
  if (marvolen::IsMvkillCommand(arg)) return true;
  return argc == 2 && (arg == "--help" || arg == "-h" || arg == "--version");
}

// An argument that begins with "-" and is no option of mvkill is a mistyped option, never a
// configuration file or a folder: the run is not started.
int UnknownOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!arg.starts_with('-') || (i == 1 && KnownFirst(arg, argc))) continue;
    std::cerr << "mvkill: unknown option " << arg << " (mvkill --help lists the options)\n";
    return marvolen::kRunUsage;
  }
  return 0;
}

// mvkill --toss [GAME-FOLDER].
int TossMain(int argc, char** argv, const marvolen::OpenDirectory& open_directory) {
  if (argc > 3) {
    std::cerr << "usage: mvkill --toss [GAME-FOLDER]\n";
    return marvolen::kRunNoConfiguration;
  }
  std::unique_ptr<marvolen::FileSystem> game =
      marvolen::MakePosixFileSystem(argc == 3 ? argv[2] : ".");
  std::unique_ptr<marvolen::Clock> clock = marvolen::MakeSystemClock();
  return marvolen::RunToss(*game, open_directory, *clock, std::cout);
}

// mvkill --leave [ADDRESS] [GAME-FOLDER]: an argument that is an address is the board that left.
int LeaveMain(int argc, char** argv, const marvolen::OpenDirectory& open_directory) {
  std::string address;
  std::string folder = ".";
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (address.empty() && i == 2 && marvolen::ParseFtnAddress(arg)) {
      address = arg;
    } else if (folder == "." && i == argc - 1) {
      folder = arg;
    } else {
      std::cerr << "usage: mvkill --leave [ADDRESS] [GAME-FOLDER]\n";
      return marvolen::kRunNoConfiguration;
    }
  }
  std::unique_ptr<marvolen::FileSystem> game = marvolen::MakePosixFileSystem(folder);
  std::unique_ptr<marvolen::Clock> clock = marvolen::MakeSystemClock();
  return marvolen::RunLeave(*game, open_directory, *clock, address, std::cout);
}

// mvkill --resend ADDRESS [GAME-FOLDER].
int ResendMain(int argc, char** argv, const marvolen::OpenDirectory& open_directory) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: mvkill --resend ADDRESS [GAME-FOLDER]\n";
    return marvolen::kRunNoConfiguration;
  }
  std::unique_ptr<marvolen::FileSystem> game =
      marvolen::MakePosixFileSystem(argc == 4 ? argv[3] : ".");
  return marvolen::RunResend(*game, open_directory, argv[2], std::cout);
}

// mvkill [CONFIG], --help, --version, and --pdn N [CONFIG].
int DailyRunMain(int argc, char** argv, const marvolen::OpenDirectory& open_directory) {
  const bool pdn = argc >= 2 && std::string(argv[1]) == "--pdn";
  const int first = pdn ? 3 : 1;
  std::string config_path;
  for (int i = first; i < argc; ++i) {
    if (i > first) config_path += ' ';
    config_path += argv[i];
  }
  if (!pdn && (config_path == "--help" || config_path == "-h")) {
    std::cout << marvolen::MaintenanceUsage();
    return marvolen::kRunCompleted;
  }
  if (!pdn && config_path == "--version") {
    std::cout << "mvkill (" << marvolen::kProductName << ") " << marvolen::kProductVersion << "\n";
    return marvolen::kRunCompleted;
  }
  std::unique_ptr<marvolen::FileSystem> files = marvolen::MakePosixFileSystem(".");
  if (pdn) {
    return marvolen::ExportPdn(*files, argc >= 3 ? argv[2] : "", config_path, std::cout, std::cerr);
  }
  std::unique_ptr<marvolen::Clock> clock = marvolen::MakeSystemClock();
  std::unique_ptr<marvolen::RandomSource> random = marvolen::MakeTimeSeededRandom();
  std::unique_ptr<marvolen::Console> console = marvolen::MakeStandardConsole();
  marvolen::MaintenanceContext context{*files,        *clock,     *random,
                                       *console,      &std::cerr, marvolen::InstalledSampleConfig(),
                                       open_directory};
  return marvolen::RunMaintenance(context, config_path);
}

}  // namespace

int main(int argc, char** argv) {
  const marvolen::OpenDirectory open_directory = [](const std::string& path) {
    return marvolen::MakePosixFileSystem(path);
  };
  if (argc >= 2) {
    if (const marvolen::ConsoleCommand* command = marvolen::FindConsoleCommand(argv[1])) {
      std::unique_ptr<marvolen::Clock> clock = marvolen::MakeSystemClock();
      return marvolen::RunConsoleCommand(*command, std::vector<std::string>(argv + 1, argv + argc),
                                         open_directory, *clock, std::cout, std::cerr);
    }
  }
  if (int usage = UnknownOption(argc, argv); usage != 0) return usage;
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (mode == "--toss") return TossMain(argc, argv, open_directory);
  if (mode == "--leave") return LeaveMain(argc, argv, open_directory);
  if (mode == "--resend") return ResendMain(argc, argv, open_directory);
  return DailyRunMain(argc, argv, open_directory);
}
