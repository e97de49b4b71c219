#pragma once
// The layout of an INI text such as MARVOLEN.INI, without meaning: `[section]` headers and
// `name = value` lines. Lines end in CR LF, LF or CR. Blanks around a header's name, a name and a
// value are dropped. A line whose first non-blank character is `;` or `#` is a comment, and so is
// the rest of a value from a `;` or `#` that follows a blank ("keep = yes  ; why"); a value in
// double quotes keeps everything between them, comment characters included. Section and setting
// names are folded to lower case, so they match in any case; values are kept as written.
#include <string>
#include <string_view>
#include <vector>

namespace marvolen {

struct IniSetting {
  int line = 0;         // from 1
  std::string section;  // lower case; empty before the first header
  std::string name;     // lower case
  std::string value;
  friend bool operator==(const IniSetting&, const IniSetting&) = default;
};

struct IniHeader {
  int line = 0;
  std::string section;  // lower case
  friend bool operator==(const IniHeader&, const IniHeader&) = default;
};

// A line that is neither a header, a setting, a comment nor blank.
struct IniMalformedLine {
  int line = 0;
  std::string text;  // the line as written, without its line end
  friend bool operator==(const IniMalformedLine&, const IniMalformedLine&) = default;
};

struct IniText {
  std::vector<IniHeader> headers;
  std::vector<IniSetting> settings;  // in file order
  std::vector<IniMalformedLine> malformed;
};

IniText ParseIni(std::string_view text);

}  // namespace marvolen
