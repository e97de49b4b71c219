#pragma once
// mvkill --check [GAME-FOLDER]: every file of the game folder read and each problem reported,
// with what the daily run will do about it; nothing is changed.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "maint/console_reading.h"
#include "maint/scan.h"

namespace marvolen {

inline constexpr int kCheckHealthy = 0;    // nothing wrong
inline constexpr int kCheckProblems = 1;   // something wrong, each problem a line
inline constexpr int kCheckNotLooked = 2;  // a file could not be looked at (in use, permissions)

// What the check found: the problems, and the files it could not look at ("MARVOLEN.003: in use
// - busy").
struct CheckFindings {
  std::vector<FileProblem> problems;
  std::vector<std::string> not_looked;
};

// What the check of the games saw of game N, for the index's check.
struct GameSeen {
  bool exists = false;               // its file is there
  std::optional<GameRecord> record;  // its fields, when they could be read
};

// The index (entries against the games seen, games[N] for game N), the scoreboard's lines and the
// league's serial file.
void CheckIndex(ConsoleLook& look, const std::vector<GameSeen>& games, CheckFindings& findings);
void CheckScoreboard(ConsoleLook& look, CheckFindings& findings);
void CheckLeagueSerial(ConsoleLook& look, CheckFindings& findings);

// Reads MARVOLEN.CFG, MARVOLEN.INI, every game file 1 to 100 with its history, ending and league
// files (and such side files without their game), the index, the scoreboard and the league's
// serial file, each under the lock the door takes to read it.
CheckFindings CheckFolder(ConsoleLook& look);

// Writes `findings` ("FILE WHAT - the daily run: ACTION" a line, through ConsoleText, then a
// summary line) and returns
// the exit status: kCheckNotLooked when any file could not be looked at, else kCheckProblems when
// there is a problem, else kCheckHealthy.
int ReportFindings(const CheckFindings& findings, std::ostream& out);

// CheckFolder, then ReportFindings.
int RunCheck(ConsoleLook& look, std::ostream& out);

}  // namespace marvolen
