#pragma once
// Everything a scripted-session test needs: a temporary directory as the door's working
// directory, a virtual clock (12-20-2026 10:00:00), a seeded random source, the scripted door,
// the error trap and a DoorContext for a caller named JOHN DOE.
#include <sstream>
#include <string>

#include "doorlib/error_trap.h"
#include "platform/clock.h"
#include "platform/doorkit/scripted_door.h"
#include "platform/files.h"
#include "play/door_context.h"
#include "tests/support/temp_dir.h"

namespace marvolen::testing {

inline constexpr DateTime kTestStart{Date{12, 20, 2026}, TimeOfDay{10, 0, 0}};

struct SessionFixture {
  explicit SessionFixture(ScriptedCaller caller = {}, uint64_t seed = 1)
      : files(MakePosixFileSystem(dir.path())),
        clock(kTestStart),
        random(seed),
        door(state, clock, std::move(caller)),
        trap(state, console),
        context(door, trap, *files, clock, random, config) {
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
    state.CallerFirstName = "JOHN";
    state.CallerLastName = "DOE";
    state.LogPrefix = "Node 1";
    state.MinutesLeft = 60;
    state.LibraryActive = 1;
    context.CallerName = "JOHN DOE";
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

  TempDir dir;
  std::unique_ptr<FileSystem> files;
  VirtualClock clock;
  SeededRandom random;
  SessionState state;
  ScriptedDoor door;
  std::ostringstream console;
  ErrorTrap trap;
  DoorConfig config;
  DoorContext context;
};

}  // namespace marvolen::testing
