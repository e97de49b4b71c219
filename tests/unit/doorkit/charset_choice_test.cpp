/*
 * Checks how the door picks CP437 or UTF-8 from the configured setting, the drop file's charset
 * word, whether the session is local, and the console's locale. ConsoleIsUtf8 judges the locale
 * alone, ChooseCharset returns one of three choices, and ChooseUtf8 reduces that to yes or no. The
 * tables pin the precedence: a fixed setting wins, and AUTO goes by the drop file's word for a BBS
 * caller and by the locale for a local one.
 */
#include "platform/doorkit/charset_choice.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace marvolen {
namespace {

TEST(CharsetChoiceTest, ConsoleLocaleByCodesetElseByName) {
  struct Row {
    ConsoleLocale locale;
    bool utf8;
  };
  const Row rows[] = {
      {{"C.UTF-8", "UTF-8"}, true},
      {{"en_US.utf8", "UTF-8"}, true},
      {{"en_US", "UTF-8"}, true},  // an alias whose name hides the codeset
      {{"C", "ANSI_X3.4-1968"}, false},
      {{"", "ANSI_X3.4-1968"}, false},
      {{"de_DE.ISO-8859-1", "ISO-8859-1"}, false},
      {{"de_DE.UTF-8", "ISO-8859-1"}, false},  // the codeset decides when it is known
      {{"en_GB.UTF-8", ""}, true},             // not installed here: the name decides
      {{"en_GB.utf8", ""}, true},
      {{"POSIX", ""}, false},
      {{"", ""}, false},
  };
  for (const Row& row : rows) {
    // The codeset belongs in the trace because the name alone does not identify a row: the empty
    // name occurs twice, once with a codeset and once without.
    SCOPED_TRACE(row.locale.name + " / " + row.locale.codeset);
    EXPECT_EQ(ConsoleIsUtf8(row.locale), row.utf8);
  }
}

TEST(CharsetChoiceTest, SettingThenDropFileThenLocalConsole) {
  const ConsoleLocale utf8_console{"C.UTF-8", "UTF-8"};
  const ConsoleLocale plain_console{"C", "ANSI_X3.4-1968"};
  struct Row {
    const char* what;
    Charset setting;
    const char* drop;
    bool local;
    // In the rows where the locale must not count, it is the one that would give the opposite
    // result, so consulting it by mistake fails the row. For example, a BBS caller with no charset
    // word gets the UTF-8 console and must still come out as not UTF-8.
    const ConsoleLocale* locale;
    bool utf8;
  };
  const Row rows[] = {
      {"local, UTF-8 locale", Charset::kAuto, "", true, &utf8_console, true},
      {"local, C locale", Charset::kAuto, "", true, &plain_console, false},
      {"local, setting CP437", Charset::kCp437, "", true, &utf8_console, false},
      {"local, setting UTF8", Charset::kUtf8, "", true, &plain_console, true},
      {"BBS, no charset line", Charset::kAuto, "", false, &utf8_console, false},
      {"BBS, BBSDEV.DRP UTF-8", Charset::kAuto, "UTF-8", false, &plain_console, true},
      {"BBS, BBSDEV.DRP utf8", Charset::kAuto, "utf8", false, &plain_console, true},
      {"BBS, BBSDEV.DRP IBM437", Charset::kAuto, "IBM437", false, &utf8_console, false},
      {"BBS, setting CP437 over BBSDEV.DRP", Charset::kCp437, "UTF-8", false, &utf8_console, false},
      {"BBS, setting UTF8", Charset::kUtf8, "", false, &plain_console, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ChooseUtf8(row.setting, row.drop, row.local, *row.locale), row.utf8);
  }
}

// Where nothing else decides, and wherever DETECT is asked for, the terminal is asked; without
// its answer the choice is CP437.
TEST(CharsetChoiceTest, DetectAndAnUndecidedAutoAskTheTerminal) {
  const ConsoleLocale utf8_console{"C.UTF-8", "UTF-8"};
  struct Row {
    const char* what;
    Charset setting;
    const char* drop;
    bool local;
    CharsetChoice choice;
  };
  const Row rows[] = {
      {"BBS, AUTO, no charset line", Charset::kAuto, "", false, CharsetChoice::kAskTerminal},
      {"BBS, AUTO, BBSDEV.DRP UTF-8", Charset::kAuto, "UTF-8", false, CharsetChoice::kUtf8},
      {"BBS, AUTO, BBSDEV.DRP IBM437", Charset::kAuto, "IBM437", false, CharsetChoice::kCp437},
      {"local, AUTO", Charset::kAuto, "", true, CharsetChoice::kUtf8},
      {"BBS, DETECT", Charset::kDetect, "", false, CharsetChoice::kAskTerminal},
      {"BBS, DETECT over BBSDEV.DRP", Charset::kDetect, "UTF-8", false,
       CharsetChoice::kAskTerminal},
      {"local, DETECT over the locale", Charset::kDetect, "", true, CharsetChoice::kAskTerminal},
      {"BBS, CP437", Charset::kCp437, "", false, CharsetChoice::kCp437},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(ChooseCharset(row.setting, row.drop, row.local, utf8_console), row.choice);
    // The two functions must agree on each row. Only kUtf8 gives true; kCp437 and kAskTerminal
    // both give false, so a caller that needs to know whether to ask the terminal has to use
    // ChooseCharset.
    EXPECT_EQ(ChooseUtf8(row.setting, row.drop, row.local, utf8_console),
              row.choice == CharsetChoice::kUtf8);
  }
}

TEST(CharsetChoiceTest, ReadsTheEnvironmentsLocaleWithoutTakingIt) {
  // Whatever this machine's environment says, the process's own locale is left alone.
  ConsoleLocale locale = ReadConsoleLocale();
  (void)locale;
  // A C++ program starts in the "C" locale, and setlocale with a null pointer only reads the
  // current one. The check therefore also relies on no other code in this process having set
  // LC_CTYPE before.
  EXPECT_EQ(std::string(setlocale(LC_CTYPE, nullptr)), "C");
}

}  // namespace
}  // namespace marvolen
