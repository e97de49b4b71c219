/*
 * Sorts the lines of an INI text into headers, settings and malformed lines in one pass. ParseIni
 * tries each trimmed line as a comment, then a header, then a setting, and the last accepted
 * header gives its section to the settings after it. Repeated names are all kept in file order.
 */
#include "common/ini_file.h"

#include "common/fields.h"
#include "common/line_split.h"

namespace marvolen {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The value of a setting line: quoted as written, or up to a comment that follows a blank.
std::string ValueOf(std::string_view raw) {
  raw = Trim(raw);
  if (raw.size() >= 2 && raw.front() == '"') {
    const std::size_t close = raw.find('"', 1);
    // Text after the closing quote is dropped; without a closing quote the value is read as
    // unquoted.
    if (close != std::string_view::npos) return std::string(raw.substr(1, close - 1));
  }
  // Starts at 1 because a blank must come before the comment character: `a;b ; c` gives `a;b`.
  for (std::size_t i = 1; i < raw.size(); ++i) {
    if ((raw[i] == ';' || raw[i] == '#') && IsBlank(raw[i - 1])) {
      return std::string(Trim(raw.substr(0, i)));
    }
  }
  // Trim has removed the blank before a leading comment character, so the loop cannot catch `x = ;
  // why`.
  if (!raw.empty() && (raw.front() == ';' || raw.front() == '#')) return "";
  return std::string(raw);
}

}  // namespace

IniText ParseIni(std::string_view text) {
  IniText parsed;
  std::string section;
  int number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view raw = NextLine(text, pos);
    ++number;

    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      const std::string_view after =
          close == std::string_view::npos ? std::string_view() : Trim(line.substr(close + 1));
      // With other text after the bracket the line is tried as a setting: `[a] b = c` gets the
      // name `[a] b`.
      if (close != std::string_view::npos &&
          (after.empty() || after.front() == ';' || after.front() == '#')) {
        section = Lower(Trim(line.substr(1, close - 1)));
        parsed.headers.push_back(IniHeader{number, section});
        continue;
      }
    }
    const std::size_t equals = line.find('=');
    const std::string_view name =
        equals == std::string_view::npos ? std::string_view() : Trim(line.substr(0, equals));
    if (name.empty()) {
      parsed.malformed.push_back(IniMalformedLine{number, std::string(raw)});
      continue;
    }
    parsed.settings.push_back(
        IniSetting{number, section, Lower(name), ValueOf(line.substr(equals + 1))});
  }
  return parsed;
}

}  // namespace marvolen
