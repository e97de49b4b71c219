#include "common/extension_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/ini_file.h"

namespace marvolen {
namespace {

constexpr std::size_t kMaxProblemLines = 10;
constexpr std::size_t kMaxShownLength = 40;

using SectionReader = SettingOutcome (*)(ExtensionSettings&, std::string_view, std::string_view);

struct Section {
  const char* name;
  SectionReader read;
};

// Every section the file may hold.
constexpr Section kSections[] = {
    {"history", [](ExtensionSettings& s, std::string_view n,
                   std::string_view v) { return ReadHistorySetting(s.history, n, v); }},
    {"web", [](ExtensionSettings& s, std::string_view n,
               std::string_view v) { return ReadWebSetting(s.web, n, v); }},
    {"rules", [](ExtensionSettings& s, std::string_view n,
                 std::string_view v) { return ReadRulesSetting(s.rules, n, v); }},
    {"computer", [](ExtensionSettings& s, std::string_view n,
                    std::string_view v) { return ReadComputerSetting(s.computer, n, v); }},
    {"interbbs", [](ExtensionSettings& s, std::string_view n,
                    std::string_view v) { return ReadInterBbsSetting(s.interbbs, n, v); }},
    {"files", [](ExtensionSettings& s, std::string_view n,
                 std::string_view v) { return ReadFilesSetting(s.files, n, v); }},
};

const Section* FindSection(std::string_view name) {
  for (const Section& section : kSections) {
    if (name == section.name) return &section;
  }
  return nullptr;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// A name or value from the file as a log line may show it: printable, and not too long.
std::string Shown(std::string_view text) {
  if (text.size() > kMaxShownLength) {
    return PrintableText(text.substr(0, kMaxShownLength)) + "...";
  }
  return PrintableText(text);
}

std::string At(int line) {
  return std::string(kExtensionsFileName) + " line " + std::to_string(line) + ": ";
}

}  // namespace

// ---- [history] ----
SettingOutcome ReadHistorySetting(HistorySettings& history, std::string_view name,
                                  std::string_view value) {
  if (name == "keep") {
    return ParseYesNo(value, history.keep) ? Taken() : BadValue("yes or no");
  }
  if (name == "archive") {
    if (value.empty()) return BadValue("a file name");
    history.archive = std::string(value);
    return Taken();
  }
  return UnknownName();
}

// ---- [web] ----
SettingOutcome ReadWebSetting(WebSettings& web, std::string_view name, std::string_view value) {
  if (name == "html_bulletin") {
    if (value.empty()) return BadValue("a file name");
    web.html_bulletin = std::string(value);
    return Taken();
  }
  if (name == "refresh") {
    return ParseWholeNumber(value, 0, kMaxWebRefreshSeconds, web.refresh)
               ? Taken()
               : BadValue("a number of seconds from 0 to 86400");
  }
  return UnknownName();
}

// ---- [rules] ----
SettingOutcome ReadRulesSetting(RulesSettings& rules, std::string_view name,
                                std::string_view value) {
  if (name == "draw_offers") {
    return ParseYesNo(value, rules.draw_offers) ? Taken() : BadValue("yes or no");
  }
  if (name == "days_per_move") {
    return ParseWholeNumber(value, 0, 44, rules.days_per_move) ? Taken()
                                                               : BadValue("a number from 0 to 44");
  }
  return UnknownName();
}

// ---- [computer] ----
SettingOutcome ReadComputerSetting(ComputerSettings& computer, std::string_view name,
                                   std::string_view value) {
  if (name == "level") {
    return ParseWholeNumber(value, 1, 4, computer.level) ? Taken()
                                                         : BadValue("a level from 1 to 4");
  }
  if (name == "answer_pages") {
    std::string lower = Lower(value);
    if (lower != "always" && lower != "random") return BadValue("always or random");
    computer.answer_pages = lower == "always";
    return Taken();
  }
  return UnknownName();
}

// ---- [interbbs] ----
SettingOutcome ReadInterBbsSetting(InterBbsSettings& /*interbbs*/, std::string_view /*name*/,
                                   std::string_view /*value*/) {
  return UnknownName();
}

// ---- [files] ----
SettingOutcome ReadFilesSetting(FilesSettings& files, std::string_view name,
                                std::string_view value) {
  if (name == "links") {
    return ParseYesNo(value, files.links) ? Taken() : BadValue("yes or no");
  }
  return UnknownName();
}

// ---- value forms ----
bool ParseYesNo(std::string_view value, bool& out) {
  const std::string word = Lower(value);
  if (word == "yes" || word == "true" || word == "on" || word == "1") {
    out = true;
    return true;
  }
  if (word == "no" || word == "false" || word == "off" || word == "0") {
    out = false;
    return true;
  }
  return false;
}

bool ParseWholeNumber(std::string_view value, int min, int max, int& out) {
  if (value.empty()) return false;
  for (char c : value) {
    if (c < '0' || c > '9') return false;
  }
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size()) return false;
  if (number < min || number > max) return false;
  out = number;
  return true;
}

SettingOutcome Taken() { return SettingOutcome{SettingVerdict::kTaken, ""}; }
SettingOutcome UnknownName() { return SettingOutcome{SettingVerdict::kUnknownName, ""}; }
SettingOutcome BadValue(std::string expected) {
  return SettingOutcome{SettingVerdict::kBadValue, std::move(expected)};
}

// ---- the file ----
ExtensionSettings ReadExtensionSettings(std::string_view text, std::vector<std::string>& problems) {
  ExtensionSettings settings;
  const IniText ini = ParseIni(text);
  std::vector<std::pair<int, std::string>> found;  // (line, text), sorted by line at the end
  for (const IniHeader& header : ini.headers) {
    if (!FindSection(header.section)) {
      found.emplace_back(header.line, At(header.line) + "unknown section [" +
                                          Shown(header.section) + "], its settings are ignored");
    }
  }
  for (const IniMalformedLine& bad : ini.malformed) {
    found.emplace_back(bad.line,
                       At(bad.line) + "not a setting (\"" + Shown(bad.text) + "\"), ignored");
  }
  std::vector<std::pair<std::string, std::string>> taken;  // (section, name) already set
  for (const IniSetting& setting : ini.settings) {
    const std::string where = At(setting.line);
    if (setting.section.empty()) {
      found.emplace_back(setting.line, where + "\"" + Shown(setting.name) +
                                           "\" comes before any [section], ignored");
      continue;
    }
    const Section* section = FindSection(setting.section);
    if (!section) continue;  // named once, at its header
    const std::string label = "[" + setting.section + "] " + Shown(setting.name);
    const SettingOutcome outcome = section->read(settings, setting.name, setting.value);
    switch (outcome.verdict) {
      case SettingVerdict::kTaken: {
        const std::pair<std::string, std::string> key{setting.section, setting.name};
        bool again = false;
        for (const auto& earlier : taken) again = again || earlier == key;
        if (again) {
          found.emplace_back(setting.line, where + label + " is set again; this line counts");
        } else {
          taken.push_back(key);
        }
        break;
      }
      case SettingVerdict::kUnknownName:
        found.emplace_back(setting.line, where + "unknown setting " + label + ", ignored");
        break;
      case SettingVerdict::kBadValue:
        found.emplace_back(setting.line, where + label + " = \"" + Shown(setting.value) +
                                             "\" is not " + outcome.expected + ", ignored");
        break;
    }
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < found.size() && i < kMaxProblemLines; ++i) {
    problems.push_back(found[i].second);
  }
  if (found.size() > kMaxProblemLines) {
    problems.push_back(std::string(kExtensionsFileName) + ": " +
                       std::to_string(found.size() - kMaxProblemLines) +
                       " more problems not listed");
  }
  return settings;
}

ExtensionSettings ExtensionSettingsFromFile(const Result<std::string>& read,
                                            std::vector<std::string>& problems) {
  if (read) return ReadExtensionSettings(*read, problems);
  if (read.number() != kFileNotFound) {
    problems.push_back(std::string(kExtensionsFileName) + " cannot be read (error " +
                       std::to_string(read.number()) + "), every extension stays off");
  }
  return ExtensionSettings{};
}

}  // namespace marvolen
