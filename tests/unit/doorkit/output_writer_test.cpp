#include "platform/doorkit/output_writer.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(writer.Take(), kClear + ESC "[0;1;36ma" ESC "[0mb\f");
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

}  // namespace
}  // namespace marvolen
