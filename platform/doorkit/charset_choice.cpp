/*
 * Settles between CP437, UTF-8 and asking the terminal. ReadConsoleLocale gathers what the
 * environment says, and ChooseCharset takes that as an argument together with the setting and the
 * drop file's word, so the decision itself reads nothing from the process.
 */
#include "platform/doorkit/charset_choice.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "common/fields.h"

namespace marvolen {
namespace {

bool NamesUtf8(std::string_view text) {
  std::string upper = UpperCased(text);
  return upper.find("UTF-8") != std::string::npos || upper.find("UTF8") != std::string::npos;
}

}  // namespace

ConsoleLocale ReadConsoleLocale() {
  ConsoleLocale locale;
  // A variable set to the empty string counts as unset: LC_ALL="" with LANG=de_DE.UTF-8 gives the
  // name de_DE.UTF-8.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') {
      locale.name = value;
      break;
    }
  }
  // A locale object of its own, so the process's locale (and every conversion that depends on
  // it) stays "C".
  locale_t object = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (object != static_cast<locale_t>(0)) {
    const char* codeset = nl_langinfo_l(CODESET, object);
    // Copied into the string before freelocale, since the text belongs to the locale object.
    if (codeset != nullptr) locale.codeset = codeset;
    freelocale(object);
  }
  return locale;
}

bool ConsoleIsUtf8(const ConsoleLocale& locale) {
  if (!locale.codeset.empty()) return NamesUtf8(locale.codeset);
  return NamesUtf8(locale.name);
}

CharsetChoice ChooseCharset(Charset setting, std::string_view drop_charset, bool local_console,
                            const ConsoleLocale& locale) {
  auto utf8_if = [](bool utf8) { return utf8 ? CharsetChoice::kUtf8 : CharsetChoice::kCp437; };
  switch (setting) {
    case Charset::kCp437: return CharsetChoice::kCp437;
    case Charset::kUtf8: return CharsetChoice::kUtf8;
    case Charset::kDetect: return CharsetChoice::kAskTerminal;
    case Charset::kAuto: break;
  }
  if (!drop_charset.empty()) {
    std::string word = UpperCased(drop_charset);
    // The whole word must match, in upper or lower case. Another non-empty word means CP437, and
    // the terminal is not asked.
    return utf8_if(word == "UTF-8" || word == "UTF8");
  }
  if (local_console) return utf8_if(ConsoleIsUtf8(locale));
  return CharsetChoice::kAskTerminal;
}

}  // namespace marvolen
