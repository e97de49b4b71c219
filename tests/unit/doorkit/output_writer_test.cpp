#include "platform/doorkit/output_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/unit/doorkit/terminal_grid.h"

namespace marvolen {
namespace {

#define ESC "\x1b"
const std::string kFirstGreen = ESC "[0;1;32m";
const std::string kYellow = ESC "[33m";
const std::string kClear = ESC "[2J" ESC "[H";

int CountEscapes(const std::string& bytes) {
  int count = 0;
  for (char c : bytes) count += c == '\x1b' ? 1 : 0;
  return count;
}

TEST(OutputWriterTest, NoRedundantSequenceInARunOfOneColour) {
  OutputWriter writer(true, false);
  writer.Text("Now running", 2, 0);
  writer.Text(" on another", 2, 0);
  writer.LineEnd();
  writer.Text("great BBS", 2, 0);
  EXPECT_EQ(writer.Take(), kFirstGreen + "Now running on another\r\ngreat BBS");
}

TEST(OutputWriterTest, ExactlyOneShortSequencePerRealChange) {
  struct {
    const char* name;
    int color;
    int back;
    std::string sequence;
  } steps[] = {
      {"first: from a reset", 2, 0, kFirstGreen},
      {"same again", 2, 0, ""},
      {"colour only", 3, 0, kYellow},
      {"background on", 3, 1, ESC "[41m"},
      {"both", 7, 6, ESC "[37;46m"},
      {"background off", 7, 0, ESC "[49m"},
      {"out of range shows white", 9, 0, ""},
      {"magenta", 5, 0, ESC "[35m"},
  };
  OutputWriter writer(true, false);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    writer.Text("x", step.color, step.back);
    EXPECT_EQ(writer.Take(), step.sequence + "x");
  }
  writer.Text("", 1, 0);  // nothing shown: no colour sent either
  EXPECT_EQ(writer.Take(), "");
}

TEST(OutputWriterTest, PlainModeSendsNoEscapeByte) {
  OutputWriter writer(false, false);
  writer.Text("Red", 1, 0);
  writer.Text("Board", 7, 6);
  writer.Text("has \x1b[31m an escape", 3, 1);
  writer.LineEnd();
  writer.Clear();
  writer.Bell();
  std::string bytes = writer.Take();
  EXPECT_EQ(CountEscapes(bytes), 0);
  EXPECT_EQ(bytes, "RedBoardhas [31m an escape\r\n\f\a");
}

TEST(OutputWriterTest, SysopTextKeepsItsSequencesInColourAndLosesThemWholeInPlain) {
  struct {
    const char* name;
    std::string text;
    std::string colour;  // after the door's own green
    std::string plain;
  } cases[] = {
      {"colour and reset", ESC "[1;33mGold" ESC "[0m rules", ESC "[1;33mGold" ESC "[0m rules",
       "Gold rules"},
      {"no parameters, cursor moves", ESC "[HTop" ESC "[10;5H", ESC "[HTop" ESC "[10;5H", "Top"},
      {"intermediate byte", "a" ESC "[1 qb", "a" ESC "[1 qb", "ab"},
      {"an escape that starts no sequence", "lone " ESC " escape" ESC "(B", "lone  escape(B",
       "lone  escape(B"},
      {"cut short at the end", "end" ESC "[1;3", "end[1;3", "end[1;3"},
      {"other control bytes", "bell\a" ESC "[31mred\x01", "bell" ESC "[31mred", "bellred"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutputWriter colour(true, false);
    colour.TextWithSequences(c.text, 2, 0);
    EXPECT_EQ(colour.Take(), kFirstGreen + c.colour);
    OutputWriter plain(false, false);
    plain.TextWithSequences(c.text, 2, 0);
    EXPECT_EQ(plain.Take(), c.plain);
  }
}

// The sysop's colour holds across the sysop's lines; the door's own text starts from a reset.
TEST(OutputWriterTest, TheSysopsColourHoldsUntilTheDoorsNextText) {
  OutputWriter writer(true, false);
  writer.Text("a", 2, 0);
  writer.TextWithSequences(ESC "[35mb", 2, 0);
  writer.LineEnd();
  writer.TextWithSequences("still magenta", 2, 0);
  writer.LineEnd();
  writer.Text("c", 2, 0);
  writer.TextWithSequences("green again", 2, 0);
  EXPECT_EQ(writer.Take(),
            kFirstGreen + "a" ESC "[35mb\r\nstill magenta\r\n" + kFirstGreen + "cgreen again");
}

TEST(OutputWriterTest, ClearAndSwitchingColourOff) {
  OutputWriter writer(true, false);
  writer.Clear();
  writer.Text("a", 6, 0);
  writer.SetColor(false);
  writer.Text("b", 2, 0);
  writer.Clear();
  EXPECT_EQ(writer.Take(), kClear + ESC "[0;1;36ma" ESC "[mb\f");
  // The classic encoding's reset is the long one, and colour starts again from a reset.
  OutputWriter classic(true, false, OutputWriter::Encoding::kClassic);
  classic.Clear();
  classic.Text("a", 6, 0);
  classic.SetColor(false);
  classic.Text("b", 2, 0);
  classic.SetColor(true);
  classic.Text("c", 2, 0);
  EXPECT_EQ(classic.Take(), kClear + ESC "[0;1;36ma" ESC "[0mb" + kFirstGreen + "c");
}

TEST(OutputWriterTest, Cp437OrUtf8AtTheEdgeAndNever0xFF) {
  const std::string text = "\xCD\xC4\xFA \xFF|\t\x01";  // ═ ─ · blank, a tab and a control
  OutputWriter cp437(false, false);
  cp437.Text(text, 7, 0);
  EXPECT_EQ(cp437.Take(), "\xCD\xC4\xFA  | ");
  OutputWriter utf8(false, true);
  utf8.Text(text, 7, 0);
  EXPECT_EQ(utf8.Take(), "\xE2\x95\x90\xE2\x94\x80\xC2\xB7  | ");
}

TEST(OutputWriterTest, BlanksThatDrawNothingAreNotSent) {
  struct Step {
    enum { kText, kLineEnd, kReturn } kind;
    std::string text;
    int back = 0;
  };
  struct {
    const char* name;
    bool colour;
    std::vector<Step> steps;
    std::string bytes;  // after the clear
  } cases[] = {
      {"a long run over blank cells is a cursor move",
       true,
       {{Step::kText, "a          b", 0}},
       ESC "[0;1;37ma" ESC "[10Cb"},
      {"a short run stays blanks", true, {{Step::kText, "a    b", 0}}, ESC "[0;1;37ma    b"},
      {"trailing blanks are dropped",
       true,
       {{Step::kText, "ab     ", 0}, {Step::kLineEnd, "", 0}, {Step::kText, "  c", 0}},
       ESC "[0;1;37mab\r\n  c"},
      {"blanks in a background draw",
       true,
       {{Step::kText, "a", 0}, {Step::kText, "      ", 4}, {Step::kLineEnd, "", 0}},
       ESC "[0;1;37ma" ESC "[44m      \r\n"},
      {"blanks over drawn cells erase them",
       true,
       {{Step::kText, "prompt", 0},
        {Step::kReturn, "", 0},
        {Step::kText, "      ", 0},
        {Step::kReturn, "", 0}},
       ESC "[0;1;37mprompt\r      \r"},
      {"plain mode drops trailing blanks",
       false,
       {{Step::kText, "ab     ", 0},
        {Step::kLineEnd, "", 0},
        {Step::kText, "a          b   ", 0},
        {Step::kReturn, "", 0}},
       "ab\r\na          b\r"},
      {"a prompt's last blank is sent", true, {{Step::kText, "Move: ", 0}}, ESC "[0;1;37mMove: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutputWriter writer(c.colour, false);
    writer.Text("x", 7, 0);  // the attribute is known before the clear
    writer.Clear();
    writer.Take();
    for (const Step& step : c.steps) {
      if (step.kind == Step::kText) writer.Text(step.text, 7, step.back);
      if (step.kind == Step::kLineEnd) writer.LineEnd();
      if (step.kind == Step::kReturn) writer.CarriageReturn();
    }
    std::string expected = c.bytes;
    if (c.colour) expected.replace(0, std::string_view(ESC "[0;1;37m").size(), "");
    EXPECT_EQ(writer.Take(), expected);
  }
  // Before the first clear nothing is known of the screen: every blank is sent.
  OutputWriter fresh(true, false);
  fresh.Text("a          ", 7, 0);
  fresh.LineEnd();
  EXPECT_EQ(fresh.Take(), ESC "[0;1;37ma          \r\n");
}

TEST(OutputWriterTest, AnEraseFollowedAtOnceByAClearIsNotSent) {
  for (bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "plain");
    OutputWriter writer(colour, false);
    writer.Text("Press any key . . . ", 3, 0);
    writer.Take();
    writer.BeginErasable();
    writer.CarriageReturn();
    writer.Text("                    ", 7, 0);
    writer.CarriageReturn();
    writer.EndErasable();
    writer.Clear();
    EXPECT_EQ(writer.Take(), colour ? kClear : "\r                    \r\f");
    // With anything between them the erase is sent.
    writer.Text("Press any key . . . ", 3, 0);
    writer.Take();
    writer.BeginErasable();
    writer.CarriageReturn();
    writer.Text("                    ", 7, 0);
    writer.CarriageReturn();
    writer.EndErasable();
    writer.Text("x", 3, 0);
    writer.Clear();
    std::string bytes = writer.Take();
    EXPECT_TRUE(bytes.starts_with('\r')) << bytes;
    EXPECT_NE(bytes.find("x" + (colour ? kClear : "\f")), std::string::npos) << bytes;
  }
}

// The writer's first encoding, kept here as the reference of what the caller saw: every blank
// and every line sent as it is, a colour sequence at the start of each text that changes it.
class FirstEncoding {
 public:
  explicit FirstEncoding(bool colour) : colour_(colour) {}
  void Text(std::string_view text, int fg, int bg) {
    if (text.empty()) return;
    if (colour_) SetAttribute(fg, bg);
    sysop_ = false;
    Characters(text);
  }
  void Sysop(std::string_view text, int fg, int bg) {
    if (colour_ && !sysop_) SetAttribute(fg, bg);
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t length = CsiSequenceLength(text.substr(at));
      if (length == 0) {
        ++at;
        continue;
      }
      Characters(text.substr(start, at - start));
      if (colour_) {
        bytes_.append(text.substr(at, length));
        known_ = false;
        sysop_ = true;
      }
      at += length;
      start = at;
    }
    Characters(text.substr(start));
  }
  void Add(std::string_view bytes) { bytes_ += bytes; }
  void Clear() { bytes_ += colour_ ? "\x1b[2J\x1b[H" : "\f"; }
  std::string Take() { return std::exchange(bytes_, std::string()); }

 private:
  void Characters(std::string_view text) {
    for (char c : text) {
      if (c == '\t') c = ' ';
      if (static_cast<unsigned char>(c) >= 32) bytes_ += c;
    }
  }
  void SetAttribute(int fg, int bg) {
    std::string params;
    if (!known_) {
      params = "0;1;3" + std::to_string(fg);
      if (bg != 0) params += ";4" + std::to_string(bg);
    } else {
      if (fg != fg_) params = "3" + std::to_string(fg);
      if (bg != bg_) {
        if (!params.empty()) params += ';';
        params += bg == 0 ? std::string("49") : "4" + std::to_string(bg);
      }
    }
    if (params.empty()) return;
    bytes_ += "\x1b[" + params + "m";
    known_ = true;
    fg_ = fg;
    bg_ = bg;
  }
  bool colour_;
  bool known_ = false;
  bool sysop_ = false;
  int fg_ = 0, bg_ = 0;
  std::string bytes_;
};

// A line end at the foot of the screen scrolls in a line of the background in force: after a
// background and blanks in none that are left out, it is still no background.
TEST(OutputWriterTest, AScrolledLineOrAClearAfterLeftOutBlanksHasNoBackground) {
  OutputWriter writer(true, false);
  writer.set_rows(3);
  FirstEncoding first(true);
  auto both = [&](auto&& step) {
    step(writer);
    step(first);
  };
  both([](auto& w) { w.Text("x", 7, 0); });
  both([](auto& w) { w.Clear(); });
  for (int line = 0; line < 2; ++line) {
    writer.LineEnd();
    first.Add("\r\n");
  }
  both([](auto& w) { w.Text("a", 7, 4); });
  both([](auto& w) { w.Text("     ", 7, 0); });
  writer.LineEnd();
  first.Add("\r\n");
  both([](auto& w) { w.Text("b", 7, 0); });
  testing::TerminalGrid now(80, 3, {});
  testing::TerminalGrid then(80, 3, {});
  now.Feed(writer.Take());
  then.Feed(first.Take());
  EXPECT_EQ(now.Picture(), then.Picture());
  // A clear fills the screen with the background in force in the same way.
  both([](auto& w) { w.Text("a", 7, 4); });
  both([](auto& w) { w.Text("     ", 7, 0); });
  both([](auto& w) { w.Clear(); });
  both([](auto& w) { w.Text("c", 7, 0); });
  now.Feed(writer.Take());
  then.Feed(first.Take());
  EXPECT_EQ(now.Picture(), then.Picture());
}

// Random screens of texts, blank runs, lines longer than the screen is wide, backgrounds,
// erased prompts, the sysop's colours and clears: after every write the caller's terminal shows
// the same picture, cursor included, as with the first encoding, on a screen that scrolls all
// the time and on one that rarely does, starting from a plain terminal and from a blue one.
TEST(OutputWriterTest, EveryPictureIsTheOneTheFirstEncodingDrew) {
  struct {
    const char* name;
    bool colour;
    int rows;
    testing::TerminalGrid::Attribute start;
  } terminals[] = {
      {"colour, 80 x 24", true, 24, {}},
      {"colour, 80 x 5, left blue", true, 5, {false, 3, 4}},
      {"plain, 80 x 24", false, 24, {}},
      {"plain, 80 x 5", false, 5, {}},
  };
  for (const auto& terminal : terminals) {
    SCOPED_TRACE(terminal.name);
    std::mt19937 random(18);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto some_text = [&]() {
      std::string text;
      for (int piece = below(4); piece >= 0; --piece) {
        if (below(2) == 0) {
          text.append(static_cast<std::size_t>(1 + below(below(3) == 0 ? 70 : 12)), ' ');
        } else {
          text.append(static_cast<std::size_t>(1 + below(8)), static_cast<char>('a' + below(26)));
        }
      }
      return text;
    };
    for (int run = 0; run < 200; ++run) {
      OutputWriter writer(terminal.colour, false);
      writer.set_rows(terminal.rows);
      // The writer's own classic encoding sends exactly the first encoding's bytes.
      OutputWriter classic(terminal.colour, false, OutputWriter::Encoding::kClassic);
      classic.set_rows(terminal.rows);
      auto each = [&](auto&& step) {
        step(writer);
        step(classic);
      };
      FirstEncoding first(terminal.colour);
      testing::TerminalGrid now(80, terminal.rows, terminal.start);
      testing::TerminalGrid then(80, terminal.rows, terminal.start);
      std::string log;
      for (int step = 0; step < 80; ++step) {
        int fg = 1 + below(7);
        int bg = below(4) == 0 ? below(3) : 0;
        int kind = below(100);
        if (kind < 45) {
          std::string text = some_text();
          each([&](OutputWriter& w) { w.Text(text, fg, bg); });
          first.Text(text, fg, bg);
          log += "T" + std::to_string(bg) + "'" + text + "' ";
        } else if (kind < 65) {
          each([](OutputWriter& w) { w.LineEnd(); });
          first.Add("\r\n");
          log += "L ";
        } else if (kind < 69) {
          each([](OutputWriter& w) { w.Clear(); });
          first.Clear();
          log += "C ";
        } else if (kind < 73) {
          each([](OutputWriter& w) { w.CarriageReturn(); });
          first.Add("\r");
          log += "R ";
        } else if (kind < 76) {
          each([](OutputWriter& w) { w.Backspace(); });
          first.Add("\b");
          log += "B ";
        } else if (kind < 82) {
          std::string blanks(static_cast<std::size_t>(1 + below(30)), ' ');
          each([&](OutputWriter& w) {
            w.BeginErasable();
            w.CarriageReturn();
            w.Text(blanks, fg, 0);
            w.CarriageReturn();
            w.EndErasable();
          });
          first.Add("\r");
          first.Text(blanks, fg, 0);
          first.Add("\r");
          log += "E" + std::to_string(blanks.size()) + " ";
        } else if (kind < 85) {
          std::string text = "x" ESC "[35m " + some_text();
          each([&](OutputWriter& w) { w.TextWithSequences(text, fg, bg); });
          first.Sysop(text, fg, bg);
          log += "S ";
        } else {
          std::string first_bytes = first.Take();
          ASSERT_EQ(classic.Take(), first_bytes) << "run " << run << ": " << log;
          now.Feed(writer.Take());
          then.Feed(first_bytes);
          ASSERT_EQ(now.Picture(), then.Picture()) << "run " << run << ": " << log;
        }
      }
      std::string first_bytes = first.Take();
      ASSERT_EQ(classic.Take(), first_bytes) << "run " << run << ": " << log;
      now.Feed(writer.Take());
      then.Feed(first_bytes);
      ASSERT_EQ(now.Picture(), then.Picture()) << "run " << run << ": " << log;
    }
  }
}

}  // namespace
}  // namespace marvolen
