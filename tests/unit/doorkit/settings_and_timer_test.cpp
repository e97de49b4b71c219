/*
 * Feeds fixed text, argument lists and times to the settings parser, the command line parser and
 * the call timer, and compares the fields or events that come back. The settings parser carries on
 * past a word it can't use and leaves a note, while the command line parser gives a failed result.
 * The timer takes every time as an argument in seconds, so no test waits on a real clock. It also
 * remembers which warnings it has given, so the order of the calls within a timer test matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/doorkit/call_timer.h"
#include "platform/doorkit/door_kit.h"
#include "platform/doorkit/library_settings.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

TEST(LibrarySettingsTest, WordsDefaultsAndUnknownOptions) {
  LibrarySettings defaults = ParseLibrarySettings("DEFAULT");
  EXPECT_EQ(defaults.charset, Charset::kAuto);
  EXPECT_EQ(defaults.idle_minutes, kDefaultIdleMinutes);
  EXPECT_EQ(defaults.max_minutes, kDefaultMaxMinutes);
  EXPECT_TRUE(defaults.notes.empty());

  // A comma, one blank or several blanks separate options, and keys match in either case. IDLE=0
  // is a value of its own: it stays 0 and isn't replaced by kDefaultIdleMinutes.
  LibrarySettings set = ParseLibrarySettings("charset=utf8, IDLE=0  MAXMIN=60");
  EXPECT_EQ(set.charset, Charset::kUtf8);
  EXPECT_EQ(set.idle_minutes, 0);
  EXPECT_EQ(set.max_minutes, 60);
  EXPECT_TRUE(set.notes.empty());

  // A refused option leaves its field at the default and doesn't stop the parse, so MAXMIN=30
  // still counts after three bad words. The notes come in the order of the text.
  LibrarySettings bad = ParseLibrarySettings("FAST IDLE=99 CHARSET=EBCDIC MAXMIN=30");
  EXPECT_EQ(bad.idle_minutes, kDefaultIdleMinutes);
  EXPECT_EQ(bad.charset, Charset::kAuto);
  EXPECT_EQ(bad.max_minutes, 30);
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
    // AUTO gives the same charset as no option at all, so for that row the empty notes are what
    // shows that the word was understood.
    EXPECT_TRUE(settings.notes.empty());
  }
}

TEST(CallTimerTest, WarningsThenTimeUp) {
  // Ten minutes from 1000 end at 1600. The warnings fall at 1300, with five minutes left, and at
  // 1540, with one left. The inactivity limit of 0 adds no deadline before these.
  CallTimer timer(1000, 10, 0);
  EXPECT_EQ(timer.MinutesLeft(1000), 10);
  EXPECT_EQ(timer.NextDeadline(), 1000 + 5 * 60);
  EXPECT_EQ(timer.Check(1000 + 4 * 60), TimerEvent::kNone);
  EXPECT_EQ(timer.Check(1000 + 5 * 60), TimerEvent::kTimeWarning);
  EXPECT_EQ(timer.Check(1000 + 5 * 60 + 1), TimerEvent::kNone);  // once
  // The deadline moves on to 1540 because the Check at 1300 used up the first warning.
  EXPECT_EQ(timer.NextDeadline(), 1000 + 9 * 60);
  // At 1301 there are 299 seconds left, which count as 5 minutes and aren't cut down to 4.
  EXPECT_EQ(timer.MinutesLeft(1000 + 5 * 60 + 1), 5);
  EXPECT_EQ(timer.Check(1000 + 9 * 60), TimerEvent::kTimeWarning);
  EXPECT_EQ(timer.NextDeadline(), 1000 + 10 * 60);
  EXPECT_EQ(timer.Check(1000 + 10 * 60), TimerEvent::kTimeUp);
}

TEST(CallTimerTest, OnlyKeysAndNewWaitsPutOffTheInactivityLimit) {
  // With 5 minutes of inactivity allowed, the warning is due at 240, a minute before the limit at
  // 300. The 120-minute limit is far off, so NextDeadline gives the nearer of the two.
  CallTimer timer(0, 120, 5);
  EXPECT_EQ(timer.NextDeadline(), 4 * 60);
  EXPECT_EQ(timer.Check(4 * 60), TimerEvent::kIdleWarning);
  EXPECT_EQ(timer.NextDeadline(), 5 * 60);
  // A key after the warning starts the count again and arms the warning again: it is now due at
  // 530 and the limit at 590.
  timer.KeyPressed(290);
  EXPECT_EQ(timer.NextDeadline(), 290 + 4 * 60);
  // No Check was made at 530. At 590 the answer is the limit itself, not the warning that was
  // passed over.
  EXPECT_EQ(timer.Check(290 + 5 * 60), TimerEvent::kIdleUp);
  // By 1001 the last key is 711 seconds old, well past the limit of 300, so kNone depends on the
  // new wait restarting the count.
  timer.WaitBegins(1000);
  EXPECT_EQ(timer.Check(1001), TimerEvent::kNone);
}

TEST(CommandLineTest, GoodAndBadUsage) {
  const char* good[] = {"marvo34", "-d", "door32.sys", "-s", "5", "-c", "X.CFG"};
  Result<DoorKitOptions> options = ParseDoorCommandLine(7, good);
  ASSERT_TRUE(options.ok());
  EXPECT_EQ(options->drop_file, "door32.sys");
  EXPECT_EQ(options->socket_fd, 5);
  EXPECT_EQ(options->config_path, "X.CFG");
  EXPECT_FALSE(options->classic_encoding);
  // The classic encoding, for tests and benchmarks, is not in the usage text.
  const char* classic[] = {"marvo34", "--classic-encoding", "-d", "door32.sys"};
  options = ParseDoorCommandLine(4, classic);
  ASSERT_TRUE(options.ok());
  EXPECT_TRUE(options->classic_encoding);
  EXPECT_THAT(DoorUsage(), Not(HasSubstr("classic")));
  // The option counts in thousandths of a second and the field in seconds: 50 gives 0.05.
  const char* pause[] = {"marvo34", "--test-pause", "50"};
  options = ParseDoorCommandLine(3, pause);
  ASSERT_TRUE(options.ok());
  EXPECT_DOUBLE_EQ(options->pause_second, 0.05);
  EXPECT_THAT(DoorUsage(), Not(HasSubstr("test-pause")));

  const char* local[] = {"marvo34", "-L", "--version"};
  options = ParseDoorCommandLine(3, local);
  ASSERT_TRUE(options.ok());
  EXPECT_TRUE(options->local);
  EXPECT_TRUE(options->show_version);

  // -C names the character set of one door entry, over the configuration.
  struct {
    const char* word;
    Charset charset;
  } charsets[] = {{"DETECT", Charset::kDetect},
                  {"utf8", Charset::kUtf8},
                  {"UTF-8", Charset::kUtf8},
                  {"cp437", Charset::kCp437}};
  for (const auto& row : charsets) {
    SCOPED_TRACE(row.word);
    const char* argv[] = {"marvo34", "-C", row.word, "-d", "door32.sys"};
    options = ParseDoorCommandLine(5, argv);
    ASSERT_TRUE(options.ok());
    EXPECT_EQ(options->charset, row.charset);
    EXPECT_EQ(options->drop_file, "door32.sys");
  }
  // A count of 3 ends the list after "door32.sys". With no -C the charset stays an empty optional,
  // which keeps "not given" apart from any charset named.
  EXPECT_FALSE(ParseDoorCommandLine(3, good).value().charset.has_value());

  // AUTO is refused here although the settings accept it. The first and last rows hold options
  // that are refused together, -s with -p and -L with -s.
  struct {
    std::vector<const char*> argv;
  } bad[] = {{{"marvo34", "-s", "3", "-p", "2000"}},
             {{"marvo34", "-C", "LATIN1"}},
             {{"marvo34", "-C", "AUTO"}},
             {{"marvo34", "-C"}},
             {{"marvo34", "-p", "0"}},
             {{"marvo34", "-p", "70000"}},
             {{"marvo34", "-s", "x"}},
             {{"marvo34", "-d"}},
             {{"marvo34", "--colour"}},
             {{"marvo34", "--test-pause", "0"}},
             {{"marvo34", "--test-pause", "1001"}},
             {{"marvo34", "-L", "-s", "4"}}};
  for (const auto& row : bad) {
    SCOPED_TRACE(row.argv.back());
    // Unlike the argv of main, these vectors have no null pointer after the last word. The parser
    // has to stop by the count, above all in the rows that end in an option lacking its value.
    EXPECT_FALSE(ParseDoorCommandLine(static_cast<int>(row.argv.size()), row.argv.data()).ok());
  }
}

}  // namespace
}  // namespace marvolen
