/*
 * Checks the fixed text and byte formats behind records, dates, file names, typed numbers and
 * error messages. The tests call the helpers with literal input and compare the exact result, so a
 * changed width, separator or byte order shows at once. Only the Int16 test carries state from
 * call to call, in a record buffer that is written first and then read back.
 */
#include <gtest/gtest.h>

#include "common/dates.h"
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "common/number_text.h"

namespace marvolen {
namespace {

TEST(Fields, PackCutsAndPadsUnpackTrims) {
  EXPECT_EQ(PackField("ALPHA", 8), "ALPHA   ");
  EXPECT_EQ(PackField("ABCDEFGHIJ", 4), "ABCD");
  EXPECT_EQ(PackField("", 3), "   ");
  EXPECT_EQ(UnpackField("ALPHA   "), "ALPHA");
  EXPECT_EQ(UnpackField("   "), "");
  // Only trailing spaces go, so a text that itself ended in spaces comes back without them.
  EXPECT_EQ(UnpackField(" A B "), " A B");
}

TEST(Fields, Int16IsLittleEndianTwosComplement) {
  std::string record(4, '\0');
  PutInt16(record, 0, -1);
  PutInt16(record, 2, 258);
  // 258 is 0x0102, so its low byte 02 comes first; -1 is FF FF.
  EXPECT_EQ(record, std::string("\xFF\xFF\x02\x01", 4));
  EXPECT_EQ(GetInt16(record, 0), -1);
  EXPECT_EQ(GetInt16(record, 2), 258);
}

TEST(Dates, Texts) {
  Date date{12, 19, 1991};
  EXPECT_EQ(FormatDate4(date), "12-19-1991");
  EXPECT_EQ(FormatDate2(date), "12-19-91");
  EXPECT_EQ(FormatDate2(Date{3, 5, 2007}), "03-05-07");
  EXPECT_EQ(FormatTime(TimeOfDay{9, 5, 7}), "09:05:07");
  EXPECT_EQ(FormatHourMinute(TimeOfDay{23, 59, 1}), "23:59");
  EXPECT_EQ(LastMoveText(Date{1, 2, 2026}, "10:11:12"), "01-02-26 10:11:12");
  // The fraction is dropped, so both time texts give the same 17 characters.
  EXPECT_EQ(LastMoveText(Date{1, 2, 2026}, "10:11:12.345"), "01-02-26 10:11:12");
}

TEST(GameFileName, ThreeDigits) {
  EXPECT_EQ(GameFileName(5), "MARVOLEN.005");
  EXPECT_EQ(GameFileName(100), "MARVOLEN.100");
  EXPECT_EQ(GameNumberText(7), "007");
}

TEST(NumberText, ReadsTheWayRepliesAreRead) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"3", 3},   {" 3", 3},  {"3rd", 3}, {"0", 0},     {"abc", 0},     {"", 0},
      {"2.6", 3}, {"2.5", 2}, {"-4", -4}, {"12x5", 12}, {"  100", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadWholeNumber(c.text, -1000, 1000, 9999), c.expected);
  }
  EXPECT_EQ(ReadWholeNumber("99999999999", 1, 100, -1), -1);
}

TEST(ErrorNumbers, ReportTexts) {
  EXPECT_EQ(ErrorMessage(kInputPastEnd), "Input past end of file.");
  EXPECT_EQ(ErrorMessage(kPermissionDenied), "Permission denied.");
  EXPECT_EQ(ErrorMessage(kDiskFull), "Disk is full!");
  EXPECT_EQ(ErrorMessage(12345), "Unknown error.");
}

}  // namespace
}  // namespace marvolen
