#include "common/line_split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marvolen {
namespace {

// Every line end a sysop's editor may leave ends one line, and only one.
TEST(SplitLinesTest, EachLineEndEndsOneLine) {
  struct Row {
    std::string text;
    std::vector<std::string> lines;
  } rows[] = {
      {"", {}},
      {"A", {"A"}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\n\r\nB", {"A", "", "B"}},
      {"\r\n", {""}},
      {"A\n\rB", {"A", "", "B"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.text));
    EXPECT_EQ(SplitLines(row.text), row.lines);
  }
}

}  // namespace
}  // namespace marvolen
