/*
 * Checks the report texts of three known error numbers, and that 12345 falls back to "Unknown
 * error."
 */
#include "common/error_numbers.h"

#include <gtest/gtest.h>

namespace marvolen {
namespace {

TEST(ErrorNumbers, ReportTexts) {
  EXPECT_EQ(ErrorMessage(kInputPastEnd), "Input past end of file.");
  EXPECT_EQ(ErrorMessage(kPermissionDenied), "Permission denied.");
  EXPECT_EQ(ErrorMessage(kDiskFull), "Disk is full!");
  EXPECT_EQ(ErrorMessage(12345), "Unknown error.");
}

}  // namespace
}  // namespace marvolen
