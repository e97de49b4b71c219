#include "common/door_config.h"

#include <algorithm>
#include <cmath>

#include "common/number_text.h"

namespace marvolen {

Status ReadLibraryEntries(ConfigReader& reader, DoorConfig& config) {
  for (std::string* entry : {&config.LibSetting1, &config.BbsName, &config.SysopFirstName,
                             &config.SysopLastName, &config.LibSetting5}) {
    Result<std::string> line = reader.ReadLine();
    if (!line) return line.status();
    *entry = std::move(line).value();
  }
  return Status::Ok();
}

Status ReadDoorEntries(ConfigReader& reader, DoorConfig& config) {
  Result<std::string> max_games = reader.ReadItem();
  if (!max_games) return max_games.status();
  double value = std::nearbyint(ReadNumberText(*max_games));
  config.MaxGames = static_cast<int>(std::clamp(value, -32768.0, double{kMaxGamesCap}));
  // The number item ends its line: the bulletin names are the next whole lines.
  Result<std::string> rest = reader.ReadLine();
  (void)rest;
  Result<std::string> ascii = reader.ReadLine();
  if (!ascii) return ascii.status();
  config.AsciiBulletin = std::move(ascii).value();
  Result<std::string> ansi = reader.ReadLine();
  if (!ansi) return ansi.status();
  config.AnsiBulletin = std::move(ansi).value();
  config.ChatLines.clear();
  while (!reader.AtEnd()) {
    Result<std::string> item = reader.ReadItem();
    if (!item) break;
    if (static_cast<int>(config.ChatLines.size()) < kMaxChatLines) {
      config.ChatLines.push_back(std::move(item).value());
    }
  }
  return Status::Ok();
}

}  // namespace marvolen
