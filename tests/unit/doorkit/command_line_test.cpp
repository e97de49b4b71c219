#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/doorkit/door_kit.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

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
  const char* pause[] = {"marvo34", "--test-pause", "50"};
  options = ParseDoorCommandLine(3, pause);
  ASSERT_TRUE(options.ok());
  EXPECT_DOUBLE_EQ(options->pause_second, 0.05);
  EXPECT_THAT(DoorUsage(), Not(HasSubstr("test-pause")));
  EXPECT_DOUBLE_EQ(options->line_bits_per_second, kScreenLineBits);
  const char* line_speed[] = {"marvo34", "--test-line-speed", "9600"};
  options = ParseDoorCommandLine(3, line_speed);
  ASSERT_TRUE(options.ok());
  EXPECT_DOUBLE_EQ(options->line_bits_per_second, 9600);
  EXPECT_THAT(DoorUsage(), Not(HasSubstr("test-line-speed")));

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
  EXPECT_FALSE(ParseDoorCommandLine(3, good).value().charset.has_value());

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
             {{"marvo34", "--test-line-speed", "299"}},
             {{"marvo34", "--test-line-speed", "fast"}},
             {{"marvo34", "-L", "-s", "4"}}};
  for (const auto& row : bad) {
    SCOPED_TRACE(row.argv.back());
    EXPECT_FALSE(ParseDoorCommandLine(static_cast<int>(row.argv.size()), row.argv.data()).ok());
  }
}

}  // namespace
}  // namespace marvolen
