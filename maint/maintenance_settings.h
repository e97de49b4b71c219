#pragma once
// MaintenanceSettings: the first eight values of MARVOLEN.CFG as the maintenance utility reads
// them. Values are free-format items: separated by commas or line ends, blanks before a value
// skipped, a value in double quotes may hold commas. Everything after the eighth value (the chat
// lines) is ignored.
//   1 LibSetting1  2 BbsName  3 SysopFirstName  4 SysopLastName  5 LibSetting5
//   6 MaxGames (a whole number)  7 AsciiBulletin ("NULL": none)  8 AnsiBulletin ("NULL": none)
#include <string>
#include <string_view>

#include "common/error_numbers.h"  // kMaxGamesNotNumber
#include "common/number_text.h"    // IsWholeNumber
#include "common/result.h"

namespace marvolen {

struct MaintenanceSettings {
  std::string BbsName;
  int MaxGames = 0;  // as configured, without the door's cap
  std::string AsciiBulletin;
  std::string AnsiBulletin;
};

// The settings from the configuration text. Fewer than eight values: 62 (input past end of
// file). A sixth value that is not a whole number: kMaxGamesNotNumber (the door's rule,
// MaxGamesFromItem).
Result<MaintenanceSettings> ReadMaintenanceSettings(std::string text, std::string name);

}  // namespace marvolen
