#pragma once
// The names of the product's files in the game directory, for both programs. Every file of the
// product starts with "MARVOLEN."; the game files are MARVOLEN.001 to MARVOLEN.100
// (GameFileName in game_file_name.h), and the files that go with a game, such as its history
// MARVOLEN.nnn.HIS, are named from it (kGameSideFileSuffixes there). The two bulletins are named in
// the configuration, the web page in MARVOLEN.INI ([web] html_bulletin). League play's folders are
// kSentFolder (interbbs/outbound.h) and the inbound's kBadPacketFolder (interbbs/inbound.h).

namespace marvolen {

inline constexpr const char* kFilePrefix = "MARVOLEN.";
inline constexpr const char* kConfigFileName = "MARVOLEN.CFG";      // DoorConfig
inline constexpr const char* kExtensionsFileName = "MARVOLEN.INI";  // ExtensionSettings
inline constexpr const char* kIndexFileName = "MARVOLEN.NDX";       // the game index
inline constexpr const char* kScoreboardFileName = "MARVOLEN.SCR";  // finished games
inline constexpr const char* kLogFileName = "MARVOLEN.LOG";         // the activity log
inline constexpr const char* kHelpFileName = "MARVOLEN.INS";        // the sysop's help text
// With [access] words: the callers who have turned on the board in words, one name a line.
inline constexpr const char* kWordsCallersFileName = "MARVOLEN.ACC";
// The lock file: byte N stands for game N, byte 0 for the index and the maintenance run.
inline constexpr const char* kLockFileName = "MARVOLEN.LCK";
// a caller's rename (mvkill --rename) while it is carried out: the next run of the daily
// maintenance finishes one that a kill cut off.
inline constexpr const char* kRenameFileName = "MARVOLEN.REN";
// League play ([interbbs]):
// the next serial this board gives a league game it begins;
inline constexpr const char* kLeagueSerialFileName = "MARVOLEN.LGS";
// the league games this board has deleted, for the toss to drop late packets about them;
inline constexpr const char* kLeagueEndedFileName = "MARVOLEN.LGX";
// the toss's notes of packets named waiting and broadcasts passed on;
inline constexpr const char* kLeagueWaitingFileName = "MARVOLEN.LGW";
// the league's results, every board's alike, for its league table (interbbs/league_results.h).
inline constexpr const char* kLeagueResultsFileName = "MARVOLEN.LGR";

}  // namespace marvolen
