#pragma once
#include <string>

namespace marvolen {

// The game slots: games are numbered 1 to kMaxGameNumber, in the files, the index and the
// configuration's MaxGames alike.
inline constexpr int kMaxGameNumber = 100;

// "MARVOLEN." and the game number as three digits: game 7 is MARVOLEN.007. 1 <= number <= 100.
std::string GameFileName(int number);
// The files that belong to one game and go with it: renamed with the game file when the daily
// run renumbers it, deleted with it. Each is the game file's name followed by its suffix; a new
// kind of per-game file only needs its suffix added here.
inline constexpr const char* kHistorySuffix = ".HIS";  // the moves, MARVOLEN.nnn.HIS
inline constexpr const char* kEndingSuffix = ".END";   // draw offers and results, MARVOLEN.nnn.END
inline constexpr const char* kLeagueSuffix =
    ".LGE";  // a league game's id and state, MARVOLEN.nnn.LGE
// the computer's seat of a game against it, and its level, MARVOLEN.nnn.CMP
inline constexpr const char* kComputerSuffix = ".CMP";
inline constexpr const char* kGameSideFileSuffixes[] = {kHistorySuffix, kEndingSuffix,
                                                        kLeagueSuffix, kComputerSuffix};
// GameFileName(number) + suffix: MARVOLEN.007.HIS.
std::string GameSideFileName(int number, const char* suffix);

// The number as three digits with leading zeros: 5 gives "005".
std::string GameNumberText(int number);

}  // namespace marvolen
