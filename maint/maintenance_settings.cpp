#include "maint/maintenance_settings.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "common/config_reader.h"

namespace marvolen {

bool IsWholeNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

Result<MaintenanceSettings> ReadMaintenanceSettings(std::string text, std::string name) {
  ConfigReader reader(std::move(text), std::move(name));
  std::array<std::string, 8> values;
  for (std::string& value : values) {
    Result<std::string> item = reader.ReadItem();
    if (!item) return item.error();
    value = std::move(item).value();
  }
  const std::string& max_games = values[5];
  if (!IsWholeNumber(max_games)) {
    return Error{kMaxGamesNotNumber, reader.name() + ": MaxGames \"" + max_games + "\""};
  }
  // Cut far beyond any game number: the scan never looks past game 100 anyway.
  long long number = 0;
  bool negative = max_games[0] == '-';
  for (char c : max_games) {
    if (c < '0' || c > '9') continue;
    number = std::min(number * 10 + (c - '0'), 1000000LL);
  }
  MaintenanceSettings settings;
  settings.BbsName = values[1];
  settings.MaxGames = static_cast<int>(negative ? -number : number);
  settings.AsciiBulletin = values[6];
  settings.AnsiBulletin = values[7];
  return settings;
}

}  // namespace marvolen
