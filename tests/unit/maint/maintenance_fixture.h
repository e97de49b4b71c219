/*
 * Tests stage a directory with WriteConfig and WriteGame, call Run, then read the outcome back
 * through Console, Log or the directory itself. Both writers go straight to the directory, not
 * through the file system the run uses, so a test that makes that file system fail can still lay
 * out its files.
 */
#pragma once
// A maintenance run in a temporary directory: the real file system, a virtual clock, a seeded
// random source and a plain console captured as text.
#include <sstream>
#include <string>

#include "common/game_file_name.h"
#include "game/game_record.h"
#include "maint/maintenance_run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace marvolen::testing {

inline constexpr DateTime kMaintenanceDay{Date{12, 20, 2026}, TimeOfDay{4, 30, 0}};

struct MaintenanceFixture {
  explicit MaintenanceFixture(DateTime now = kMaintenanceDay)
      : files(MakePosixFileSystem(dir.path())),
        clock(now),
        random(7),
        console(output, false),
        context{*files, clock, random, console} {}

  void WriteConfig(int max_games = 100, const std::string& ascii = "MVBULL.ASC",
                   const std::string& ansi = "MVBULL.ANS") const {
    dir.Write("MARVOLEN.CFG", "DEFAULT\r\nThe Test BBS\r\nSy\r\nSop\r\nDEFAULT\r\n" +
                                  std::to_string(max_games) + "\r\n" + ascii + "\r\n" + ansi +
                                  "\r\nHello!\r\n");
  }

  // A joined game, last moved on `last_move` ("MM-DD-YY hh:mm:ss" or "**").
  static GameRecord Game(const std::string& one, const std::string& two, int16_t turn,
                         const std::string& last_move, int16_t moves = 3) {
    GameRecord game;
    SetInitialPosition(game);
    game.Player1Name = one;
    game.Player2Name = two;
    game.Turn = turn;
    game.MoveCount = moves;
    game.LastMoveTime = last_move;
    return game;
  }

  void WriteGame(int number, const GameRecord& game) const {
    dir.Write(GameFileName(number), PackGameRecord(game));
  }

  int Run(const std::string& config_path = "") { return RunMaintenance(context, config_path); }
  std::string Console() const { return output.str(); }
  std::string Log() const { return dir.Read("MARVOLEN.LOG"); }

  // Members are initialised in this order: dir gives files its path, output must exist before
  // console, and context comes last because it is built from the others.
  TempDir dir;
  std::unique_ptr<FileSystem> files;
  VirtualClock clock;
  SeededRandom random;
  std::ostringstream output;
  StreamConsole console;
  MaintenanceContext context;
};

}  // namespace marvolen::testing
