#include "maint/maintenance_settings.h"

#include <gtest/gtest.h>

#include "common/error_numbers.h"

namespace marvolen {
namespace {

TEST(MaintenanceSettingsTest, ReadsTheFirstEightValues) {
  Result<MaintenanceSettings> settings = ReadMaintenanceSettings(
      "DEFAULT\r\nThe Demo BBS\r\nJo\r\nSysop\r\nDEFAULT\r\n  12\r\nMVBULL.ASC\r\n"
      "\"C:\\BULL,ANS\"\r\nHello there!\r\nWell, well\r\n",
      "MARVOLEN.CFG");
  ASSERT_TRUE(settings.ok());
  EXPECT_EQ(settings->BbsName, "The Demo BBS");
  EXPECT_EQ(settings->MaxGames, 12);
  EXPECT_EQ(settings->AsciiBulletin, "MVBULL.ASC");
  EXPECT_EQ(settings->AnsiBulletin, "C:\\BULL,ANS");
}

TEST(MaintenanceSettingsTest, MaxGamesIsUsedWithoutTheDoorsCap) {
  const std::string head = "A\r\nB\r\nC\r\nD\r\nE\r\n";
  struct Row {
    const char* value;
    int max_games;
  };
  const Row rows[] = {{"0", 0}, {"250", 250}, {"-3", -3}, {"+7", 7}, {"99999999999", 1000000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    Result<MaintenanceSettings> settings =
        ReadMaintenanceSettings(head + row.value + "\r\nNULL\r\nNULL\r\n", "MARVOLEN.CFG");
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(settings->MaxGames, row.max_games);
  }
}

TEST(MaintenanceSettingsTest, RefusesWhatItCannotUse) {
  struct Row {
    const char* text;
    int error;
  };
  const Row rows[] = {
      // An unquoted comma in the BBS name shifts every later value by one.
      {"A\r\nBig, Bad BBS\r\nC\r\nD\r\nE\r\n10\r\nNULL\r\nNULL\r\n", kMaxGamesNotNumber},
      {"A\r\nB\r\nC\r\nD\r\nE\r\n10.5\r\nNULL\r\nNULL\r\n", kMaxGamesNotNumber},
      {"A\r\nB\r\nC\r\nD\r\nE\r\nten\r\nNULL\r\nNULL\r\n", kMaxGamesNotNumber},
      {"A\r\nB\r\nC\r\nD\r\nE\r\n10\r\nNULL\r\n", kInputPastEnd},
      {"", kInputPastEnd},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Result<MaintenanceSettings> settings = ReadMaintenanceSettings(row.text, "MARVOLEN.CFG");
    ASSERT_FALSE(settings.ok());
    EXPECT_EQ(settings.number(), row.error);
  }
}

}  // namespace
}  // namespace marvolen
