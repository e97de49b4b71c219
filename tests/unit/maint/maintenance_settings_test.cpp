/*
 * Feeds whole configuration texts to ReadMaintenanceSettings and checks either the values that
 * come back or the error number and detail of the refusal. The texts are held in memory, and the
 * file name passed along turns up at the front of the refusal's detail. The last test also sends
 * each text through ReadLibraryEntries and ReadDoorEntries, so that a change to one reader's rule
 * for MaxGames shows up against the other.
 */
#include "maint/maintenance_settings.h"

#include <gtest/gtest.h>

#include "common/door_config.h"
#include "common/error_numbers.h"

namespace marvolen {
namespace {

TEST(MaintenanceSettingsTest, ReadsTheFirstEightValues) {
  // The eighth value is quoted, so its comma stays inside it. The two lines after it lie beyond
  // the values checked here, and the comma in the last one must not disturb the read.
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
  // 250 and -3 come back as written, because limiting the scan is left to ScanLimit. 99999999999,
  // too large for a 32-bit int, comes back as 1000000 and is not refused.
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
  // The comma row makes "Big" and "Bad BBS" values 2 and 3, so "E" arrives as value 6. The fourth
  // row has a good MaxGames but only seven values, and is refused all the same.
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

// The door and the daily run read line 6 by one rule: what one refuses, the other refuses too,
// and the refusal names line 6 and the value (and where it was read, when not on line 6).
TEST(MaintenanceSettingsTest, TheDoorAndTheRunReadMaxGamesAlike) {
  struct Row {
    const char* line6;
    int value;            // when accepted: as the run uses it (the door caps it at 100)
    const char* refusal;  // when refused: the end of the detail
  };
  const Row rows[] = {
      {"12", 12, nullptr},
      {"  40", 40, nullptr},
      {"+7", 7, nullptr},
      {"250", 250, nullptr},
      {"ten", 0, "line 6 (MaxGames) must be a whole number, not \"ten\""},
      {"10 games", 0, "line 6 (MaxGames) must be a whole number, not \"10 games\""},
      {"1e3", 0, "line 6 (MaxGames) must be a whole number, not \"1e3\""},
      {"10.5", 0, "line 6 (MaxGames) must be a whole number, not \"10.5\""},
      {"", 0,
       "line 6 (MaxGames) must be a whole number, not \"ASC.BUL\" (read from line 7; a comma in "
       "lines 1 to 5 or an empty line shifts the values)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line6);
    const std::string text = "DEFAULT\r\nBBS\r\nFirst\r\nLast\r\nDEFAULT\r\n" +
                             std::string(row.line6) + "\r\nASC.BUL\r\nANS.BUL\r\nHi\r\n";
    Result<MaintenanceSettings> run = ReadMaintenanceSettings(text, "MARVOLEN.CFG");
    ConfigReader reader(text);
    DoorConfig door;
    // Both calls share one reader, so the library's entries must be taken first for the door's to
    // start at the right place.
    ASSERT_TRUE(ReadLibraryEntries(reader, door).ok());
    Status door_read = ReadDoorEntries(reader, door);
    if (row.refusal == nullptr) {
      ASSERT_TRUE(run.ok());
      ASSERT_TRUE(door_read.ok());
      EXPECT_EQ(run->MaxGames, row.value);
      // The row with 250 tells the two apart: the run keeps 250, the door holds 100.
      EXPECT_EQ(door.MaxGames, std::min(row.value, 100));
      continue;
    }
    ASSERT_FALSE(run.ok());
    ASSERT_FALSE(door_read.ok());
    EXPECT_EQ(run.number(), kMaxGamesNotNumber);
    EXPECT_EQ(door_read.number(), kMaxGamesNotNumber);
    EXPECT_EQ(run.error().detail, "MARVOLEN.CFG: " + std::string(row.refusal));
    EXPECT_EQ(door_read.error().detail, run.error().detail);
  }
}

}  // namespace
}  // namespace marvolen
