/*
 * Checks the scoreboard file from the appends that write it to the readers that show it: the Hall
 * of Fame, the latest results and the line parser. Nearly all comparisons are of exact bytes, line
 * ends included, in a temporary directory. One rule runs through the tests: a result counts only
 * as a whole line. An append first ends a line that was cut short, and the readers leave such a
 * line out and tell its number.
 */
#include "publish/scoreboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/error_numbers.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/publish/publish_fixture.h"

namespace marvolen {
namespace {

using testing::PublishFixture;
using testing::TempDir;

class ScoreboardTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
};

TEST_F(ScoreboardTest, AppendsResultAndSeparatorLines) {
  // The date is given as month, day and year and written with two digits for the first two, so 3,
  // 15, 1991 becomes 03-15-1991.
  ASSERT_TRUE(AppendWinLine(*files, "ALPHA", "BRAVO", 23, Date{3, 15, 1991}).ok());
  EXPECT_EQ(dir.Read(kScoreboardFileName),
            "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n");
  ASSERT_TRUE(AppendDefaultLine(*files, "CHARLIE", "DELTA", Date{3, 16, 1991}).ok());
  ASSERT_TRUE(AppendWinLine(*files, "JOHN DOE", "JANE ROE", 0, Date{12, 1, 2026}).ok());
  // The first entry must still be there byte for byte: each append adds its result line and
  // separator at the end.
  EXPECT_EQ(dir.Read(kScoreboardFileName),
            "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n"
            "CHARLIE won the game Vs. DELTA by default on 03-16-1991\r\n-----\r\n"
            "JOHN DOE beat JANE ROE on 12-01-2026 in 0 moves!\r\n-----\r\n");
}

// A result line cut short (a full disk, or a power cut before its append reached the disk) is
// ended before the next result, so that one is whole on a line of its own.
TEST_F(ScoreboardTest, ANewResultNeverContinuesALineCutShort) {
  // The after text is what the old content must become before the new result is added. Text
  // without an end gets CR LF, a lone CR gets just its LF, and a whole line or an empty file gets
  // nothing, so no blank line appears.
  struct Row {
    const char* before;
    const char* after;
  } rows[] = {
      {"ALPHA beat BRAVO on 03-15-1991 in 2", "ALPHA beat BRAVO on 03-15-1991 in 2\r\n"},
      {"ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r",
       "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n"},
      {"ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n",
       "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n"},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before);
    dir.Write(kScoreboardFileName, row.before);
    ASSERT_TRUE(AppendDefaultLine(*files, "CHARLIE", "DELTA", Date{3, 16, 1991}).ok());
    EXPECT_EQ(dir.Read(kScoreboardFileName),
              std::string(row.after) +
                  "CHARLIE won the game Vs. DELTA by default on 03-16-1991\r\n-----\r\n");
  }
}

// Each control character becomes one space: CR and LF leave two before the dashes, and ESC leaves
// one before "[2J". Kept as they were, the CR LF in the first name would split the result and put
// a false separator at the start of the next line.
TEST_F(ScoreboardTest, ControlCharactersInNamesCannotBreakTheLinePairs) {
  ASSERT_TRUE(AppendWinLine(*files, "EVIL\r\n-----", "X\x1b[2J", 5, Date{1, 2, 2027}).ok());
  EXPECT_EQ(dir.Read(kScoreboardFileName),
            "EVIL  ----- beat X [2J on 01-02-2027 in 5 moves!\r\n-----\r\n");
}

// The spaces are half of what is left of 80 columns. Width 29 leaves 51, and 25.5 becomes 26;
// width 79 leaves 1, and 0.5 becomes 1. The width is unsigned, so 80 minus 81 would wrap to a huge
// number if wide text were not caught first.
TEST(CentringTest, RoundsAHalfUpAndNeverGoesNegative) {
  struct Row {
    std::size_t width;
    int spaces;
  } rows[] = {{29, 26}, {16, 32}, {17, 32}, {0, 40}, {79, 1}, {80, 0}, {81, 0}, {200, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    EXPECT_EQ(CentringSpaces(row.width), row.spaces);
  }
}

TEST_F(ScoreboardTest, HallOfFameMatchesTheGoldenFileOfEachLayout) {
  dir.Write(kScoreboardFileName, PublishFixture("scoreboard.scr"));
  struct Row {
    HallOfFameLayout layout;
    const char* golden;
  } rows[] = {
      {HallOfFameLayout::kDoorAscii, "hof_door_ascii.txt"},
      {HallOfFameLayout::kDoorAnsi, "hof_door_ansi.txt"},
      {HallOfFameLayout::kMaintenanceAscii, "hof_maintenance_ascii.txt"},
      {HallOfFameLayout::kMaintenanceAnsi, "hof_maintenance_ansi.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.golden);
    // The text already in the bulletin must survive, since the Hall of Fame is appended to it.
    std::string bulletin = "before";
    auto written = WriteHallOfFame(*files, bulletin, row.layout, "The Night Owl BBS");
    ASSERT_TRUE(written.ok());
    EXPECT_TRUE(*written);
    EXPECT_EQ(bulletin, "before" + PublishFixture(row.golden));
  }
}

// The returned flag tells a missing scoreboard from an empty one. Both are successes, but without
// the file the bulletin stays untouched, while an empty file still gives the heading.
TEST_F(ScoreboardTest, MissingScoreboardWritesNothingAndEmptyOneOnlyTheHeading) {
  std::string bulletin = "closing rule\r\n";
  auto written =
      WriteHallOfFame(*files, bulletin, HallOfFameLayout::kMaintenanceAscii, "The Night Owl BBS");
  ASSERT_TRUE(written.ok());
  EXPECT_FALSE(*written);
  EXPECT_EQ(bulletin, "closing rule\r\n");

  dir.Write(kScoreboardFileName, "");
  // The same bulletin is used again without clearing it; the first call left it as it was, so the
  // closing rule is still all it holds.
  written =
      WriteHallOfFame(*files, bulletin, HallOfFameLayout::kMaintenanceAscii, "The Night Owl BBS");
  ASSERT_TRUE(written.ok());
  EXPECT_TRUE(*written);
  EXPECT_EQ(bulletin, "closing rule\r\n" + PublishFixture("hof_empty_maintenance_ascii.txt"));
}

TEST_F(ScoreboardTest, CopiesEveryLineWithACrLfEnd) {
  struct Row {
    const char* scoreboard;
    const char* copied;
  } rows[] = {
      {"A\r\n-----\r\n", "A\r\n-----\r\n"},
      {"A\n-----\n", "A\r\n-----\r\n"},
      {"A\r\n-----", "A\r\n-----\r\n"},
      {"A\r\n\r\nB\r\n", "A\r\n\r\nB\r\n"},
      {"\r\n", "\r\n"},
  };
  // Whole results: a line that is not one is left out (see below).
  auto results = [](std::string text) {
    // Each A or B stands for a whole result line. After a replacement the position moves to the
    // last inserted character, so the search goes on behind it; otherwise the A in ALPHA would be
    // replaced again without end.
    for (std::size_t at = text.find_first_of("AB"); at != std::string::npos;
         at = text.find_first_of("AB", at + 1)) {
      const std::string line = text[at] == 'A' ? "ALPHA beat BRAVO on 03-15-1991 in 23 moves!"
                                               : "CHARLIE won the game Vs. DELTA by default on "
                                                 "03-16-1991";
      text.replace(at, 1, line);
      at += line.size() - 1;
    }
    return text;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scoreboard);
    dir.Write(kScoreboardFileName, results(row.scoreboard));
    std::string bulletin;
    ASSERT_TRUE(WriteHallOfFame(*files, bulletin, HallOfFameLayout::kDoorAscii, "BBS").ok());
    // The heading ends in a rule of 78 bytes, and only what follows it is compared with the copied
    // lines.
    std::string rule = std::string(78, '\xC4') + "\r\n";
    std::size_t body = bulletin.find(rule);
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(bulletin.substr(body + rule.size()), results(row.copied));
  }
}

TEST_F(ScoreboardTest, LongScoreboardIsCopiedWholeAcrossReadPieces) {
  // Well over one read piece (64 KiB), with bare LF lines at and around the piece boundaries
  // and a last line without its end.
  std::string scoreboard, copied;
  for (int n = 0; n < 6000; ++n) {
    std::string line = "PLAYER " + std::to_string(n) + " beat SOMEONE on 12-01-2026 in 9 moves!";
    // Besides each thousandth line, a line is bare if it starts less than 60 bytes before a
    // multiple of 65536. At size 65500 the divisions give 0 and 1, so that line ends in LF alone.
    // A line with its end is at most 52 bytes long, so one that crosses a boundary is always
    // caught.
    bool bare = n % 1000 == 0 || scoreboard.size() / 65536 != (scoreboard.size() + 60) / 65536;
    scoreboard += line + (bare ? "\n" : "\r\n");
    copied += line + "\r\n";
  }
  scoreboard += "-----";
  copied += "-----\r\n";
  // Guards the test itself: if the lines were made shorter or fewer, the text might no longer
  // cross several piece boundaries.
  ASSERT_GT(scoreboard.size(), 3u * 65536);
  dir.Write(kScoreboardFileName, scoreboard);
  std::string bulletin;
  ASSERT_TRUE(WriteHallOfFame(*files, bulletin, HallOfFameLayout::kDoorAscii, "BBS").ok());
  std::string rule = std::string(78, '\xC4') + "\r\n";
  std::size_t body = bulletin.find(rule);
  ASSERT_NE(body, std::string::npos);
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of some 300,000 bytes
  // each.
  EXPECT_TRUE(bulletin.substr(body + rule.size()) == copied);
}

// A name of 90 characters is wider than the 80 columns, so it follows the colour sequence directly
// and is not cut.
TEST_F(ScoreboardTest, WideBbsNameGetsNoCentringSpaces) {
  dir.Write(kScoreboardFileName, "");
  std::string name(90, 'N');
  std::string bulletin;
  ASSERT_TRUE(WriteHallOfFame(*files, bulletin, HallOfFameLayout::kMaintenanceAnsi, name).ok());
  std::string start = " \r\n \r\n\x1b[0;36;1m" + name + "\r\n";
  EXPECT_EQ(bulletin.substr(0, start.size()), start);
}

TEST_F(ScoreboardTest, UnreadableScoreboardIsAnError) {
  // A directory in the file's place exists but cannot be read as a file. That must be an error,
  // unlike a missing scoreboard, and the bulletin must stay empty.
  ASSERT_EQ(::mkdir(dir.File(kScoreboardFileName).c_str(), 0755), 0);
  std::string bulletin;
  auto written = WriteHallOfFame(*files, bulletin, HallOfFameLayout::kDoorAscii, "BBS");
  EXPECT_FALSE(written.ok());
  EXPECT_EQ(bulletin, "");
}

// Every line the writers make reads back as the result it was made from; a line that is not a
// whole one (a power cut's prefix of a line or of the separator, a date cut short, anything else)
// is torn.
TEST(ResultLineTest, EveryResultReadsBackAndNothingElseIsOne) {
  // Each entry pairs with the text at the same index in lines. Kinds whose line has no move count
  // must hold 0 here, because the parsed result is compared as a whole. A rename has the old name
  // first.
  const std::vector<ScoreboardResult> results = {
      {ResultKind::kWin, "ALPHA", "BRAVO", "03-15-1991", 23},
      {ResultKind::kDefault, "CHARLIE", "DELTA", "03-16-1991", 0},
      {ResultKind::kDraw, "ECHO", "FOXTROT", "03-17-1991", 40},
      {ResultKind::kTime, "GOLF", "HOTEL", "03-18-1991", 12},
      {ResultKind::kWin, "ALICE", "BOB@Far BBS", "12-20-2026", 0},
      {ResultKind::kRename, "INDIA JONES", "INDIA SMITH", "03-19-1991", 0},
  };
  const char* lines[] = {
      "ALPHA beat BRAVO on 03-15-1991 in 23 moves!",
      "CHARLIE won the game Vs. DELTA by default on 03-16-1991",
      "ECHO and FOXTROT agreed a draw on 03-17-1991 after 40 moves!",
      "GOLF beat HOTEL on time on 03-18-1991 after 12 moves!",
      "ALICE beat BOB@Far BBS on 12-20-2026 in 0 moves!",
      "INDIA JONES was renamed INDIA SMITH on 03-19-1991",
  };
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(FormatResultLine(results[i]), lines[i]);
    EXPECT_EQ(ParseResultLine(lines[i]), results[i]);
    // A line split off at its LF still carries the CR, so the parser must accept it.
    EXPECT_EQ(ParseResultLine(std::string(lines[i]) + "\r"), results[i]);
    EXPECT_EQ(ClassifyScoreboardLine(lines[i]), ScoreboardLine::kResult);
    // Every shorter start of the line is torn.
    for (std::size_t cut = 1; cut < std::string_view(lines[i]).size(); ++cut) {
      // The cut starts at 1 because an empty line is blank, not torn. It stops one short of the
      // full length, so even a line that lacks just its last character, such as a date ending in
      // "199", must not pass.
      EXPECT_EQ(ClassifyScoreboardLine(std::string_view(lines[i]).substr(0, cut)),
                ScoreboardLine::kTorn)
          << cut;
    }
  }
  // The match is strict: a month needs two digits, a move count must be digits, and a rename needs
  // its "was". Three dashes are a torn separator, not a short one.
  struct Row {
    const char* line;
    ScoreboardLine kind;
  } rows[] = {
      {"-----", ScoreboardLine::kSeparator},
      {"-----\r", ScoreboardLine::kSeparator},
      {"", ScoreboardLine::kBlank},
      {"   \r", ScoreboardLine::kBlank},
      {"---", ScoreboardLine::kTorn},
      {"ALPHA,BRAVO,12-01-2026", ScoreboardLine::kTorn},
      {"A beat B on 3-15-1991 in 2 moves!", ScoreboardLine::kTorn},
      {"A beat B on 03-15-1991 in two moves!", ScoreboardLine::kTorn},
      {"A won B by default on 03-16-1991", ScoreboardLine::kTorn},
      // A win cut just before its move count ends in a date too, and is no rename.
      {"A beat B on 03-15-1991", ScoreboardLine::kTorn},
      {"A renamed B on 03-19-1991", ScoreboardLine::kTorn},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ClassifyScoreboardLine(row.line), row.kind);
  }
}

// A run killed after its result's append finds that line again whatever its date and move
// count, at the file's start or after a line end, never inside another line.
TEST(ResultLineTest, AResultIsFoundOnlyAtTheStartOfALine) {
  // The second row is found although its date and move count differ from these. The fourth has the
  // right players and date but is a plain win, without "on time", so the kind of result has to
  // match as well.
  const ScoreboardResult result{ResultKind::kTime, "GOLF", "HOTEL", "03-18-1991", 12};
  struct Row {
    const char* board;
    bool holds;
  } rows[] = {
      {"GOLF beat HOTEL on time on 03-18-1991 after 12 moves!\r\n", true},
      {"-----\r\nGOLF beat HOTEL on time on 01-02-2027 after 3 moves!\r\n", true},
      {"", false},
      {"GOLF beat HOTEL on 03-18-1991 in 12 moves!\r\n", false},
      {"BIG GOLF beat HOTEL on time on 03-18-1991 after 12 moves!\r\n", false},
      {"HOTEL beat GOLF on time on 03-18-1991 after 12 moves!\r\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.board);
    EXPECT_EQ(HoldsResultLineStart(row.board, result), row.holds);
  }
}

class LeftOutSink final : public ProgressSink {
 public:
  void Dot() override {}
  // The text is kept just as the reader hands it over, which lets the tests see whether a CR was
  // still on it.
  void LeftOut(int64_t number, std::string_view line) override {
    told.push_back(std::to_string(number) + ":" + std::string(line));
  }
  std::vector<std::string> told;
};

// What a power cut leaves: a line cut short at a sector boundary, which the next append ended
// before its own result, a separator cut short, and a torn last line not yet ended. The Hall of
// Fame and the web page's results read every whole result and leave the torn lines out, each told
// with its line number.
TEST_F(ScoreboardTest, ReadersLeaveATornLineOutAndTellIt) {
  dir.Write(kScoreboardFileName,
            "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n"
            "CHARLIE won the game Vs. DEL\r\n"
            "ECHO and FOXTROT agreed a draw on 03-17-1991 after 40 moves!\r\n---\r\n"
            "GOLF beat HOTEL on time on 03-18-1991 after 12 moves!\r\n-----\r\n"
            "INDIA beat JULIET on 03-1");
  LeftOutSink sink;
  std::string bulletin;
  ASSERT_TRUE(WriteHallOfFame(*files, bulletin, HallOfFameLayout::kDoorAscii, "BBS", &sink).ok());
  const std::string rule = std::string(78, '\xC4') + "\r\n";
  // The torn separator is dropped, not mended, so the GOLF line follows the ECHO line directly.
  EXPECT_EQ(bulletin.substr(bulletin.find(rule) + rule.size()),
            "ALPHA beat BRAVO on 03-15-1991 in 23 moves!\r\n-----\r\n"
            "ECHO and FOXTROT agreed a draw on 03-17-1991 after 40 moves!\r\n"
            "GOLF beat HOTEL on time on 03-18-1991 after 12 moves!\r\n-----\r\n");
  const std::vector<std::string> torn = {"3:CHARLIE won the game Vs. DEL\r", "5:---\r",
                                         "8:INDIA beat JULIET on 03-1"};
  EXPECT_EQ(sink.told, torn);

  LeftOutSink web;
  Result<LatestResults> latest = ReadLatestResults(*files, 5, &web);
  ASSERT_TRUE(latest.ok());
  // Just the results are counted, not their separators, and the list turns the file's order round.
  EXPECT_EQ(latest->total, 3);
  EXPECT_EQ(
      latest->newest_first,
      (std::vector<std::string>{"GOLF beat HOTEL on time on 03-18-1991 after 12 moves!",
                                "ECHO and FOXTROT agreed a draw on 03-17-1991 after 40 moves!",
                                "ALPHA beat BRAVO on 03-15-1991 in 23 moves!"}));
  EXPECT_EQ(web.told, (std::vector<std::string>{"3:CHARLIE won the game Vs. DEL", "5:---",
                                                "8:INDIA beat JULIET on 03-1"}));
  // The same line noted in two passes gives one message, without its CR, and taking the messages
  // empties the list.
  LeftOutLines once;
  for (int pass = 0; pass < 2; ++pass) once.Note(3, "CHARLIE won the game Vs. DEL\r");
  EXPECT_EQ(once.Take(), (std::vector<std::string>{"MARVOLEN.SCR line 3 is not a whole result - "
                                                   "left out: CHARLIE won the game Vs. DEL"}));
  EXPECT_TRUE(once.Take().empty());
}

// A result's line is written once: looked for from the size the scoreboard had when the result
// was decided, as a line of its own; the same text earlier in the file is another game's.
TEST_F(ScoreboardTest, AResultLineIsWrittenOnlyWhenItIsNotThereYet) {
  const ScoreboardResult win{ResultKind::kWin, "ALPHA", "BRAVO", "03-15-1991", 23};
  const std::string line = "ALPHA beat BRAVO on 03-15-1991 in 23 moves!";
  const std::string other = "CHARLIE won the game Vs. DELTA by default on 03-16-1991\r\n-----\r\n";
  const std::string whole = line + "\r\n-----\r\n";
  // A from of -1 means that no file is written at all. In the third row the search starts behind
  // the earlier copy, so the line is written again. Where the line is there but its end or
  // separator was cut, only the rest is added. Where the line itself was cut to "ALPHA beat BRAVO
  // on ", that piece is ended and the whole result follows it. In the last row 4000 lies far
  // beyond the 52 bytes of the file, and the line must still be found.
  struct Row {
    const char* what;
    std::string before;
    int64_t from;
    std::string after;
  } rows[] = {
      {"no scoreboard", "", -1, whole},
      {"there, others after it", other + whole + other, static_cast<int64_t>(other.size()),
       other + whole + other},
      {"the same text before the decision", whole + other, static_cast<int64_t>(whole.size()),
       whole + other + whole},
      {"its separator cut short", other + line + "\r\n--", static_cast<int64_t>(other.size()),
       other + whole},
      {"cut right after the line", other + line, static_cast<int64_t>(other.size()), other + whole},
      {"the line itself cut short", other + line.substr(0, 20), static_cast<int64_t>(other.size()),
       other + line.substr(0, 20) + "\r\n" + whole},
      {"the scoreboard edited shorter", whole, 4000, whole},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The file of the row before must go, or a row that stands for no scoreboard would find one.
    std::remove(dir.File(kScoreboardFileName).c_str());
    if (row.from >= 0) dir.Write(kScoreboardFileName, row.before);
    Result<bool> wrote = WriteResultLineOnce(*files, win, std::max<int64_t>(row.from, 0));
    ASSERT_TRUE(wrote.ok());
    // The flag is true whenever the file changed, even if just a cut separator was completed.
    EXPECT_EQ(*wrote, row.before != row.after);
    EXPECT_EQ(dir.Read(kScoreboardFileName), row.after);
  }
}

}  // namespace
}  // namespace marvolen
