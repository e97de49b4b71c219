/*
 * Reads the configuration in order through one ConfigReader. ReadLibraryEntries has to run before
 * ReadDoorEntries: neither one seeks, so each starts where the reader was left. A failed read
 * returns at once, and the fields filled before it keep their new values.
 */
#include "common/door_config.h"

#include <algorithm>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "common/number_text.h"

namespace marvolen {

Result<int> MaxGamesFromItem(const ConfigReader& reader, std::string_view item) {
  if (IsWholeNumber(item)) return WholeNumberValue(item);
  std::string detail = PrintableText(reader.name()) +
                       ": line 6 (MaxGames) must be a whole number, not \"" + PrintableText(item) +
                       "\"";
  int line = reader.LineOfLastItem();
  if (line != 6) {
    detail += " (read from line " + std::to_string(line) +
              "; a comma in lines 1 to 5 or an empty line shifts the values)";
  }
  return Error{kMaxGamesNotNumber, detail};
}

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
  Result<int> value = MaxGamesFromItem(reader, *max_games);
  if (!value) return value.status();
  // Clamped only after the number check: 250 becomes 100 and -40000 becomes -32768, while text was
  // already refused above.
  config.MaxGames = std::clamp(*value, -32768, kMaxGameNumber);
  // The number item ends its line: the bulletin names are the next whole lines.
  Result<std::string> rest = reader.ReadLine();
  (void)rest;
  Result<std::string> ascii = reader.ReadLine();
  if (!ascii) return ascii.status();
  config.AsciiBulletin = std::move(ascii).value();
  Result<std::string> ansi = reader.ReadLine();
  if (!ansi) return ansi.status();
  config.AnsiBulletin = std::move(ansi).value();
  // Emptied first, so reading into a used DoorConfig does not append to its old chat lines.
  config.ChatLines.clear();
  while (!reader.AtEnd()) {
    Result<std::string> item = reader.ReadItem();
    // A failed item read ends the list without an error; the chat lines gathered so far stay.
    if (!item) break;
    if (static_cast<int>(config.ChatLines.size()) < kMaxChatLines) {
      config.ChatLines.push_back(std::move(item).value());
    }
  }
  return Status::Ok();
}

}  // namespace marvolen
