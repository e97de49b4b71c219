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
