#pragma once
// Which character set the caller's terminal gets. Files and the door's own text are always CP437;
// this only decides whether the writer and the key decoder translate to and from UTF-8.
//   1. CHARSET=CP437 or CHARSET=UTF8 (in LibSetting5, or -C on the command line) decides alone;
//      CHARSET=DETECT asks the terminal (charset_probe.h).
//   2. Otherwise (AUTO) the drop file's charset line, when it has one (BBSDEV.DRP).
//   3. Otherwise a local call follows the console's locale: UTF-8 when the locale that LC_ALL,
//      LC_CTYPE or LANG select (the first one set, as the C library takes them) has the UTF-8
//      codeset. A locale that is not installed on this machine is judged by its name.
//   4. Otherwise the terminal is asked, as for DETECT. A terminal that is not asked (no ANSI) or
//      does not answer gets CP437: a BBS in front of the door translates for its callers.
#include <string>
#include <string_view>

#include "platform/doorkit/library_settings.h"

namespace marvolen {

// The console's locale as the environment names it.
struct ConsoleLocale {
  std::string name;     // the first non-empty of LC_ALL, LC_CTYPE, LANG; empty: none set
  std::string codeset;  // nl_langinfo(CODESET) of that locale; empty when it is not installed
};

// Reads the locale of this process's environment without changing the process's own locale.
ConsoleLocale ReadConsoleLocale();

// True when `locale` means a UTF-8 console.
bool ConsoleIsUtf8(const ConsoleLocale& locale);

enum class CharsetChoice { kCp437, kUtf8, kAskTerminal };

// The decision above. `drop_charset` is the drop file's charset word ("" for none);
// `local_console` is true for a local call on this terminal.
CharsetChoice ChooseCharset(Charset setting, std::string_view drop_charset, bool local_console,
                            const ConsoleLocale& locale);

// The same decision where the terminal is not asked or gives no answer: true for UTF-8.
inline bool ChooseUtf8(Charset setting, std::string_view drop_charset, bool local_console,
                       const ConsoleLocale& locale) {
  return ChooseCharset(setting, drop_charset, local_console, locale) == CharsetChoice::kUtf8;
}

}  // namespace marvolen
