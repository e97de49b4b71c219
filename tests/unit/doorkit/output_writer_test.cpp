#include "platform/doorkit/output_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/unit/doorkit/terminal_grid.h"

using ::testing::HasSubstr;
using ::testing::Not;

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
    EXPECT_THAT(bytes, HasSubstr("x" + (colour ? kClear : "\f"))) << bytes;
  }
}

// An erase made in plain text, then colour switched on and the screen cleared: the erase was sent
// in the other mode and is not taken back, nor is the grid put back as it was before the erase
// (plain mode keeps none: the screen after the clear was drawn past the end of an empty grid).
TEST(OutputWriterTest, AnEraseBeforeASwitchOfModeIsSent) {
  OutputWriter writer(false, false);
  writer.set_redraw_changes(true);
  writer.Text("Command? ", 3, 0);
  writer.BeginErasable();
  writer.EraseLine(9, 7);
  writer.EndErasable();
  writer.SetColor(true);
  writer.Clear();
  writer.Text("board", 2, 0);
  writer.LineEnd();
  EXPECT_EQ(writer.Take(), "Command? \r         \r" + kClear + kFirstGreen + "board\r\n");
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

// A prompt's erase: an erase to the line's end in colour where that draws what the blanks draw,
// the blanks where it may not; either way the caller sees what the blanks showed, and a screen
// drawn again after it as its changes ends in the picture of the screens drawn in full.
TEST(OutputWriterTest, APromptIsErasedToTheLineEndWhereThatDrawsTheSame) {
  const std::string prompt = "Press any key . . . ";
  const std::string blanks(prompt.size(), ' ');
  struct {
    const char* name;
    bool colour;
    bool classic;
    bool cleared;        // a clear before: the line is known
    int back;            // the prompt's background
    std::string before;  // on the line before the return and the prompt
    std::string erase;   // the bytes of the erase
  } cases[] = {
      {"colour", true, false, true, 0, "", "\r" ESC "[K"},
      {"a background in force", true, false, true, 4, "", "\r" ESC "[37;49m" + blanks + "\r"},
      {"text past the prompt", true, false, true, 0, prompt + "and more",
       "\r" ESC "[37m" + blanks.substr(1) + "\r"},
      {"no clear: the line is not known", true, false, false, 0, "",
       "\r" ESC "[37m" + blanks + "\r"},
      {"the classic encoding", true, true, true, 0, "", "\r" ESC "[37m" + blanks + "\r"},
      {"plain", false, false, true, 0, "", "\r" + blanks.substr(1) + "\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The call: the prompt, its erase, then the same screen twice; sent with redraws of the
    // changes and without.
    auto call = [&](bool redraw, std::string& erase) {
      OutputWriter writer(
          c.colour, false,
          c.classic ? OutputWriter::Encoding::kClassic : OutputWriter::Encoding::kCareful);
      writer.set_redraw_changes(redraw);
      writer.Text("x", 7, 0);
      if (c.cleared) writer.Clear();
      if (!c.before.empty()) {
        writer.Text(c.before, 2, 0);
        writer.CarriageReturn();
      }
      writer.Text(prompt, 3, c.back);
      std::string bytes = writer.Take();
      writer.EraseLine(prompt.size(), 7);
      erase = writer.Take();
      bytes += erase;
      for (int again = 0; again < 2; ++again) {
        writer.Clear();
        writer.Text("Marvolen", 2, 0);
        writer.LineEnd();
        writer.Text(prompt, 3, c.back);
        std::string screen = writer.Take();
        if (redraw && again == 0 && c.colour && c.cleared && !c.classic) {
          EXPECT_THAT(screen, Not(HasSubstr(ESC "[2J"))) << screen;
        }
        bytes += screen;
      }
      return bytes;
    };
    std::string erase;
    std::string unused;
    std::string redrawn = call(true, erase);
    std::string full = call(false, unused);
    EXPECT_EQ(erase, c.erase);
    // The caller sees what the blanks showed.
    FirstEncoding first(c.colour);
    first.Text("x", 7, 0);
    if (c.cleared) first.Clear();
    if (!c.before.empty()) {
      first.Text(c.before, 2, 0);
      first.Add("\r");
    }
    first.Text(prompt, 3, c.back);
    first.Add("\r");
    first.Text(blanks, 7, 0);
    first.Add("\r");
    testing::TerminalGrid now(80, 24, {});
    testing::TerminalGrid then(80, 24, {});
    now.Feed(redrawn.substr(0, redrawn.find(erase) + erase.size()));
    then.Feed(first.Take());
    EXPECT_EQ(now.Picture(), then.Picture());
    if (!c.colour || !c.cleared) continue;
    // Every cell as a caller sees it and the cursor as the screens drawn in full leave them.
    testing::TerminalGrid with(80, 24, {});
    testing::TerminalGrid without(80, 24, {});
    with.Feed(redrawn);
    without.Feed(full);
    EXPECT_EQ(with.Picture(), without.Picture());
  }
}

// Plain mode sends no carriage return that draws nothing: none in the first column, none just
// before a line end.
TEST(OutputWriterTest, PlainModeSendsNoCarriageReturnThatDrawsNothing) {
  OutputWriter writer(false, false);
  writer.Clear();
  writer.Text("Press any key . . . ", 3, 0);
  writer.EraseLine(20, 7);
  writer.LineEnd();
  writer.CarriageReturn();
  // The prompt's last blank was held back, over a blank cell.
  EXPECT_EQ(writer.Take(), "\fPress any key . . .\r" + std::string(19, ' ') + "\r\n");
  writer.CarriageReturn();  // still in the first column after the take
  writer.Text("  ", 7, 0);  // blanks over blank cells, not sent
  writer.CarriageReturn();
  writer.Text("ab", 7, 0);
  writer.CarriageReturn();
  writer.Bell();
  writer.LineEnd();
  EXPECT_EQ(writer.Take(), "ab\r\a\r\n");
  // The classic encoding and colour mode send every one.
  for (bool colour : {false, true}) {
    OutputWriter classic(colour, false, OutputWriter::Encoding::kClassic);
    classic.LineEnd();
    classic.CarriageReturn();
    classic.LineEnd();
    EXPECT_EQ(classic.Take(), "\r\n\r\r\n");
  }
  OutputWriter colour(true, false);
  colour.LineEnd();
  colour.CarriageReturn();
  colour.LineEnd();
  EXPECT_EQ(colour.Take(), "\r\n\r\r\n");
}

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
          bool whole = below(2) == 0;  // the writer's own erase, or its pieces
          each([&](OutputWriter& w) {
            w.BeginErasable();
            if (whole) {
              w.EraseLine(blanks.size(), fg);
            } else {
              w.CarriageReturn();
              w.Text(blanks, fg, 0);
              w.CarriageReturn();
            }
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

// --- Screens drawn again after a clear (colour mode, redraw_changes on) ----------------------

// One step of a screen, applied alike to the writer and to the first encoding.
struct ScreenStep {
  enum Kind { kText, kLineEnd, kReturn, kBackspace, kSysop, kErase } kind = kText;
  std::string text;
  int fg = 7;
  int bg = 0;
};
using Steps = std::vector<ScreenStep>;
const ScreenStep kLine{ScreenStep::kLineEnd, "", 7, 0};

void Apply(const ScreenStep& step, OutputWriter& writer, FirstEncoding& first) {
  switch (step.kind) {
    case ScreenStep::kText:
      writer.Text(step.text, step.fg, step.bg);
      first.Text(step.text, step.fg, step.bg);
      break;
    case ScreenStep::kLineEnd:
      writer.LineEnd();
      first.Add("\r\n");
      break;
    case ScreenStep::kReturn:
      writer.CarriageReturn();
      first.Add("\r");
      break;
    case ScreenStep::kBackspace:
      writer.Backspace();
      first.Add("\b");
      break;
    case ScreenStep::kSysop:
      writer.TextWithSequences(step.text, step.fg, step.bg);
      first.Sysop(step.text, step.fg, step.bg);
      break;
    case ScreenStep::kErase:  // the text's length in blanks
      writer.EraseLine(step.text.size(), step.fg);
      first.Add("\r");
      first.Text(std::string(step.text.size(), ' '), step.fg, 0);
      first.Add("\r");
      break;
  }
}

// A board-like screen: a title, eight rows of three-column squares on two backgrounds with a
// few pieces, side texts, and a prompt; `pieces` says which squares hold one.
Steps BoardScreen(const std::vector<bool>& pieces, const std::string& side, int moves) {
  Steps steps{kLine,
              {ScreenStep::kText, "      0  1  2  3  4  5  6  7       ", 2, 0},
              {ScreenStep::kText, "[ ---  Board --- ]", 2, 0},
              kLine};
  for (int row = 0; row < 8; ++row) {
    steps.push_back({ScreenStep::kText, "     ", 7, 0});
    for (int column = 0; column < 8; ++column) {
      steps.push_back({ScreenStep::kText, "   ", 7, (row + column) % 2 == 0 ? 1 : 6});
    }
    steps.push_back(kLine);
    steps.push_back(
        {ScreenStep::kText, std::string("  ") + static_cast<char>('A' + row) + "  ", 2, 0});
    for (int column = 0; column < 8; ++column) {
      bool piece = pieces[static_cast<std::size_t>(row * 8 + column)];
      steps.push_back({ScreenStep::kText, piece ? " O " : "   ", row < 4 ? 7 : 6,
                       (row + column) % 2 == 0 ? 1 : 6});
    }
    if (row == 2) steps.push_back({ScreenStep::kText, "       TO MOVE: " + side, 3, 0});
    if (row == 5) {
      steps.push_back({ScreenStep::kText, "         MOVES:  " + std::to_string(moves), 4, 0});
    }
    steps.push_back(kLine);
  }
  steps.push_back(kLine);
  steps.push_back({ScreenStep::kText, "Select an Option:", 6, 0});
  steps.push_back(kLine);
  steps.push_back({ScreenStep::kText, "Move, (R)edraw, (ENTER)=Quit ? ", 3, 0});
  return steps;
}

// Random screens, each cleared and then drawn again with a few changes (a move on a board, a
// line more or less, another colour), with what a caller types below them, refusal lines that
// may scroll the screen, screens taller than it, the sysop's texts and the buffer taken at random
// points: after every take the terminal shows the picture, cursor included, that the first
// encoding's full redraw showed. Plain mode sends exactly what it sends without redraws.
TEST(OutputWriterTest, EveryRedrawShowsThePictureOfTheFullRedraw) {
  struct {
    const char* name;
    bool colour;
    int rows;
    int redrawn;  // at least this many clears sent as changes
    int cleared;  // and as clears
  } terminals[] = {
      {"colour, 80 x 24", true, 24, 100, 300},
      {"colour, 80 x 50", true, 50, 150, 300},
      {"colour, 80 x 12", true, 12, 10, 300},
      {"plain, 80 x 24", false, 24, 0, 0},
  };
  for (const auto& terminal : terminals) {
    SCOPED_TRACE(terminal.name);
    std::mt19937 random(1803);
    auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int redrawn = 0;  // clears sent as changes
    int cleared = 0;  // clears sent as clears
    for (int run = 0; run < 100; ++run) {
      OutputWriter writer(terminal.colour, false);
      writer.set_rows(terminal.rows);
      writer.set_redraw_changes(true);
      // Without redraws: plain mode sends the same bytes, and in colour every cell ends as this
      // writer leaves it, as a caller sees it.
      OutputWriter classic(terminal.colour, false);
      classic.set_rows(terminal.rows);
      testing::TerminalGrid full(80, terminal.rows, {});
      // The classic encoding never redraws only the changes, even when asked: its bytes are the
      // first encoding's.
      OutputWriter old_way(terminal.colour, false, OutputWriter::Encoding::kClassic);
      old_way.set_rows(terminal.rows);
      old_way.set_redraw_changes(true);
      FirstEncoding first(terminal.colour);
      FirstEncoding unused(terminal.colour);
      testing::TerminalGrid now(80, terminal.rows, {});
      testing::TerminalGrid then(80, terminal.rows, {});
      std::string log;
      auto step = [&](const ScreenStep& s) {
        Apply(s, writer, first);
        Apply(s, classic, unused);
        Apply(s, old_way, unused);
      };
      auto take = [&](bool after_clear) {
        std::string bytes = writer.Take();
        std::string classic_bytes = classic.Take();
        unused.Take();
        if (!terminal.colour) {
          ASSERT_EQ(bytes, classic_bytes) << "run " << run << ": " << log;
        } else if (after_clear) {
          (bytes.find(ESC "[2J") == std::string::npos ? redrawn : cleared) += 1;
        }
        std::string first_bytes = first.Take();
        ASSERT_EQ(old_way.Take(), first_bytes) << "run " << run << ": " << log;
        now.Feed(bytes);
        then.Feed(first_bytes);
        full.Feed(classic_bytes);
        if (!now.Matches(then)) {
          ASSERT_EQ(now.Picture(), then.Picture()) << "run " << run << ": " << log;
        }
        if (!now.Matches(full)) {
          ASSERT_EQ(now.Picture(), full.Picture()) << "run " << run << ": " << log;
        }
      };
      std::vector<bool> pieces(64);
      for (std::size_t square = 0; square < 64; ++square) pieces[square] = below(3) == 0;
      std::string side = "ALICE";
      int moves = below(40);
      Steps lines;
      step({ScreenStep::kText, "x", 7, 0});  // the attribute is known before the first clear
      for (int screen = 0; screen < 8; ++screen) {
        writer.Clear();
        classic.Clear();
        old_way.Clear();
        first.Clear();
        log += "C ";
        Steps steps;
        int kind = below(10);
        if (kind < 6) {
          // The board again, a piece moved or taken, the count and the side to move changed.
          for (int change = below(4); change > 0; --change) {
            std::size_t square = static_cast<std::size_t>(below(64));
            pieces[square] = !pieces[square];
          }
          if (below(2) == 0) side = side == "ALICE" ? "BOB DYLAN" : "ALICE";
          moves += below(2);
          steps = BoardScreen(pieces, side, moves);
          log += "board ";
        } else if (kind < 8) {
          // A screen of random lines (some longer than the screen is wide, or in a
          // background), or the last one again with a piece of it changed.
          if (kind == 6 && !lines.empty()) {
            ScreenStep& changed =
                lines[static_cast<std::size_t>(below(static_cast<int>(lines.size())))];
            if (changed.kind == ScreenStep::kText) {
              changed.text[static_cast<std::size_t>(below(static_cast<int>(changed.text.size())))] =
                  static_cast<char>('a' + below(26));
              changed.fg = 1 + below(7);
            }
            log += "lines again ";
          } else {
            lines.clear();
            for (int line = below(below(2) == 0 ? terminal.rows / 2 : terminal.rows + 6); line >= 0;
                 --line) {
              for (int piece = below(4); piece >= 0; --piece) {
                std::size_t length = static_cast<std::size_t>(1 + below(below(6) == 0 ? 80 : 10));
                std::string text = below(3) == 0
                                       ? std::string(length / 2 + 1, ' ')
                                       : std::string(length, static_cast<char>('a' + below(26)));
                lines.push_back(
                    {ScreenStep::kText, text, 1 + below(7), below(5) == 0 ? below(4) : 0});
              }
              lines.push_back(kLine);
            }
            log += "lines" + std::to_string(lines.size()) + " ";
          }
          steps = lines;
        } else {
          // The same board with the sysop's text under it.
          steps = BoardScreen(pieces, side, moves);
          steps.push_back(kLine);
          steps.push_back({ScreenStep::kSysop,
                           below(2) == 0 ? "x" ESC "[35m sysop" : "x" ESC "[2;3Hmoved", 3, 0});
          log += "sysop ";
        }
        bool taken = false;
        for (const ScreenStep& s : steps) {
          step(s);
          if (below(60) == 0) {
            take(!taken);
            taken = true;
          }
        }
        take(!taken);
        // What happens under the screen before the next clear: a typed reply, refusal lines
        // (enough of them scroll the screen), an erased prompt.
        for (int after = below(5); after > 0; --after) {
          int what = below(6);
          if (what < 2) {
            std::string typed(static_cast<std::size_t>(1 + below(6)), 'F');
            for (char c : typed) step({ScreenStep::kText, std::string(1, c), 7, 0});
            step(kLine);
            log += "typed ";
          } else if (what < 4) {
            for (int line = below(terminal.rows / 2 + 2); line >= 0; --line) {
              step({ScreenStep::kText, "Sorry bud..but that is not a move!", 1, 0});
              step(kLine);
            }
            log += "refused ";
          } else if (what < 5) {
            step({ScreenStep::kBackspace, "", 7, 0});
            step({ScreenStep::kText, " ", 7, 0});
            step({ScreenStep::kBackspace, "", 7, 0});
            log += "rubout ";
          } else if (below(2) == 0) {
            step({ScreenStep::kReturn, "", 7, 0});
            step({ScreenStep::kText, std::string(40, ' '), 7, 0});
            step({ScreenStep::kReturn, "", 7, 0});
            log += "erased ";
          } else {
            step({ScreenStep::kText, "Press any key . . . ", 3, below(4) == 0 ? 4 : 0});
            step({ScreenStep::kErase, std::string(20, ' '), 7, 0});
            log += "prompt erased ";
          }
          if (below(3) == 0) take(false);
        }
      }
      take(false);
    }
    // Both ways were taken: boards redrawn as changes, screens that scrolled drawn in full.
    EXPECT_GE(redrawn, terminal.redrawn);
    EXPECT_GE(cleared, terminal.cleared);
  }
}

// A redraw goes out as the changed cells only while the picture is certain; else the clear and
// the whole screen are sent.
TEST(OutputWriterTest, AScreenDrawnAgainIsItsChangesOnlyWhileThePictureIsCertain) {
  std::vector<bool> pieces(64);
  pieces[9] = pieces[20] = pieces[42] = true;
  std::vector<bool> moved = pieces;
  moved[9] = false;
  moved[18] = true;
  const Steps before = BoardScreen(pieces, "ALICE", 5);
  const Steps after = BoardScreen(moved, "BOB", 6);
  Steps scroll_away;  // refusal lines enough to scroll a screen of 24 lines
  for (int line = 0; line < 4; ++line) {
    scroll_away.push_back({ScreenStep::kText, "Sorry bud..but that is not a move!", 1, 0});
    scroll_away.push_back(kLine);
  }
  Steps tall = after;  // a new screen taller than the screen
  for (int line = 0; line < 5; ++line) tall.push_back(kLine);
  Steps last_column = before;
  last_column.push_back(kLine);
  last_column.push_back({ScreenStep::kText, std::string(80, '='), 7, 0});
  struct {
    const char* name;
    int rows;
    Steps under;  // after the first screen
    Steps again;  // the second screen
    bool forget = false;
    bool redrawn;
  } cases[] = {
      {"a one-step move on a board", 24, {{ScreenStep::kText, "F2-D4", 7, 0}}, after, false, true},
      {"the same screen again", 24, {}, before, false, true},
      {"after lines that scrolled", 24, scroll_away, after, false, false},
      {"the same lines on a taller screen", 50, scroll_away, after, false, true},
      {"a new screen taller than the screen", 24, {}, tall, false, false},
      {"a character in the last column", 24, last_column, after, false, false},
      {"the caller asked to see the screen again", 24, {}, after, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutputWriter writer(true, false);
    writer.set_rows(c.rows);
    writer.set_redraw_changes(true);
    FirstEncoding first(true);
    testing::TerminalGrid now(80, c.rows, {});
    testing::TerminalGrid then(80, c.rows, {});
    Apply({ScreenStep::kText, "x", 7, 0}, writer, first);
    writer.Clear();
    first.Clear();
    for (const ScreenStep& s : before) Apply(s, writer, first);
    for (const ScreenStep& s : c.under) Apply(s, writer, first);
    now.Feed(writer.Take());
    then.Feed(first.Take());
    if (c.forget) writer.ForgetPicture();
    writer.Clear();
    first.Clear();
    for (const ScreenStep& s : c.again) Apply(s, writer, first);
    std::string bytes = writer.Take();
    std::string full = first.Take();
    now.Feed(bytes);
    then.Feed(full);
    EXPECT_EQ(now.Picture(), then.Picture());
    EXPECT_EQ(bytes.find(ESC "[2J") == std::string::npos, c.redrawn) << bytes;
    if (c.redrawn) {
      EXPECT_LT(bytes.size(), 120U) << bytes;
    }
  }
}

// In UTF-8 a changed character goes out as its UTF-8 bytes, and the picture is the one the full
// redraw gives on a UTF-8 terminal.
TEST(OutputWriterTest, AUtf8RedrawSendsTheChangedCharacterInUtf8) {
  const std::string rule(40, '\xCD');  // ═ in CP437
  std::string changed = rule;
  changed[7] = '\xC4';  // ─
  std::string sent;
  std::string full;
  for (bool redraw : {true, false}) {
    OutputWriter writer(true, true);
    writer.set_redraw_changes(redraw);
    writer.Text("x", 7, 0);
    for (const std::string* line : {&rule, static_cast<const std::string*>(&changed)}) {
      writer.Clear();
      writer.Text(*line, 2, 0);
      writer.LineEnd();
      writer.Text("Command? ", 3, 0);
      (redraw ? sent : full) += writer.Take();
    }
  }
  testing::TerminalGrid with(80, 24, {}, true);
  testing::TerminalGrid without(80, 24, {}, true);
  with.Feed(sent);
  without.Feed(full);
  EXPECT_EQ(with.Picture(), without.Picture());
  std::string redrawn = sent.substr(sent.rfind("Command? ") + 9);
  EXPECT_THAT(redrawn, Not(HasSubstr(ESC "[2J"))) << redrawn;
  EXPECT_THAT(redrawn, HasSubstr("\xE2\x94\x80")) << redrawn;  // ─ in UTF-8
  EXPECT_LT(redrawn.size(), 30U) << redrawn;
}

// The caller switches colour off and on again (the door's ANSI switch): the screens after it
// are redrawn as the full redraw draws them, though the reset at the switch took away a
// background the last colour screen had in force.
TEST(OutputWriterTest, ARedrawAfterColourWasSwitchedOffAndOnShowsTheFullRedraw) {
  std::string sent;
  std::string full;
  for (bool redraw : {true, false}) {
    OutputWriter writer(true, false);
    writer.set_redraw_changes(redraw);
    std::string& out = redraw ? sent : full;
    writer.Text("x", 6, 4);
    writer.Clear();
    writer.Text("on blue", 6, 4);
    writer.LineEnd();
    out += writer.Take();
    writer.SetColor(false);
    writer.Text("plain", 7, 0);
    writer.LineEnd();
    out += writer.Take();
    writer.SetColor(true);
    for (int screen = 0; screen < 2; ++screen) {
      writer.Clear();
      writer.Text("AB", 7, 0);
      if (screen == 1) writer.Text("     ", 7, 4);
      writer.LineEnd();
      out += writer.Take();
    }
  }
  testing::TerminalGrid now(80, 24, {});
  testing::TerminalGrid then(80, 24, {});
  now.Feed(sent);
  then.Feed(full);
  EXPECT_EQ(now.Picture(true), then.Picture(true)) << sent;
  // The first screen back in colour is cleared, the second goes out as its changes.
  const std::string back = sent.substr(sent.find("plain"));
  EXPECT_EQ(back.find(ESC "[2J"), back.rfind(ESC "[2J")) << back;
}
}  // namespace
}  // namespace marvolen

namespace marvolen {
namespace {

// The careful difference sends what a caller can see change, and no more: a blank's unseen
// foreground is no change, two changes a few cells apart go out as one run, changes far apart
// are reached by the cheapest move, and a line whose changed tail is blank is erased to its end.
TEST(OutputWriterTest, ARedrawSendsOnlyWhatACallerCanSeeChange) {
  struct Line {
    std::string text;
    int fg;
    int bg;
  };
  struct {
    const char* name;
    std::vector<Line> before;
    std::vector<Line> after;
    std::string changes;  // the redraw, the cursor's way back to the prompt "? " included
  } cases[] = {
      {"a blank's foreground", {{"ab", 2, 0}, {"   ", 3, 4}}, {{"ab", 2, 0}, {"   ", 5, 4}}, ""},
      {"two changes joined over the cells between",
       {{"abcdefgh", 2, 0}},
       {{"aXcdYfgh", 2, 0}},
       ESC "[1;2H" ESC "[32mXcdY" ESC "[2;3H" ESC "[37m"},
      {"changes far apart: a cursor move",
       {{"abcdefghijklmnopqrst", 2, 0}},
       {{"Xbcdefghijklmnopqrsz", 2, 0}},
       ESC "[H" ESC "[32mX" ESC "[18Cz" ESC "[2;3H" ESC "[37m"},
      {"a blank tail erased",
       {{"abc", 2, 0}, {"defghijklmn", 2, 0}},
       {{"abc", 2, 0}},
       ESC "[1;4H" ESC "[K" ESC "[2;3H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OutputWriter writer(true, false);
    writer.set_redraw_changes(true);
    writer.Text("x", 7, 0);
    std::string sent;
    for (const auto* lines : {&c.before, &c.after}) {
      writer.Clear();
      for (const Line& line : *lines) writer.Text(line.text, line.fg, line.bg);
      writer.LineEnd();
      writer.Text("? ", 7, 0);
      sent = writer.Take();
    }
    EXPECT_EQ(sent, c.changes);
  }
}

// A screen cleared before the door's first colour is cleared in the colours the BBS left in
// force, which nobody knows: the screen drawn again after it keeps no cell of those colours
// (they are erased or drawn over), and the caller sees what the full redraw shows.
TEST(OutputWriterTest, AScreenClearedInTheBbsColoursIsRedrawnKeepingThem) {
  const std::string line(60, '=');
  std::string sent;
  std::string full;
  for (bool redraw : {true, false}) {
    OutputWriter writer(true, false);
    writer.set_rows(4);
    writer.set_redraw_changes(redraw);
    std::string& out = redraw ? sent : full;
    writer.Clear();
    writer.Text("Marvolen " + line, 2, 0);
    writer.LineEnd();
    writer.Text("a      b" + line, 3, 0);
    out += writer.Take();
    writer.Clear();
    writer.Text("Marvolen " + line, 2, 0);
    writer.LineEnd();
    writer.Text("a  c   b" + line, 3, 0);
    std::string again = writer.Take();
    if (redraw) {
      EXPECT_THAT(again, Not(HasSubstr(ESC "[2J"))) << again;
      EXPECT_LT(again.size(), 60U) << again;
    }
    out += again;
  }
  testing::TerminalGrid now(80, 4, {false, 3, 4});  // the BBS left blue in force
  testing::TerminalGrid then(80, 4, {false, 3, 4});
  now.Feed(sent);
  then.Feed(full);
  EXPECT_EQ(now.Picture(), then.Picture()) << sent;
}

}  // namespace
}  // namespace marvolen
