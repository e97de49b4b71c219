/*
 * Reads the configuration's leading items in order and keeps four of them; the first failed read
 * or check ends it with that error.
 */
#include "maint/maintenance_settings.h"

#include <array>

#include "common/config_reader.h"
#include "common/door_config.h"

namespace marvolen {

Result<MaintenanceSettings> ReadMaintenanceSettings(std::string text, std::string name) {
  ConfigReader reader(std::move(text), std::move(name));
  std::array<std::string, 8> values;
  int max_games = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    Result<std::string> item = reader.ReadItem();
    if (!item) return item.error();
    values[i] = std::move(item).value();
    // Index 5 is the sixth item; checked inside the loop, a bad number is reported before a
    // missing seventh or eighth.
    if (i == 5) {
      Result<int> number = MaxGamesFromItem(reader, values[i]);
      if (!number) return number.error();
      max_games = *number;
    }
  }
  MaintenanceSettings settings;
  settings.BbsName = values[1];
  settings.MaxGames = max_games;
  settings.AsciiBulletin = values[6];
  settings.AnsiBulletin = values[7];
  return settings;
}

}  // namespace marvolen
