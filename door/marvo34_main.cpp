// marvo34: the door. Parses the command line and hands over to the door's start-up.
#include <iostream>

#include "common/product.h"
#include "door/startup.h"
#include "platform/doorkit/console_stream.h"
#include "platform/doorkit/door_kit.h"

int main(int argc, char** argv) {
  using namespace marvolen;
  Result<DoorKitOptions> options = ParseDoorCommandLine(argc, argv);
  if (!options) {
    std::cerr << "marvo34: " << options.error().detail << "\n" << DoorUsage();
    return kExitStartup;
  }
  if (options->show_help) {
    std::cout << DoorUsage();
    return kExitNormal;
  }
  if (options->show_version) {
    std::cout << "marvo34 (" << kProductName << ") " << kProductVersion << "\n";
    return kExitNormal;
  }
  SessionState state;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(".");
  std::unique_ptr<Clock> clock = MakeSystemClock();
  std::unique_ptr<RandomSource> random = MakeTimeSeededRandom();
  // Lines the door writes on the local console while it holds that terminal raw end in CR LF.
  DoorConsole console;
  ErrorTrap trap(state, console.stream());
  std::unique_ptr<DoorLibrary> door = MakeDoorKit(*options, state, *clock, console.stream());
  return RunDoor(DoorParts{*door, trap, *files, *clock, *random, console.stream()},
                 options->config_path);
}
