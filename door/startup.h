#pragma once
// The door's start-up: configuration, DoorInit, greeting, the caller's game status, the log line,
// then the menu loop. Returns the exit status (ExitDoor's, or kExitStartup when the door could
// not start: the reason is one line on `console`).
#include <ostream>
#include <string>

#include "doorlib/door_library.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "session/error_trap.h"

namespace marvolen {

struct DoorParts {
  DoorLibrary& door;
  ErrorTrap& trap;
  FileSystem& files;
  Clock& clock;
  RandomSource& random;
  std::ostream& console;
};

int RunDoor(DoorParts parts, const std::string& config_path);

// CallerFirstName + " " + CallerLastName, trailing blanks removed, upper case.
std::string MakeCallerName(const SessionState& state);

}  // namespace marvolen
