/*
 * Turns the text of the settings file into one ExtensionSettings and a list of printable problem
 * lines. ReadExtensionSettings has the text split by ParseIni, looks up each setting's section in
 * a table and calls that section's reader, which writes straight into its own struct and reports
 * back a SettingOutcome. That outcome alone decides whether a problem line is added and whether
 * the value may appear in it. Nothing here stops at a bad line: the field keeps what it had and
 * reading goes on. Checks that need the whole [interbbs] section are apart, in InterBbsProblems,
 * which makes sense only after every line is read.
 */
#include "common/extension_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/ini_file.h"

namespace marvolen {
namespace {

// Bounds what one badly broken file can add to the log: ten problem lines, then one line with the
// count of the rest.
constexpr std::size_t kMaxProblemLines = 10;
// Counted in bytes of the raw text, before PrintableText and without the three dots: 40 bytes are
// shown whole, 41 become the first 40 and "...".
constexpr std::size_t kMaxShownLength = 40;

using SectionReader = SettingOutcome (*)(ExtensionSettings&, std::string_view, std::string_view);

// One row per section. The readers take different structs, so each row wraps its reader in a
// lambda that picks the right member of ExtensionSettings; the lambdas capture nothing, which lets
// them convert to the plain function pointer.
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
    {"ratings", [](ExtensionSettings& s, std::string_view n,
                   std::string_view v) { return ReadRatingsSetting(s.ratings, n, v); }},
    {"access", [](ExtensionSettings& s, std::string_view n,
                  std::string_view v) { return ReadAccessSetting(s.access, n, v); }},
};

// The comparison is exact, so the table's lower-case names match only a section name that arrives
// in lower case. The pointer leads into the constant table and stays valid; an unknown section
// gives nullptr.
const Section* FindSection(std::string_view name) {
  for (const Section& section : kSections) {
    if (name == section.name) return &section;
  }
  return nullptr;
}

// A name or value from the file as a log line may show it: printable, and not too long.
std::string Shown(std::string_view text) {
  if (text.size() > kMaxShownLength) {
    return PrintableText(text.substr(0, kMaxShownLength)) + "...";
  }
  return PrintableText(text);
}

// A byte below 32 or DEL. A tab is a blank here, as between a link's address and its secret.
bool HoldsControlByte(std::string_view value) {
  return std::any_of(value.begin(), value.end(), [](char c) {
    // Without the cast, where char is signed, a byte such as 0xE9 would be negative, hence below
    // 0x20, and an accented letter would count as a control character.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7f;
  });
}

std::string At(int line) {
  return std::string(kExtensionsFileName) + " line " + std::to_string(line) + ": ";
}

}  // namespace

// ---- [history] ----
SettingOutcome ReadHistorySetting(HistorySettings& history, std::string_view name,
                                  std::string_view value) {
  if (name == "keep") {
    // The field itself is passed as the output. ParseYesNo writes it only on success, so a refused
    // value leaves the default or an earlier line's value in place; the other readers count on the
    // same rule.
    return ParseYesNo(value, history.keep) ? Taken() : BadValue("yes or no");
  }
  if (name == "archive") {
    if (value.empty()) return BadValue("a file name");
    history.archive = std::string(value);
    return Taken();
  }
  return UnknownName();
}

// ---- [access] ----
SettingOutcome ReadAccessSetting(AccessSettings& access, std::string_view name,
                                 std::string_view value) {
  if (name == "words") {
    return ParseYesNo(value, access.words) ? Taken() : BadValue("yes or no");
  }
  return UnknownName();
}

// ---- [web] ----
SettingOutcome ReadWebSetting(WebSettings& web, std::string_view name, std::string_view value) {
  if (name == "html_bulletin") {
    // An empty value is refused rather than taken as "none", so it cannot clear a path that an
    // earlier line set.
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
  if (name == "no_move_loses") {
    return ParseYesNo(value, rules.no_move_loses) ? Taken() : BadValue("yes or no");
  }
  if (name == "keep_move_on_hangup") {
    return ParseYesNo(value, rules.keep_move_on_hangup) ? Taken() : BadValue("yes or no");
  }
  if (name == "days_per_move") {
    // 0 is accepted as well as 1-44: it is the default, and EndingsMayTell counts deadlines as on
    // only above 0, so a file can state "off" outright.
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
    // Only these two words are known, in any case; the yes/no forms are refused here. "random"
    // stores false, the same as leaving the setting out.
    if (lower != "always" && lower != "random") return BadValue("always or random");
    computer.answer_pages = lower == "always";
    return Taken();
  }
  if (name == "stored_games") {
    return ParseYesNo(value, computer.stored_games) ? Taken() : BadValue("yes or no");
  }
  if (name == "name") {
    std::string seat(value);
    TrimText(seat);
    // Length is judged after trimming, so blanks around a name of 25 characters do not make it too
    // long, and a value of blanks only counts as empty. A name equal to kEmptySeat could not be
    // told from a seat nobody has taken.
    if (seat.empty() || seat.size() > kMaxComputerNameLength || seat == kEmptySeat) {
      return BadValue("a name of 1 to 25 characters");
    }
    computer.name = seat;
    return Taken();
  }
  return UnknownName();
}

// ---- [interbbs] ----
namespace {

bool GoodLeagueName(std::string_view name) {
  if (name.empty() || name.size() > 20) return false;
  // The cast matters: isalnum is undefined for a negative number, which a byte above 127 would be
  // where char is signed.
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
  });
}

// "21:1/100 SECRET": the address, blanks, the secret (printable, no blanks).
std::optional<InterBbsLink> ParseLink(std::string_view value) {
  const std::size_t blank = value.find_first_of(" \t");
  if (blank == std::string_view::npos) return std::nullopt;
  const std::optional<FtnAddress> address = ParseFtnAddress(value.substr(0, blank));
  std::string_view secret = value.substr(blank);
  // With nothing but blanks after the address, find_first_not_of gives npos; the min turns that
  // into the full length, so the secret becomes empty and fails the length test instead of
  // removing too much.
  secret.remove_prefix(std::min(secret.find_first_not_of(" \t"), secret.size()));
  if (!address || secret.size() < kMinLinkSecretLength || secret.size() > kMaxLinkSecretLength) {
    return std::nullopt;
  }
  for (char c : secret) {
    // Bytes above 127 are refused whichever way char is signed: as negative numbers they fall
    // below the blank, as positive ones above '~'. A second blank inside the secret is refused
    // too.
    if (c <= ' ' || c > '~') return std::nullopt;
  }
  return InterBbsLink{*address, std::string(secret)};
}

}  // namespace

// Compares addresses only, never secrets. The pointer leads into the links vector, so adding a
// link may leave it dangling; the caller below only tests it for null before its push_back.
const InterBbsLink* InterBbsSettings::FindLink(const FtnAddress& link_address) const {
  for (const InterBbsLink& link : links) {
    if (link.address == link_address) return &link;
  }
  return nullptr;
}

SettingOutcome ReadInterBbsSetting(InterBbsSettings& interbbs, std::string_view name,
                                   std::string_view value) {
  if (name == "league") {
    if (!GoodLeagueName(value)) return BadValue("a name of letters, digits, - and _ (at most 20)");
    interbbs.league = std::string(value);
    return Taken();
  }
  if (name == "address" || name == "hub") {
    const std::optional<FtnAddress> address = ParseFtnAddress(value);
    // Tested before the assignment, so a mistyped address leaves the earlier address or hub
    // standing instead of clearing it.
    if (!address) return BadValue("an address zone:net/node");
    (name == "address" ? interbbs.address : interbbs.hub) = address;
    return Taken();
  }
  if (name == "link") {
    const std::optional<InterBbsLink> link = ParseLink(value);
    if (!link) {
      // Any part of a mistyped link may be the secret, so the whole value is withheld from the
      // problem line, not just the text after the address.
      return BadSecretValue("an address zone:net/node and a secret of 16 to 64 characters");
    }
    // A second link to the same address is refused even with another secret; the first one stays
    // in force.
    if (interbbs.FindLink(link->address) != nullptr) {
      return BadSecretValue("a new link (that board is linked already)");
    }
    interbbs.links.push_back(*link);
    return TakenOneMore();
  }
  if (name == "relay") {
    // Read into a local first because the field is an optional: it must stay unset when the value
    // is bad, so that PassesPacketsOn still works out its own answer.
    bool relay = false;
    if (!ParseYesNo(value, relay)) return BadValue("yes or no");
    interbbs.relay = relay;
    return Taken();
  }
  if (name == "outbound" || name == "inbound") {
    // The empty test must come first, since value[0] may not be read from an empty view. Only the
    // leading slash is checked, not whether the directory exists.
    if (value.empty() || value[0] != '/') return BadValue("an absolute path");
    (name == "outbound" ? interbbs.outbound : interbbs.inbound) = std::string(value);
    return Taken();
  }
  return UnknownName();
}

std::vector<std::string> InterBbsProblems(const InterBbsSettings& interbbs) {
  std::vector<std::string> problems;
  const std::string where = std::string(kExtensionsFileName) + ": [interbbs] ";
  // Equal to the defaults means the section is absent or none of its lines changed a field;
  // neither is reported as half set up.
  if (interbbs == InterBbsSettings{}) return problems;
  if (!interbbs.LeaguePlayOn()) {
    std::string missing;
    // Each missing part brings its own leading blank, so a section with only a league reads "has
    // no address link, league play stays off".
    if (interbbs.league.empty()) missing += " league";
    if (!interbbs.address) missing += " address";
    if (interbbs.links.empty()) missing += " link";
    problems.push_back(where + "has no" + missing + ", league play stays off");
    // Returning here lets the checks below dereference the address, which LeaguePlayOn has shown
    // to be present.
    return problems;
  }
  if (interbbs.FindLink(*interbbs.address) != nullptr) {
    problems.push_back(where + "link " + FtnAddressText(*interbbs.address) +
                       " is this board's own address");
  }
  if (interbbs.hub && interbbs.FindLink(*interbbs.hub) == nullptr) {
    problems.push_back(where + "hub " + FtnAddressText(*interbbs.hub) + " is not one of the links");
  }
  if (interbbs.outbound.empty() || interbbs.inbound.empty()) {
    problems.push_back(where + "needs outbound and inbound, the directories binkd uses");
  }
  return problems;
}

// ---- [files] ----
SettingOutcome ReadFilesSetting(FilesSettings& files, std::string_view name,
                                std::string_view value) {
  if (name == "links") {
    return ParseYesNo(value, files.links) ? Taken() : BadValue("yes or no");
  }
  return UnknownName();
}

// ---- [ratings] ----
SettingOutcome ReadRatingsSetting(RatingsSettings& ratings, std::string_view name,
                                  std::string_view value) {
  if (name == "keep") {
    return ParseYesNo(value, ratings.keep) ? Taken() : BadValue("yes or no");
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
  // This test comes before from_chars because that would accept a minus sign. Leading zeros pass:
  // "007" is 7.
  for (char c : value) {
    if (c < '0' || c > '9') return false;
  }
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Digits alone can still be too many for an int: "99999999999" passes the loop and fails here
  // with an out-of-range error.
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
// The last two values are set by position: repeatable, then secret. Swapping them here or in
// BadSecretValue would still compile, but would print a refused link's secret in a problem line.
SettingOutcome TakenOneMore() { return SettingOutcome{SettingVerdict::kTaken, "", true, false}; }
SettingOutcome BadSecretValue(std::string expected) {
  return SettingOutcome{SettingVerdict::kBadValue, std::move(expected), false, true};
}

// ---- the file ----
ExtensionSettings ReadExtensionSettings(std::string_view text, std::vector<std::string>& problems) {
  ExtensionSettings settings;
  const IniText ini = ParseIni(text);
  std::vector<std::pair<int, std::string>> found;  // (line, text), sorted by line at the end
  // Headers, malformed lines and settings are gone through in three separate passes, so the
  // problems gather out of file order; each carries its line number for the sort at the end.
  for (const IniHeader& header : ini.headers) {
    if (!FindSection(header.section)) {
      found.emplace_back(header.line, At(header.line) + "unknown section [" +
                                          Shown(header.section) + "], its settings are ignored");
    }
  }
  for (const IniMalformedLine& bad : ini.malformed) {
    // A mistyped line of a section that holds secrets is not shown: it may be one.
    std::string section;
    for (const IniHeader& header : ini.headers) {
      if (header.line < bad.line) section = header.section;
    }
    const std::string shown =
        section == "interbbs" ? "not shown: [interbbs] lines may hold secrets" : Shown(bad.text);
    found.emplace_back(bad.line, At(bad.line) + "not a setting (\"" + shown + "\"), ignored");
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
    if (HoldsControlByte(setting.value)) {
      // A NUL would cut the value short where the system takes it as a path; the value is never
      // shown, as it may be a link's secret.
      found.emplace_back(setting.line, where + label + " holds a control character, ignored");
      continue;
    }
    // By the time this returns, a good value is already in settings; the switch below only does
    // the reporting.
    const SettingOutcome outcome = section->read(settings, setting.name, setting.value);
    switch (outcome.verdict) {
      case SettingVerdict::kTaken: {
        const std::pair<std::string, std::string> key{setting.section, setting.name};
        bool again = false;
        for (const auto& earlier : taken) again = again || earlier == key;
        if (again && !outcome.repeatable) {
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
        found.emplace_back(setting.line,
                           where + label + " = \"" +
                               (outcome.secret ? "(not shown)" : Shown(setting.value)) +
                               "\" is not " + outcome.expected + ", ignored");
        break;
    }
  }
  // Sorting must come before the cut, so that the ten lines kept are the first ten in the file.
  // Being stable, it leaves problems of one line in the order they were found.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < found.size() && i < kMaxProblemLines; ++i) {
    problems.push_back(found[i].second);
  }
  // With 13 problems, ten are listed and this line says "3 more problems not listed". The caller's
  // list is only added to, never emptied.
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
  // Both failures return a fresh ExtensionSettings with the defaults; they differ only in the log.
  // A file that exists but cannot be opened must not look like one that was never made, so its
  // error number is reported.
  if (read.number() != kFileNotFound) {
    problems.push_back(std::string(kExtensionsFileName) + " cannot be read (error " +
                       std::to_string(read.number()) + "), every extension stays off");
  }
  return ExtensionSettings{};
}

}  // namespace marvolen
