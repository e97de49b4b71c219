/*
 * Checks how ParseLibrarySettings turns a line of options into settings. An option it cannot use
 * does not spoil the line: the default stays, a note is added, and the other options still take
 * effect. An empty list of notes is therefore the sign that the whole line was understood.
 */
#include "platform/doorkit/library_settings.h"

#include <gtest/gtest.h>

namespace marvolen {
namespace {

TEST(LibrarySettingsTest, WordsDefaultsAndUnknownOptions) {
  LibrarySettings defaults = ParseLibrarySettings("DEFAULT");
  EXPECT_EQ(defaults.charset, Charset::kAuto);
  EXPECT_EQ(defaults.idle_minutes, kDefaultIdleMinutes);
  EXPECT_EQ(defaults.max_minutes, kDefaultMaxMinutes);
  EXPECT_TRUE(defaults.notes.empty());

  // Lower case, a comma and a double blank are all accepted here. IDLE=0 is a value in its own
  // right and must not fall back to the default.
  LibrarySettings set = ParseLibrarySettings("charset=utf8, IDLE=0  MAXMIN=60");
  EXPECT_EQ(set.charset, Charset::kUtf8);
  EXPECT_EQ(set.idle_minutes, 0);
  EXPECT_EQ(set.max_minutes, 60);
  EXPECT_TRUE(set.notes.empty());

  LibrarySettings bad = ParseLibrarySettings("FAST IDLE=99 CHARSET=EBCDIC MAXMIN=30");
  EXPECT_EQ(bad.idle_minutes, kDefaultIdleMinutes);
  EXPECT_EQ(bad.charset, Charset::kAuto);
  EXPECT_EQ(bad.max_minutes, 30);
  // Notes follow the order of the options, and the valid MAXMIN=30 after three bad ones shows that
  // reading goes on to the end.
  EXPECT_EQ(bad.notes, (std::vector<std::string>{
                           "LibSetting5: option FAST not understood, ignored",
                           "LibSetting5: option IDLE=99 not understood, ignored",
                           "LibSetting5: option CHARSET=EBCDIC not understood, ignored"}));
}

TEST(LibrarySettingsTest, CharsetWords) {
  struct Row {
    const char* text;
    Charset charset;
  };
  const Row rows[] = {
      {"CHARSET=DETECT", Charset::kDetect}, {"charset=detect", Charset::kDetect},
      {"CHARSET=IBM437", Charset::kCp437},  {"CHARSET=UTF-8", Charset::kUtf8},
      {"CHARSET=AUTO", Charset::kAuto},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    LibrarySettings settings = ParseLibrarySettings(row.text);
    EXPECT_EQ(settings.charset, row.charset);
    EXPECT_TRUE(settings.notes.empty());
  }
}

}  // namespace
}  // namespace marvolen
