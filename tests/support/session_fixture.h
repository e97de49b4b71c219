#pragma once
// Everything a scripted-session test needs: a temporary directory as the door's working
// directory, a virtual clock (12-20-2026 10:00:00), a seeded random source, the scripted door,
// the error trap and a DoorContext for a caller named JOHN DOE.
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "platform/doorkit/scripted_door.h"
#include "platform/files.h"
#include "session/door_context.h"
#include "session/error_trap.h"
#include "tests/support/temp_dir.h"

namespace marvolen::testing {

inline constexpr DateTime kTestStart{Date{12, 20, 2026}, TimeOfDay{10, 0, 0}};

// The door's side of a session over any file system: the scripted door for `caller` (JOHN DOE by
// default), its virtual clock (from `start`), a seeded random source, the error trap, a
// configuration (THE TEST BBS, SYSOP SMITH, MaxGames 100, both bulletins NULL) and the
// DoorContext.
struct DoorSession {
  explicit DoorSession(FileSystem& files, const ScriptedCaller& caller = {}, uint64_t seed = 1,
                       DateTime start = kTestStart)
      : clock(start),
        random(seed),
        door(state, clock, caller),
        trap(state, console),
        context(door, trap, files, clock, random, config) {
    trap.Attach(door);
    config.BbsName = "THE TEST BBS";
    config.SysopFirstName = "SYSOP";
    config.SysopLastName = "SMITH";
    config.MaxGames = 100;
    config.AsciiBulletin = "NULL";
    config.AnsiBulletin = "NULL";
    state.BbsName = config.BbsName;
    state.SysopFirstName = config.SysopFirstName;
    state.SysopLastName = config.SysopLastName;
    state.CallerFirstName = caller.FirstName;
    state.CallerLastName = caller.LastName;
    state.LogPrefix = caller.LogPrefix;
    state.MinutesLeft = caller.MinutesLeft;
    state.ColorMode = caller.ColorMode;
    state.LibraryActive = 1;
    context.CallerName = caller.FirstName + " " + caller.LastName;
  }

  // Runs `body` until it returns or the scripted call ends; returns the exit status, or -1 when
  // the body returned normally.
  template <class F>
  int Run(F&& body) {
    try {
      body();
    } catch (const DoorExit& exit) {
      return exit.status;
    }
    return -1;
  }

  VirtualClock clock;
  SeededRandom random;
  SessionState state;
  ScriptedDoor door;
  std::ostringstream console;
  ErrorTrap trap;
  DoorConfig config;
  DoorContext context;
};

// A temporary directory as the door's working directory, with the real file system on it.
struct SessionFiles {
  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
};

// A whole session in a fresh temporary directory.
struct SessionFixture : SessionFiles, DoorSession {
  explicit SessionFixture(const ScriptedCaller& caller = {}, uint64_t seed = 1)
      : DoorSession(*files, caller, seed) {}
};

}  // namespace marvolen::testing
