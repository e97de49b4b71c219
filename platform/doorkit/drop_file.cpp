/*
 * Turns the text of a BBS drop file into caller data. ParseDropFile splits and trims the text into
 * a Lines object, picks the format from the file name or else from the content, checks that the
 * lines fit it, and hands them to the reader of that format. The readers fetch fields by line
 * number, counted from 1, and fill one DropFileData; odd or missing values fall back to defaults,
 * some with a note, instead of failing the parse. A result with neither first nor last name is
 * refused at the end, after the reader has run.
 */
#include "platform/doorkit/drop_file.h"

#include <algorithm>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/line_split.h"
#include "platform/clock.h"
#include "platform/doorkit/cp437.h"

namespace marvolen {
namespace {

// The number of lines each format should have (DOOR.SYS: older writers give only 31).
constexpr std::size_t kDoor32Lines = 11;
constexpr std::size_t kDoorSysLines = 31;
constexpr std::size_t kDorinfoLines = 13;
constexpr std::size_t kChainLines = 30;
constexpr std::size_t kBbsDevLines = 19;
constexpr long kMostMinutes = 100000;

std::string BaseName(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Line `number` (from 1), cleaned; empty when the file is shorter.
class Lines {
 public:
  // Trailing empty lines are dropped, so size() ends at the last line with content. A DOOR32.SYS
  // of 11 lines whose last is blank counts as 10 and gets a note.
  explicit Lines(std::string_view text) : lines_(SplitDropLines(text)) {
    while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
  }
  std::string operator[](std::size_t number) const {
    return number >= 1 && number <= lines_.size() ? CleanField(lines_[number - 1]) : "";
  }
  std::size_t size() const { return lines_.size(); }
  long Number(std::size_t number, long fallback) const {
    std::optional<long> value = DropNumber((*this)[number]);
    return value ? *value : fallback;
  }

 private:
  std::vector<std::string> lines_;
};

void NoteMissing(const Lines& lines, std::size_t expected, DropFormat format, DropFileData& data) {
  if (lines.size() >= expected) return;
  // With 11 lines expected, 9 present give "10-11" and 10 present give just "11".
  std::string range = lines.size() + 1 == expected
                          ? std::to_string(expected)
                          : std::to_string(lines.size() + 1) + "-" + std::to_string(expected);
  data.notes.push_back(std::string(DropFormatName(format)) + ": " + std::to_string(lines.size()) +
                       " of " + std::to_string(expected) + " lines; missing lines " + range);
}

bool Unknown(const std::string& name) { return name.empty() || UpperCased(name) == "UNKNOWN"; }

// The first blank divides the name: "RED OLD FOX" gives RED and OLD FOX. Without a blank, find
// returns npos, substr takes the whole text, and the last name stays empty. The text must already
// be cleaned, since a leading blank would give an empty first name.
void SetFullName(const std::string& full, DropFileData& data) {
  std::size_t space = full.find(' ');
  data.first_name = full.substr(0, space);
  data.last_name = space == std::string::npos ? "" : CleanField(full.substr(space + 1));
}

// A file giving 9999999999 minutes ends up with 100000, which fits the int it is cast to.
long ClampMinutes(long minutes) { return std::clamp(minutes, 0L, kMostMinutes); }

// The time left that line `number` gives (minutes or seconds, as the format has it), or -1 when
// the line is missing, empty, negative or not a number. Every odd value is named in `notes`: one
// that is ignored gives the call the door's own limit instead of the BBS's, and the others are
// changed (a fraction dropped, 0 raised to the least the door gives, a minute). An empty line is
// named unless `quiet_empty` (a line that another one stands in for).
long TimeLeftLine(const Lines& lines, std::size_t number, DropFormat format, DropFileData& data,
                  bool quiet_empty = false) {
  const std::string text = lines[number];
  const std::string named =
      std::string(DropFormatName(format)) + ": line " + std::to_string(number) + " (time left) ";
  if (text.empty()) {
    // A line beyond the end gets no note here, because NoteMissing has already named it.
    if (number <= lines.size() && !quiet_empty) data.notes.push_back(named + "is empty - ignored");
    return -1;
  }
  std::optional<long> value = DropNumber(text);
  if (!value) {
    data.notes.push_back(named + "is not a number: \"" + text + "\" - ignored");
    return -1;
  }
  if (*value < 0) {
    data.notes.push_back(named + "is negative: \"" + text + "\" - ignored");
    return -1;
  }
  const std::size_t point = text.find('.');
  // Looks for a nonzero digit from the point on, so "3540.00" passes in silence while "12.5" is
  // noted as taken as 12.
  if (point != std::string::npos && text.find_first_of("123456789", point) != std::string::npos) {
    data.notes.push_back(named + "has a fraction: \"" + text + "\" - taken as " +
                         std::to_string(*value));
  }
  // The 0 itself is returned; this function writes the note but does not raise the value.
  if (*value == 0) data.notes.push_back(named + "is 0 - the call gets 1 minute");
  return *value;
}

// A screen height on line `number`: 0 (not given) unless it is a plausible number of lines.
int ScreenRows(const Lines& lines, std::size_t number) {
  long rows = lines.Number(number, 0);
  return rows >= 2 && rows <= 255 ? static_cast<int>(rows) : 0;
}

void ReadDoor32(const Lines& lines, DropFileData& data) {
  NoteMissing(lines, kDoor32Lines, DropFormat::kDoor32, data);
  long comm_type = lines.Number(1, 0);
  // Clamping comes before the cast, so a huge number cannot wrap to some other descriptor. A
  // missing line, a word or a negative number all give -1.
  data.handle = static_cast<int>(std::clamp(lines.Number(2, -1), -1L, 65535L));
  // Comm type alone is never trusted: the line-opening code also asks fstat.
  data.socket_named = comm_type == 2 && data.handle > 2;
  std::string alias = lines[7];
  // The alias wins, then the real name. If both are unusable the name stays empty, and
  // ParseDropFile refuses the file.
  SetFullName(Unknown(alias) ? (Unknown(lines[6]) ? "" : lines[6]) : alias, data);
  long left = TimeLeftLine(lines, 9, DropFormat::kDoor32, data);
  bool wwiv = UpperCased(lines[4]).find("WWIV") != std::string::npos;
  // The test for a given time must precede the division: -1 / 60 is 0, which would turn no time
  // given into none left. WWIV's 3540 becomes 59 minutes.
  if (left >= 0) data.minutes_left = static_cast<int>(ClampMinutes(wwiv ? left / 60 : left));
  // A missing line counts as 1, so the caller gets ANSI here; the DORINFO and CHAIN.TXT readers
  // fall back to 0.
  data.ansi = lines.Number(10, 1) != 0;
  data.node = static_cast<int>(std::clamp(lines.Number(11, 1), 1L, 9999L));
}

void ReadDoorSys(const Lines& lines, DropFileData& data) {
  NoteMissing(lines, kDoorSysLines, DropFormat::kDoorSys, data);
  data.node = static_cast<int>(std::clamp(lines.Number(4, 1), 1L, 9999L));
  std::string name = lines[10];
  if (Unknown(name)) name = Unknown(lines[36]) ? "" : lines[36];
  SetFullName(name, data);
  // Line 18, the seconds, stands in for an empty line 19.
  long minutes = TimeLeftLine(lines, 19, DropFormat::kDoorSys, data, /*quiet_empty=*/true);
  if (minutes < 0) {
    long seconds = TimeLeftLine(lines, 18, DropFormat::kDoorSys, data);
    if (seconds >= 0) minutes = seconds / 60;
  }
  if (minutes >= 0) data.minutes_left = static_cast<int>(ClampMinutes(minutes));
  data.ansi = UpperCased(lines[20]) == "GR";
  data.screen_rows = ScreenRows(lines, 21);
}

int DorinfoNode(std::string_view path) {
  std::string name = UpperCased(BaseName(path));  // DORINFOx.DEF
  // DropFormatFromName also accepts the 11-character DORINFO.DEF, which has no node character
  // before the point; it gives node 1.
  if (name.size() != 12) return 1;
  char x = name[7];
  // DORINFO0.DEF is node 10, as is DORINFOA.DEF; B gives 11 and Z gives 35.
  if (x == '0') return 10;
  if (x >= '1' && x <= '9') return x - '0';
  if (x >= 'A' && x <= 'Z') return 10 + (x - 'A');
  return 1;
}

void ReadDorinfo(std::string_view path, const Lines& lines, DropFileData& data) {
  NoteMissing(lines, kDorinfoLines, DropFormat::kDorinfo, data);
  // This format has first and last name on separate lines, so SetFullName is not used. UNKNOWN is
  // blanked in each separately, and one usable half is enough to pass the final name check.
  data.first_name = lines[7];
  data.last_name = Unknown(lines[8]) ? "" : lines[8];
  if (Unknown(data.first_name)) data.first_name.clear();
  data.ansi = lines.Number(10, 0) != 0;
  long minutes = TimeLeftLine(lines, 12, DropFormat::kDorinfo, data);
  if (minutes >= 0) data.minutes_left = static_cast<int>(ClampMinutes(minutes));
  data.node = DorinfoNode(path);
}

void ReadChainTxt(const Lines& lines, DropFileData& data) {
  NoteMissing(lines, kChainLines, DropFormat::kChainTxt, data);
  std::string alias = lines[2];
  SetFullName(Unknown(alias) ? (Unknown(lines[3]) ? "" : lines[3]) : alias, data);
  data.ansi = lines.Number(14, 0) != 0;
  long seconds = TimeLeftLine(lines, 16, DropFormat::kChainTxt, data);
  if (seconds >= 0) data.minutes_left = static_cast<int>(ClampMinutes(seconds / 60));
}

void ReadBbsDev(const Lines& lines, DropFileData& data) {
  NoteMissing(lines, kBbsDevLines, DropFormat::kBbsDev, data);
  // Cleaning the line before decoding is harmless, since the bytes of a multi-byte UTF-8 character
  // lie between 128 and 244 and CleanField removes none of those.
  std::string alias = Utf8ToCp437(lines[4]);
  SetFullName(Unknown(alias) ? "" : alias, data);
  if (UpperCased(lines[2]) == "SOCKET") {
    data.handle = static_cast<int>(std::clamp(lines.Number(3, -1), -1L, 65535L));
    // Descriptors 0 to 2 are the standard streams and do not count as a socket handle.
    data.socket_named = data.handle > 2;
  }
  data.ansi = UpperCased(lines[8]) != "N";
  data.screen_rows = ScreenRows(lines, 7);
  if (!lines[11].empty()) {
    // A time that cannot be read costs a note, not the call: logoff_time stays empty.
    data.logoff_time = ParseRfc3339(lines[11]);
    if (!data.logoff_time) data.notes.push_back("BBSDEV.DRP: logoff time not understood");
  }
  data.charset = UpperCased(lines[12]);
  data.node = static_cast<int>(std::clamp(lines.Number(18, 1), 1L, 9999L));
}

// Whether the lines can be those of `format`: the first line of a DOOR32.SYS is its comm type
// (0, 1 or 2) and the second its handle; a DOOR.SYS begins with its port ("COM1:"); line 4 of a
// DORINFOx.DEF is its port ("COM1", or "LOCAL"); a CHAIN.TXT begins with the user's number and a
// BBSDEV.DRP with its version. A file of one kind saved under another kind's name (a DOOR.SYS's
// lines as DOOR32.SYS) fits neither its name's kind.
bool FitsFormat(const Lines& lines, DropFormat format) {
  switch (format) {
    case DropFormat::kDoor32: {
      std::optional<long> comm = DropNumber(lines[1]);
      return comm && *comm >= 0 && *comm <= 2 && DropNumber(lines[2]).has_value();
    }
    case DropFormat::kDoorSys: return UpperCased(lines[1]).starts_with("COM");
    case DropFormat::kDorinfo: {
      const std::string port = UpperCased(lines[4]);
      return port.starts_with("COM") || port == "LOCAL";
    }
    case DropFormat::kChainTxt:
    case DropFormat::kBbsDev: return DropNumber(lines[1]).has_value();
    case DropFormat::kUnknown: break;
  }
  return false;
}

DropFormat FormatFromContent(const Lines& lines) {
  // This exact test has to come first: "1.0" is also a number to DropNumber, so a long enough file
  // could otherwise pass as CHAIN.TXT below.
  if (lines[1] == "1.0" && lines.size() >= 12) return DropFormat::kBbsDev;
  if (FitsFormat(lines, DropFormat::kDoorSys)) return DropFormat::kDoorSys;
  if (UpperCased(lines[4]).starts_with("COM")) return DropFormat::kDorinfo;
  if (FitsFormat(lines, DropFormat::kChainTxt) && lines.size() >= kChainLines) {
    return DropFormat::kChainTxt;
  }
  if (FitsFormat(lines, DropFormat::kDoor32)) return DropFormat::kDoor32;
  return DropFormat::kUnknown;
}

}  // namespace

DropFormat DropFormatFromName(std::string_view path) {
  std::string name = UpperCased(BaseName(path));
  if (name == "DOOR32.SYS") return DropFormat::kDoor32;
  if (name == "DOOR.SYS") return DropFormat::kDoorSys;
  if (name == "CHAIN.TXT") return DropFormat::kChainTxt;
  if (name == "BBSDEV.DRP") return DropFormat::kBbsDev;
  if (name.rfind("DORINFO", 0) == 0 && name.size() >= 11 && name.size() <= 12 &&
      name.substr(name.size() - 4) == ".DEF") {
    return DropFormat::kDorinfo;
  }
  return DropFormat::kUnknown;
}

const char* DropFormatName(DropFormat format) {
  switch (format) {
    case DropFormat::kDoor32: return "DOOR32.SYS";
    case DropFormat::kDoorSys: return "DOOR.SYS";
    case DropFormat::kDorinfo: return "DORINFOx.DEF";
    case DropFormat::kChainTxt: return "CHAIN.TXT";
    case DropFormat::kBbsDev: return "BBSDEV.DRP";
    case DropFormat::kUnknown: break;
  }
  return "drop file";
}

std::vector<std::string> SplitDropLines(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  for (std::string& line : lines) TrimText(line);
  return lines;
}

std::string CleanField(std::string_view field) {
  std::string out;
  for (char c : field) {
    unsigned char byte = static_cast<unsigned char>(c);
    // Control bytes go before the trimming, so blanks hidden behind them are trimmed too: a byte
    // 1, a blank and JOE give JOE. The comparison uses the unsigned byte, since a plain char may
    // be negative.
    if (byte < 32 || byte == 127 || byte == 255) continue;
    out.push_back(c);
  }
  std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::size_t last = out.find_last_not_of(' ');
  return out.substr(first, last - first + 1);
}

std::optional<long> DropNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long value = 0;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Digits past this limit are still checked but no longer added, which keeps the value below
    // 10,000,000,000: 123456789012 gives 1234567890.
    if (value < 1000000000L) value = value * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  // At least one digit must precede the point, so ".5" is refused while "5." gives 5.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  }
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<int64_t> ParseRfc3339(std::string_view text) {
  // Returns nothing when the text is too short, so the fixed positions below can be tried before
  // the length is known.
  auto digits = [&text](std::size_t at, std::size_t count) -> std::optional<int> {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  std::optional<int> year = digits(0, 4), month = digits(5, 2), day = digits(8, 2),
                     hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
  if (!year || !month || !day || !hour || !minute || !second || text.size() < 20) {
    return std::nullopt;
  }
  if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') ||
      text[13] != ':' || text[16] != ':' || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::nullopt;
  }
  std::size_t at = 19;
  // Index 19 exists because at least 20 characters were required above.
  if (text[at] == '.') {
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  }
  int64_t offset = 0;
  if (at < text.size() && (text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) {
    offset = 0;
  } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
    std::optional<int> off_hour = digits(at + 1, 2), off_minute = digits(at + 4, 2);
    if (!off_hour || !off_minute) return std::nullopt;
    // The offset is how far local time runs ahead of UTC, so it is subtracted at the end: 10:30
    // with +01:00 has an offset of 3600 seconds and becomes 09:30 UTC.
    offset = (*off_hour * 60 + *off_minute) * 60;
    if (text[at] == '-') offset = -offset;
  } else {
    return std::nullopt;
  }
  int64_t days = DaysFromCivil(Date{*month, *day, *year});
  return days * 86400 + *hour * 3600 + *minute * 60 + *second - offset;
}

Result<DropFileData> ParseDropFile(std::string_view path, std::string_view text) {
  Lines lines(text);
  DropFileData data;
  data.format = DropFormatFromName(path);
  if (data.format == DropFormat::kUnknown) data.format = FormatFromContent(lines);
  // A kind found by content has already met this test, so the error arises for a file whose name
  // promises a kind that its lines do not bear out.
  if (data.format != DropFormat::kUnknown && !FitsFormat(lines, data.format)) {
    return Error{kDamagedFile, "the drop file " + std::string(path) +
                                   " is of no known kind (its lines are not those of a " +
                                   DropFormatName(data.format) + ")"};
  }
  switch (data.format) {
    case DropFormat::kDoor32: ReadDoor32(lines, data); break;
    case DropFormat::kDoorSys: ReadDoorSys(lines, data); break;
    case DropFormat::kDorinfo: ReadDorinfo(path, lines, data); break;
    case DropFormat::kChainTxt: ReadChainTxt(lines, data); break;
    case DropFormat::kBbsDev: ReadBbsDev(lines, data); break;
    case DropFormat::kUnknown:
      return Error{kDamagedFile, "the drop file " + std::string(path) + " is of no known kind"};
  }
  if (data.first_name.empty() && data.last_name.empty()) {
    return Error{kDamagedFile, "the drop file " + std::string(path) + " names no caller"};
  }
  return data;
}

}  // namespace marvolen
