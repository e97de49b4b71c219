/*
 * Pins down the record format: text padded with spaces to a fixed width, and 16-bit integers
 * stored low byte first.
 */
#include "common/fields.h"

#include <gtest/gtest.h>

namespace marvolen {
namespace {

TEST(Fields, PackCutsAndPadsUnpackTrims) {
  EXPECT_EQ(PackField("ALPHA", 8), "ALPHA   ");
  EXPECT_EQ(PackField("ABCDEFGHIJ", 4), "ABCD");
  EXPECT_EQ(PackField("", 3), "   ");
  EXPECT_EQ(UnpackField("ALPHA   "), "ALPHA");
  EXPECT_EQ(UnpackField("   "), "");
  EXPECT_EQ(UnpackField(" A B "), " A B");
}

TEST(Fields, Int16IsLittleEndianTwosComplement) {
  std::string record(4, '\0');
  PutInt16(record, 0, -1);
  // Offset 2 follows directly on the first number's two bytes, so neither write may touch the
  // other's.
  PutInt16(record, 2, 258);
  EXPECT_EQ(record, std::string("\xFF\xFF\x02\x01", 4));
  EXPECT_EQ(GetInt16(record, 0), -1);
  EXPECT_EQ(GetInt16(record, 2), 258);
}

}  // namespace
}  // namespace marvolen
