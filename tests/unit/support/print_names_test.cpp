// Every test program gets tests/support/print_names.h before its first line: a failing compare
// names the values.
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace marvolen {
namespace {

using ::testing::PrintToString;

// The types come from the header put in front of the program, which is why no include here names
// them. A value without a name prints as its type and number, as in Refusal(99). A link's secret
// prints as its length alone, so a failing compare does not put it in the test log.
TEST(PrintNamesTest, EnumsAndStructsPrintByName) {
  struct Row {
    std::string printed, expected;
  } rows[] = {
      {PrintToString(ApplyVerdict::kNotOurs), "kNotOurs"},
      {PrintToString(LeagueState::kJoinSent), "kJoinSent"},
      {PrintToString(KeyDecoder::State::kCsi), "kCsi"},
      {PrintToString(testing::FaultKind::kShortWrite), "kShortWrite"},
      {PrintToString(static_cast<Refusal>(99)), "Refusal(99)"},
      {PrintToString(Date{12, 20, 2026}), "12-20-2026"},
      {PrintToString(std::optional<FtnAddress>(FtnAddress{21, 1, 101})), "(21:1/101)"},
      {PrintToString(InterBbsLink{FtnAddress{21, 1, 101}, "0123456789abcdef"}),
       "{address: 21:1/101, secret: (16 characters)}"},
      {PrintToString(IndexEntry{"ALPHA", "**", "---", "0", 1}),
       "{PlayerOne: \"ALPHA\", PlayerTwo: \"**\", NextCode: \"---\", MoveText: \"0\", DrawnSide: "
       "1}"},
  };
  // A failure shows both texts, which is enough to tell the row.
  for (const Row& row : rows) EXPECT_EQ(row.printed, row.expected);
}

}  // namespace
}  // namespace marvolen
