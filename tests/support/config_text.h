#pragma once
// MARVOLEN.CFG for tests, built by name: the eight lines in their order (library settings 1 and 5
// are DEFAULT unless a test sets them), then any chat lines, each ended by CR LF. A test names
// only what it cares about, e.g. ConfigText{.bbs_name = "The Play BBS"}.Text().
#include <string>
#include <vector>

namespace marvolen::testing {

struct ConfigText {
  std::string library1 = "DEFAULT";  // line 1: the drop file (LibSetting1)
  std::string bbs_name = "THE TEST BBS";
  std::string sysop_first = "Sysop";
  std::string sysop_last = "Smith";
  std::string library5 = "DEFAULT";  // line 5: LibSetting5
  std::string max_games = "100";
  std::string ascii_bulletin = "NULL";
  std::string ansi_bulletin = "NULL";
  std::vector<std::string> chat_lines = {};  // line 9 on: the sysop's chat lines

  std::string Text() const {
    std::string text;
    for (const std::string* line : {&library1, &bbs_name, &sysop_first, &sysop_last, &library5,
                                    &max_games, &ascii_bulletin, &ansi_bulletin}) {
      text += *line + "\r\n";
    }
    for (const std::string& line : chat_lines) text += line + "\r\n";
    return text;
  }
};

}  // namespace marvolen::testing
