// The fuzz targets' oracles over the seed corpus and every input a fuzzing run ever broke
// (tests/fuzz/seeds/<target>/ and tests/fuzz/regressions/<target>/), in the ordinary tests.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/fuzz/fuzz_targets.h"

namespace marvolen::fuzz {
namespace {

const std::string kFuzzDir = MARVOLEN_FIXTURES "/../fuzz";

std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> files;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.') files.push_back(directory + "/" + entry->d_name);
    }
    ::closedir(dir);
  }
  return files;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(FuzzRegressions, EveryKeptInputPassesItsTargetsOracle) {
  int inputs = 0;
  for (const FuzzTarget& target : FuzzTargets()) {
    SCOPED_TRACE(target.name);
    std::vector<std::string> files = FilesIn(kFuzzDir + "/seeds/" + target.name);
    EXPECT_FALSE(files.empty()) << "no seeds";
    for (const std::string& file : FilesIn(kFuzzDir + "/regressions/" + target.name)) {
      files.push_back(file);
    }
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      EXPECT_EQ(RunFuzzTarget(target, ReadAll(file)), "");
      ++inputs;
    }
    // The empty input and every single byte.
    EXPECT_EQ(RunFuzzTarget(target, ""), "");
    for (int byte = 0; byte < 256; ++byte) {
      EXPECT_EQ(RunFuzzTarget(target, std::string(1, static_cast<char>(byte))), "") << byte;
    }
  }
  std::printf("fuzz regressions: %d kept inputs over %zu targets pass\n", inputs,
              FuzzTargets().size());
}

// The oracles can fail: a breach is reported, not passed over.
TEST(FuzzRegressions, TheOraclesNoticeABreach) {
  EXPECT_NE(FuzzTargets().size(), 0u);
  EXPECT_TRUE(HasControl(std::string("a\x1b", 2)));
  EXPECT_FALSE(HasControl("plain text"));
  GameRecord game;
  SetInitialPosition(game);
  EXPECT_TRUE(BoardSound(game));
  game.board.at(0, 0) = kEmpty;
  EXPECT_FALSE(BoardSound(game));
}

// The console target's oracle: line ends, ASCII and whole UTF-8 letters pass; a C0 or C1
// control, DEL, or bytes that are no UTF-8 (a raw CP437 byte) do not.
TEST(FuzzRegressions, TheConsoleOracleNoticesAControl) {
  EXPECT_TRUE(TerminalSafe("ALICE\nB\u00a2B \u2591\n"));
  for (const char* breach : {"a\x1b[2J", "a\r", "\x7f", "\xc2\x9b", "\x9b", "\xe9t", "\xc2"}) {
    EXPECT_FALSE(TerminalSafe(breach)) << breach;
  }
}

}  // namespace
}  // namespace marvolen::fuzz
