#pragma once
// DoorConfig: MARVOLEN.CFG, shared by the door and the maintenance utility.
//   1 LibSetting1 (line)   2 BbsName (line)   3 SysopFirstName (line)   4 SysopLastName (line)
//   5 LibSetting5 (line)   6 MaxGames (item, a number)   7 AsciiBulletin (line)
//   8 AnsiBulletin (line)  9 on: ChatLines (items, at most 25 kept)
// The door library consumes entries 1-5 (ReadLibraryEntries); the door reads on (ReadDoorEntries).
#include <string>
#include <vector>

#include "common/config_reader.h"
#include "common/result.h"

namespace marvolen {

inline constexpr int kMaxChatLines = 25;

struct DoorConfig {
  std::string LibSetting1;
  std::string BbsName;
  std::string SysopFirstName;
  std::string SysopLastName;
  std::string LibSetting5;
  int MaxGames = 0;  // as the door uses it: capped at 100
  std::string AsciiBulletin;
  std::string AnsiBulletin;
  std::vector<std::string> ChatLines;  // numbered from 1 in file order; at most 25
};

// Entry 6 as both programs read it: the item just read by `reader` must be a whole number (an
// optional sign and digits, nothing else); its value, without the door's cap. Anything else
// ("ten", "10 games", "1e3", a bulletin name that an empty line 6 let through) is
// kMaxGamesNotNumber, with a detail that names line 6, the value and where it was read.
Result<int> MaxGamesFromItem(const ConfigReader& reader, std::string_view item);

// Entries 1-5, as whole lines.
Status ReadLibraryEntries(ConfigReader& reader, DoorConfig& config);
// Entries 6 on: MaxGames read by MaxGamesFromItem and capped at 100, the two bulletin lines, then
// chat items up to the end of the text (items past the 25th are read and dropped).
Status ReadDoorEntries(ConfigReader& reader, DoorConfig& config);

}  // namespace marvolen
