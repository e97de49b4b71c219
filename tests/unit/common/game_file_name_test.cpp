/*
 * Checks that game numbers are padded with zeros to three digits: 5 gives 005.
 */
#include "common/game_file_name.h"

#include <gtest/gtest.h>

namespace marvolen {
namespace {

TEST(GameFileName, ThreeDigits) {
  EXPECT_EQ(GameFileName(5), "MARVOLEN.005");
  EXPECT_EQ(GameFileName(100), "MARVOLEN.100");
  EXPECT_EQ(GameNumberText(7), "007");
}

}  // namespace
}  // namespace marvolen
