#include "common/extension_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/ini_file.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

TEST(IniFile, HeadersSettingsCommentsAndLineEnds) {
  const IniText ini = ParseIni(
      "; a comment\r\n"
      "# another\n"
      "  [History]  \r"
      "Keep = Yes\r\n"
      "archive=  games/ARCHIVE.PDN   ; where the games go\r\n"
      "quoted = \"a ; b # c\"  ; comment after quotes\n"
      "nospace=a;b#c\n"
      "empty =\n"
      "\t\n"
      "[ web ] ; trailing comment\n"
      "last = line without end");
  // Section and setting names come out in lower case, while values keep their case.
  EXPECT_EQ(ini.headers, (std::vector<IniHeader>{{3, "history"}, {10, "web"}}));
  // A ; or # starts a comment only after a blank and outside quotes. So the archive value loses
  // its comment, "a ; b # c" survives in quotes, and a;b#c survives without them. A name with
  // nothing after the equals sign is still a setting, with an empty value.
  EXPECT_EQ(ini.settings, (std::vector<IniSetting>{
                              {4, "history", "keep", "Yes"},
                              {5, "history", "archive", "games/ARCHIVE.PDN"},
                              {6, "history", "quoted", "a ; b # c"},
                              {7, "history", "nospace", "a;b#c"},
                              {8, "history", "empty", ""},
                              {11, "web", "last", "line without end"},
                          }));
  EXPECT_TRUE(ini.malformed.empty());
}

TEST(IniFile, LinesThatAreNeitherHeaderNorSetting) {
  // Four ways to be malformed: a header that is never closed, no equals sign, an empty name, and
  // text after the closing bracket that is not a comment. The [web] in the last line must not open
  // a section.
  const IniText ini = ParseIni("[history\nno equals sign\n= value without name\n[web] junk\n");
  EXPECT_TRUE(ini.headers.empty());
  EXPECT_TRUE(ini.settings.empty());
  // Stops the test on a wrong count, because the lines below index up to element 3.
  ASSERT_EQ(ini.malformed.size(), 4u);
  EXPECT_EQ(ini.malformed[0], (IniMalformedLine{1, "[history"}));
  EXPECT_EQ(ini.malformed[3], (IniMalformedLine{4, "[web] junk"}));
}

TEST(ExtensionSettings, HistorySettingsAndTheirProblems) {
  struct Case {
    const char* text;
    HistorySettings expected;
    std::vector<std::string> problems;
  } cases[] = {
      {"", {}, {}},
      {"[history]\nkeep = yes\narchive = MARVOLEN.PDN\n", {true, "MARVOLEN.PDN"}, {}},
      {"[HISTORY]\r\nKEEP = ON\r\n", {true, ""}, {}},
      {"[history]\nkeep = no\n", {false, ""}, {}},
      {"[history]\nkeep = maybe\n",
       {},
       {"MARVOLEN.INI line 2: [history] keep = \"maybe\" is not yes or no, ignored"}},
      {"[history]\narchive =\n",
       {},
       {"MARVOLEN.INI line 2: [history] archive = \"\" is not a file name, ignored"}},
      {"[history]\nkep = yes\nkeep = yes\n",
       {true, ""},
       {"MARVOLEN.INI line 2: unknown setting [history] kep, ignored"}},
      {"keep = yes\n[history]\n",
       {},
       {"MARVOLEN.INI line 1: \"keep\" comes before any [section], ignored"}},
      {"[histroy]\nkeep = yes\nmore = 1\n[history]\nkeep = yes\n",
       {true, ""},
       {"MARVOLEN.INI line 1: unknown section [histroy], its settings are ignored"}},
      {"[history]\nkeep = yes\nkeep = no\n",
       {false, ""},
       {"MARVOLEN.INI line 3: [history] keep is set again; this line counts"}},
      {"[history]\nkeep yes\n", {}, {"MARVOLEN.INI line 2: not a setting (\"keep yes\"), ignored"}},
      // The room for the other extensions: known sections whose names come with them.
      {"[web]\n[rules]\n[computer]\n[interbbs]\n", {}, {}},
  };
  // Empty braces in expected stand for the defaults. A bad value or an unknown name costs only its
  // own line: after kep = yes, the keep = yes below it still counts. An unknown section gives one
  // problem for its header and none for the settings under it, so [histroy] with two settings adds
  // a single line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const ExtensionSettings settings = ReadExtensionSettings(c.text, problems);
    EXPECT_EQ(settings.history, c.expected);
    EXPECT_EQ(problems, c.problems);
  }
}

TEST(ExtensionSettings, ComputerSettingsAndTheirProblems) {
  struct Case {
    const char* text;
    ComputerSettings expected;
    std::vector<std::string> problems;
  } cases[] = {
      {"", {1, false}, {}},
      {"[computer]\nlevel = 4\nanswer_pages = always\n", {4, true}, {}},
      {"[Computer]\r\nLevel = 1\r\nANSWER_PAGES = Random\r\n", {1, false}, {}},
      {"[computer]\nlevel = 2\nlevel = 3\n",
       {3, false},
       {"MARVOLEN.INI line 3: [computer] level is set again; this line counts"}},
      {"[computer]\nlevel = 0\nlevel = 5\nlevel = 2.5\nlevel = -1\nlevel =\n",
       {1, false},
       {"MARVOLEN.INI line 2: [computer] level = \"0\" is not a level from 1 to 4, ignored",
        "MARVOLEN.INI line 3: [computer] level = \"5\" is not a level from 1 to 4, ignored",
        "MARVOLEN.INI line 4: [computer] level = \"2.5\" is not a level from 1 to 4, ignored",
        "MARVOLEN.INI line 5: [computer] level = \"-1\" is not a level from 1 to 4, ignored",
        "MARVOLEN.INI line 6: [computer] level = \"\" is not a level from 1 to 4, ignored"}},
      {"[computer]\nanswer_pages = yes\n",
       {1, false},
       {"MARVOLEN.INI line 2: [computer] answer_pages = \"yes\" is not always or random, "
        "ignored"}},
  };
  // The defaults are level 1 and no answering of pages every time. When level is accepted twice
  // the later line wins and is reported, so 2 then 3 gives 3. Five rejected levels give five
  // problems but no "set again" line, since none of them was ever set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const ExtensionSettings settings = ReadExtensionSettings(c.text, problems);
    EXPECT_EQ(settings.computer, c.expected);
    EXPECT_EQ(problems, c.problems);
  }
}

TEST(ExtensionSettings, TheComputersSeatInStoredGames) {
  struct Case {
    const char* text;
    bool stored_games;
    std::string name;
    std::vector<std::string> problems;
  } cases[] = {
      {"", false, "THE COMPUTER", {}},
      {"[computer]\nstored_games = yes\nname = Deep Thought\n", true, "Deep Thought", {}},
      {"[computer]\nname = ABCDEFGHIJKLMNOPQRSTUVWXY\n", false, "ABCDEFGHIJKLMNOPQRSTUVWXY", {}},
      {"[computer]\nstored_games = maybe\nname = ABCDEFGHIJKLMNOPQRSTUVWXYZ\nname = **\n",
       false,
       "THE COMPUTER",
       {"MARVOLEN.INI line 2: [computer] stored_games = \"maybe\" is not yes or no, ignored",
        "MARVOLEN.INI line 3: [computer] name = \"ABCDEFGHIJKLMNOPQRSTUVWXYZ\" is not a name of 1 "
        "to 25 characters, ignored",
        "MARVOLEN.INI line 4: [computer] name = \"**\" is not a name of 1 to 25 characters, "
        "ignored"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const ExtensionSettings settings = ReadExtensionSettings(c.text, problems);
    EXPECT_EQ(settings.computer.stored_games, c.stored_games);
    EXPECT_EQ(settings.computer.name, c.name);
    EXPECT_EQ(problems, c.problems);
  }
}

TEST(ExtensionSettings, FilesSettingsAndTheirProblems) {
  struct Case {
    const char* text;
    bool links;
    std::vector<std::string> problems;
  } cases[] = {
      {"", false, {}},
      {"[files]\nlinks = yes\n", true, {}},
      {"[FILES]\r\nLinks = Off\r\n", false, {}},
      {"[files]\nlinks = log\n",
       false,
       {"MARVOLEN.INI line 2: [files] links = \"log\" is not yes or no, ignored"}},
  };
  // Only the links member is compared. The word log is not a yes or no, so links keeps its default
  // of false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const ExtensionSettings settings = ReadExtensionSettings(c.text, problems);
    EXPECT_EQ(settings.files.links, c.links);
    EXPECT_EQ(problems, c.problems);
  }
}

TEST(ExtensionSettings, RatingsAreKeptOnlyWhenTheSectionSaysSo) {
  struct Case {
    const char* text;
    bool keep;
    std::vector<std::string> problems;
  } cases[] = {
      {"", false, {}},
      {"[Ratings]\nKEEP = on\n", true, {}},
      {"[ratings]\nkeep = glicko\nshow = yes\n",
       false,
       {"MARVOLEN.INI line 2: [ratings] keep = \"glicko\" is not yes or no, ignored",
        "MARVOLEN.INI line 3: unknown setting [ratings] show, ignored"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    EXPECT_EQ(ReadExtensionSettings(c.text, problems).ratings.keep, c.keep);
    EXPECT_EQ(problems, c.problems);
  }
}

TEST(ExtensionSettings, WebSectionNamesThePageAndItsRefresh) {
  struct Case {
    const char* text;
    WebSettings expected;
    std::vector<std::string> problems;
  } cases[] = {
      {"[web]\nhtml_bulletin = /srv/www/bbs/marvolen.html\nrefresh = 300\n",
       {"/srv/www/bbs/marvolen.html", 300},
       {}},
      {"[WEB]\r\nHTML_Bulletin = \"web/games page.html\"\r\nrefresh = 0\r\n",
       {"web/games page.html", 0},
       {}},
      {"[web]\nrefresh = 86400\n", {"", 86400}, {}},
      {"[web]\nhtml_bulletin =\nrefresh = 86401\nrefresh = 5m\n",
       {},
       {"MARVOLEN.INI line 2: [web] html_bulletin = \"\" is not a file name, ignored",
        "MARVOLEN.INI line 3: [web] refresh = \"86401\" is not a number of seconds from 0 to "
        "86400, ignored",
        "MARVOLEN.INI line 4: [web] refresh = \"5m\" is not a number of seconds from 0 to 86400, "
        "ignored"}},
      {"[web]\nhtml = x.html\n", {}, {"MARVOLEN.INI line 2: unknown setting [web] html, ignored"}},
  };
  // Both ends of the refresh range are accepted: 0 and 86400 pass, 86401 does not, and neither
  // does 5m with its unit. Quotes come off the page name while its blank and its case stay. A
  // relative path is fine here, unlike for the directories of the [interbbs] section.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const ExtensionSettings settings = ReadExtensionSettings(c.text, problems);
    EXPECT_EQ(settings.web, c.expected);
    EXPECT_EQ(problems, c.problems);
  }
}

TEST(ExtensionSettings, RulesSettingsAndTheirProblems) {
  auto bad_days = [](int line, const std::string& value) {
    return "MARVOLEN.INI line " + std::to_string(line) + ": [rules] days_per_move = \"" + value +
           "\" is not a number from 0 to 44, ignored";
  };
  struct Case {
    const char* text;
    RulesSettings expected;
    std::vector<std::string> problems;
  } cases[] = {
      {"", {false, 0}, {}},
      {"[rules]\ndraw_offers = yes\ndays_per_move = 3\n", {true, 3}, {}},
      {"[rules]\nno_move_loses = yes\n", {false, 0, true}, {}},
      {"[rules]\nKeep_Move_On_Hangup = on\n", {false, 0, false, true}, {}},
      {"[rules]\nno_move_loses = sometimes\n",
       {false, 0, false},
       {"MARVOLEN.INI line 2: [rules] no_move_loses = \"sometimes\" is not yes or no, ignored"}},
      {"[Rules]\r\nDraw_Offers = Off\r\nDAYS_PER_MOVE = 0\r\n", {false, 0}, {}},
      {"[rules]\ndays_per_move = 1\ndays_per_move = 44\n",
       {false, 44},
       {"MARVOLEN.INI line 3: [rules] days_per_move is set again; this line counts"}},
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one file text over two lines
      {"[rules]\ndays_per_move = 45\ndays_per_move = -1\ndays_per_move = 2.5\n"
       "days_per_move =\ndraw_offers = maybe\n",
       {false, 0},
       {bad_days(2, "45"), bad_days(3, "-1"), bad_days(4, "2.5"), bad_days(5, ""),
        "MARVOLEN.INI line 6: [rules] draw_offers = \"maybe\" is not yes or no, ignored"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const ExtensionSettings settings = ReadExtensionSettings(c.text, problems);
    EXPECT_EQ(settings.rules, c.expected);
    EXPECT_EQ(problems, c.problems);
  }
}

// Who passes packets on between links: unset, a board with no hub and several links (the hub of
// a star); relay = no for a board among boards all linked to each other; relay = yes forces it.
TEST(ExtensionSettings, TheRelaySettingDecidesWhoPassesPacketsOn) {
  const std::string links =
      "[interbbs]\nlink = 21:1/100 0123456789abcdef\nlink = 21:1/102 0123456789abcdef\n";
  struct Case {
    std::string text;
    bool passes_on;
    std::vector<std::string> problems;
  } cases[] = {
      {links, true, {}},
      {links + "relay = no\n", false, {}},
      {links + "hub = 21:1/100\n", false, {}},
      {links + "hub = 21:1/100\nrelay = yes\n", true, {}},
      {"[interbbs]\nlink = 21:1/100 0123456789abcdef\n", false, {}},
      {links + "relay = sometimes\n",
       true,
       {"MARVOLEN.INI line 4: [interbbs] relay = \"sometimes\" is not yes or no, ignored"}},
  };
  // Two links without a hub pass packets on by default; naming a hub or having a single link turns
  // that off. An explicit relay value overrides the default in either direction. The rejected word
  // "sometimes" counts as unset, so the two links still give true.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const ExtensionSettings settings = ReadExtensionSettings(c.text, problems);
    EXPECT_EQ(settings.interbbs.PassesPacketsOn(), c.passes_on);
    EXPECT_EQ(problems, c.problems);
  }
}

TEST(ExtensionSettings, InterBbsSettingsAndTheirProblems) {
  const std::string secret_a = "0123456789abcdef";  // the shortest secret taken
  // At 64 characters this is the longest secret taken.
  const std::string secret_b = std::string(64, 'S');
  // The expected result of the complete section. The links stand in file order, and the second is
  // separated from its secret by a tab and blanks in the text.
  InterBbsSettings full;
  full.league = "DRAUGHTNET";
  full.address = FtnAddress{21, 1, 101};
  full.links = {{{21, 1, 100}, secret_a}, {{2, 5020, 0}, secret_b}};
  full.hub = FtnAddress{21, 1, 100};
  full.outbound = "/var/spool/ftn/marvolen/out";
  full.inbound = "/var/spool/ftn/marvolen/in";
  // This ending and the next are shared by several expected messages, so a change of wording is
  // made here once.
  const std::string address_rule = "is not an address zone:net/node, ignored";
  const std::string name_rule = "is not a name of letters, digits, - and _ (at most 20), ignored";
  struct Case {
    std::string text;
    InterBbsSettings expected;
    std::vector<std::string> problems;
  } cases[] = {
      {"", {}, {}},
      {"[interbbs]\nleague = DRAUGHTNET\naddress = 21:1/101\nlink = 21:1/100 " + secret_a +
           "\nlink = 2:5020/0\t  " + secret_b +
           "\nhub = 21:1/100\noutbound = /var/spool/ftn/marvolen/out\n"
           "inbound = /var/spool/ftn/marvolen/in\n",
       full,
       {}},
      {"[interbbs]\nleague = DRAUGHT NET\nleague = " + std::string(21, 'L') +
           "\naddress = 21:1/101.5\nhub = 21/101\noutbound = out\ninbound =\n",
       {},
       {"MARVOLEN.INI line 2: [interbbs] league = \"DRAUGHT NET\" " + name_rule,
        "MARVOLEN.INI line 3: [interbbs] league = \"" + std::string(21, 'L') + "\" " + name_rule,
        "MARVOLEN.INI line 4: [interbbs] address = \"21:1/101.5\" " + address_rule,
        "MARVOLEN.INI line 5: [interbbs] hub = \"21/101\" " + address_rule,
        "MARVOLEN.INI line 6: [interbbs] outbound = \"out\" is not an absolute path, ignored",
        "MARVOLEN.INI line 7: [interbbs] inbound = \"\" is not an absolute path, ignored"}},
  };
  // In the last case every line is refused, so the settings must equal the defaults. The league
  // name fails once for its blank and once for being 21 characters long, one over the limit. The
  // address fails for its .5 ending, the hub for lacking the colon, and the directories for not
  // starting at the root.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const ExtensionSettings settings = ReadExtensionSettings(c.text, problems);
    EXPECT_EQ(settings.interbbs, c.expected);
    EXPECT_EQ(problems, c.problems);
  }
}

// A link's secret never reaches the log, however the line is mistyped; a second link line is
// one more link, not the first one "set again".
TEST(ExtensionSettings, InterBbsSecretsAreNeverInAProblemLine) {
  const std::string secret = "Sup3rSecretLinkKey";
  const std::string text = "[interbbs]\nlink = 21:1/100 " + secret + "\nlink = 21:1/100 " + secret +
                           "-again" + "\nlink = 21:1/102 short\nlink = 21:1/103\nlink = " + secret +
                           "\nlink = 21:1/104 " + secret + "\x7f" + "\nlink 21:1/105 " + secret +
                           "\n";
  std::vector<std::string> problems;
  const ExtensionSettings settings = ReadExtensionSettings(text, problems);
  ASSERT_EQ(settings.interbbs.links.size(), 1u);
  EXPECT_EQ(settings.interbbs.links[0].secret, secret);
  const std::string shape = "is not an address zone:net/node and a secret of 16 to 64 characters";
  const std::string hidden = "not shown: [interbbs] lines may hold secrets";
  const std::string again = "is not a new link (that board is linked already), ignored";
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "MARVOLEN.INI line 3: [interbbs] link = \"(not shown)\" " + again,
                "MARVOLEN.INI line 4: [interbbs] link = \"(not shown)\" " + shape + ", ignored",
                "MARVOLEN.INI line 5: [interbbs] link = \"(not shown)\" " + shape + ", ignored",
                "MARVOLEN.INI line 6: [interbbs] link = \"(not shown)\" " + shape + ", ignored",
                "MARVOLEN.INI line 7: [interbbs] link holds a control character, ignored",
                "MARVOLEN.INI line 8: not a setting (\"" + hidden + "\"), ignored",
            }));
  for (const std::string& line : problems) {
    EXPECT_THAT(line, Not(HasSubstr("Secret"))) << line;
  }
}

// The section as a whole: league play needs a league, an address and a link; the hub is one of
// the links; the board never links to itself; binkd's two directories are named.
TEST(ExtensionSettings, InterBbsSectionAsAWhole) {
  // A valid link line and the two directories, kept apart so that a case can leave out either one.
  const std::string link = "link = 21:1/100 0123456789abcdef\n";
  const std::string dirs = "outbound = /o\ninbound = /i\n";
  const struct {
    std::string text;
    bool on;
    std::vector<std::string> problems;
  } cases[] = {
      {"", false, {}},
      {"[interbbs]\n", false, {}},
      {"[interbbs]\nleague = L\naddress = 21:1/101\n" + link + dirs, true, {}},
      {"[interbbs]\n" + link,
       false,
       {"MARVOLEN.INI: [interbbs] has no league address, league play stays off"}},
      {"[interbbs]\nleague = L\naddress = 21:1/101\n" + dirs,
       false,
       {"MARVOLEN.INI: [interbbs] has no link, league play stays off"}},
      {"[interbbs]\nleague = L\naddress = 21:1/100\nhub = 21:1/9\n" + link,
       true,
       {"MARVOLEN.INI: [interbbs] link 21:1/100 is this board's own address",
        "MARVOLEN.INI: [interbbs] hub 21:1/9 is not one of the links",
        "MARVOLEN.INI: [interbbs] needs outbound and inbound, the directories binkd uses"}},
  };
  // An empty section is simply off and draws no complaint. A missing address or link keeps league
  // play off, and that is then the only problem listed: the link-only case also lacks directories
  // but does not say so. The last case has three faults that are reported while league play stays
  // on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const InterBbsSettings settings = ReadExtensionSettings(c.text, problems).interbbs;
    // Each line is valid by itself, so reading reports nothing; the faults appear only when the
    // section is judged as a whole below.
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(settings.LeaguePlayOn(), c.on);
    EXPECT_EQ(InterBbsProblems(settings), c.problems);
  }
}

TEST(ExtensionSettings, ProblemLinesAreInLineOrderPrintableShortAndCapped) {
  std::string text = "[web\x1b[2J]\n[history]\nkeep = \xff" + std::string(100, 'x') + "\n";
  std::vector<std::string> problems;
  ReadExtensionSettings(text, problems);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0],
            "MARVOLEN.INI line 1: unknown section [web [2j], its settings are ignored");
  EXPECT_EQ(problems[1], "MARVOLEN.INI line 3: [history] keep = \" " + std::string(39, 'x') +
                             "...\" is not yes or no, ignored");

  std::string many = "[history]\n";
  for (int i = 0; i < 25; ++i) many += "bad line\n";
  problems.clear();
  ReadExtensionSettings(many, problems);
  ASSERT_EQ(problems.size(), 11u);
  EXPECT_EQ(problems[0], "MARVOLEN.INI line 2: not a setting (\"bad line\"), ignored");
  EXPECT_EQ(problems[10], "MARVOLEN.INI: 15 more problems not listed");
}

// A value with a control character in it is ignored whatever the setting, the line naming the
// setting and never the value; a tab is a blank, so a link may still use one.
TEST(ExtensionSettings, ValuesWithControlCharactersAreIgnored) {
  using namespace std::string_literals;
  const std::string secret = "0123456789abcdef";
  struct Case {
    std::string text;
    std::string problem;  // empty: taken
  } cases[] = {
      {"[web]\nhtml_bulletin = MAR\0VOLEN.HTM\n"s,
       "MARVOLEN.INI line 2: [web] html_bulletin holds a control character, ignored"},
      {"[web]\nhtml_bulletin = \"MARVOLEN.HTM\0\"\n"s,
       "MARVOLEN.INI line 2: [web] html_bulletin holds a control character, ignored"},
      {"[history]\n\nkeep = y\x1b[2Jes\r\n",
       "MARVOLEN.INI line 3: [history] keep holds a control character, ignored"},
      {"[rules]\ndraw_offers = yes\x7f\n",
       "MARVOLEN.INI line 2: [rules] draw_offers holds a control character, ignored"},
      {"[interbbs]\nlink = 21:1/100 " + secret + "\x01\n",
       "MARVOLEN.INI line 2: [interbbs] link holds a control character, ignored"},
      {"[interbbs]\ninbound = /in\x08\n",
       "MARVOLEN.INI line 2: [interbbs] inbound holds a control character, ignored"},
      {"[interbbs]\nlink = 21:1/100\t" + secret + "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PrintableText(c.text));
    std::vector<std::string> problems;
    const ExtensionSettings settings = ReadExtensionSettings(c.text, problems);
    if (c.problem.empty()) {
      EXPECT_TRUE(problems.empty()) << problems[0];
      EXPECT_EQ(settings.interbbs.links.size(), 1u);
      continue;
    }
    EXPECT_EQ(settings, ExtensionSettings{});
    EXPECT_EQ(problems, std::vector<std::string>{c.problem});
  }
}

TEST(ExtensionSettings, TheFileMissingIsTheClassicDoorAndUnreadableIsOneProblem) {
  std::vector<std::string> problems;
  // A missing file is an ordinary case: default settings and no problem line. Another error, such
  // as kDeviceIoError below, also gives the defaults but is reported once with its number.
  EXPECT_EQ(ExtensionSettingsFromFile(Error{kFileNotFound, "gone"}, problems), ExtensionSettings{});
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(ExtensionSettingsFromFile(Error{kDeviceIoError, "EIO"}, problems), ExtensionSettings{});
  EXPECT_EQ(problems, std::vector<std::string>{
                          "MARVOLEN.INI cannot be read (error 57), every extension stays off"});
}

TEST(ExtensionSettings, ValueForms) {
  struct YesNo {
    const char* text;
    bool ok;
    bool value;
  } yes_no[] = {{"yes", true, true},  {"YES", true, true},    {"True", true, true},
                {"on", true, true},   {"1", true, true},      {"no", true, false},
                {"OFF", true, false}, {"false", true, false}, {"0", true, false},
                {"", false, false},   {"y", false, false},    {"yes!", false, false}};
  for (const YesNo& c : yes_no) {
    SCOPED_TRACE(c.text);
    // Starts as the opposite of the expected value, so a parser that returns true without writing
    // the result is caught.
    bool out = !c.value;
    EXPECT_EQ(ParseYesNo(c.text, out), c.ok);
    // The output is looked at only after success; for a refused text this test makes no demand on
    // it.
    if (c.ok) {
      EXPECT_EQ(out, c.value);
    }
  }
  struct Number {
    const char* text;
    bool ok;
  } numbers[] = {{"1", true},   {"44", true},  {"0", false},
                 {"45", false}, {"", false},   {"-3", false},
                 {"+3", false}, {"3 ", false}, {"99999999999999999999", false}};
  // Only plain digits are taken: a sign, a trailing blank or an empty text is refused, as are 0
  // and 45, just outside the limits of 1 and 44. The twenty nines are too large for a 64-bit
  // integer and must be refused, not wrapped into range.
  for (const Number& c : numbers) {
    SCOPED_TRACE(c.text);
    // A value outside 1 to 44 that no accepted text could produce. Finding it unchanged after a
    // refusal proves that the output was not touched, so a caller can keep its default there.
    int out = -7;
    EXPECT_EQ(ParseWholeNumber(c.text, 1, 44, out), c.ok);
    if (!c.ok) {
      EXPECT_EQ(out, -7);
    }
  }
}

// The shipped sample is read without a single problem line and turns every extension on.
TEST(ExtensionSettings, TheSampleFileTurnsEveryExtensionOnWithoutAProblem) {
  std::ifstream in(std::string(MARVOLEN_SAMPLES) + "/MARVOLEN.INI", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> problems;
  const ExtensionSettings settings = ReadExtensionSettings(text, problems);
  EXPECT_EQ(problems, std::vector<std::string>{});
  EXPECT_TRUE(settings.history.keep);
  EXPECT_FALSE(settings.history.archive.empty());
  EXPECT_TRUE(settings.rules.no_move_loses);
  EXPECT_TRUE(settings.rules.keep_move_on_hangup);
  EXPECT_EQ(settings.computer.level, 4);
  EXPECT_TRUE(settings.computer.answer_pages);
  EXPECT_FALSE(settings.web.html_bulletin.empty());
  EXPECT_GT(settings.web.refresh, 0);
  EXPECT_TRUE(settings.ratings.keep);
  // Every setting line has a comment line just above it.
  const IniText ini = ParseIni(text);
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  for (const IniSetting& setting : ini.settings) {
    SCOPED_TRACE(setting.name);
    ASSERT_GE(setting.line, 2);
    const std::string& above = lines[static_cast<std::size_t>(setting.line - 2)];
    EXPECT_TRUE(!above.empty() && (above[0] == ';' || above[0] == '#')) << above;
  }
}

}  // namespace
}  // namespace marvolen
