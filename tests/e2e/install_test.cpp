// `cmake --install` of the build tree into a fresh prefix: the programs, the sample files and the
// guides land where the README says, and the installed door answers --version and --help.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

// Installs the build tree once into a temporary prefix and lets the tests inspect that one copy.
// RunProcess starts the installer and later the installed programs, and returns exit status and
// both outputs as a ProcessResult. The fixture keeps the prefix and the installer's result in
// static members, and SetUp stops a test early when the install failed. The remaining helpers read
// files whole, find the right cmake and split CR LF text, so that the tests can check places,
// modes, bytes and wording.
struct ProcessResult {
  int status = -1;  // the exit status, or -1 when the process did not exit normally
  std::string out;
  std::string err;
};

// Runs `argv` with no input, collecting both outputs; a process still running after `limit` is
// killed (the result then has status -1).
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         std::chrono::milliseconds limit = std::chrono::seconds(60),
                         const std::string& directory = "") {
  ProcessResult result;
  std::array<int, 2> out_pipe{};
  std::array<int, 2> err_pipe{};
  // The descriptors close on exec, while the copies dup2 makes on 1 and 2 stay open. The started
  // program thus holds its standard streams but not the original pipe ends.
  if (pipe2(out_pipe.data(), O_CLOEXEC) != 0 || pipe2(err_pipe.data(), O_CLOEXEC) != 0) {
    return result;
  }
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // Exit statuses 126 for an unreachable folder and 127 for a failed exec reach the caller as
    // ordinary results, so a check for 0 or 1 fails on them.
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    // execv needs the null pointer as the end of the list. It does not search PATH, so argv[0]
    // must be a path.
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent has to drop its write ends: while it held them, read would never report end of file
  // and the loop would run until the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // One deadline covers the whole run; output arriving along the way does not extend it.
  auto deadline = std::chrono::steady_clock::now() + limit;
  std::array<pollfd, 2> fds{pollfd{out_pipe[0], POLLIN, 0}, pollfd{err_pipe[0], POLLIN, 0}};
  std::array<std::string*, 2> sinks{&result.out, &result.err};
  // Counts the pipes that have not reached end of file. Both are polled together so that a program
  // filling one pipe cannot block while the parent waits on the other.
  int open_count = 2;
  bool killed = false;
  while (open_count > 0) {
    // Recomputed on each pass. When poll times out, no entry has revents set, so the next pass
    // finds no time left and kills the process.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0) break;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      // Reading a pipe without an event could block past the deadline. A hang-up counts as an
      // event too: read then returns what is still buffered, and 0 after that.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, and the cleanup after the loop skips them, so the
        // pipe is not closed twice.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  // A run over the limit keeps status -1, even if the process managed to exit before the signal
  // reached it.
  if (!killed && WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  return result;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The cmake that configured this build tree, so the test installs with the same version.
std::string CmakeOfBuild() {
  std::istringstream cache(ReadWhole(std::string(MARVOLEN_BIN_DIR) + "/CMakeCache.txt"));
  const std::string key = "CMAKE_COMMAND:INTERNAL=";
  for (std::string line; std::getline(cache, line);) {
    // The match must be at the start of the line; what follows the equals sign is the path, taken
    // as it stands.
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  }
  return "/usr/bin/cmake";
}

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  // The file type is checked as well because directories usually carry execute permission too.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Lines of a CR LF text; false when a line ends otherwise or a control byte is in it.
bool SplitCrLfLines(const std::string& text, std::vector<std::string>& lines) {
  lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    // A last line without CR LF fails the whole text: "A\r\nB" returns false, with "A" already in
    // lines.
    if (end == std::string::npos) return false;
    std::string line = text.substr(start, end - start);
    for (char c : line) {
      // This also rejects a lone CR or LF and a tab. The cast keeps bytes from 128 up from
      // counting as negative where char is signed.
      if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    }
    lines.push_back(line);
    start = end + 2;
  }
  return true;
}

class InstallTest : public ::testing::Test {
 protected:
  // GoogleTest calls this once before the first test of the suite, so the install is not repeated
  // for each test.
  static void SetUpTestSuite() {
    prefix_ = new testing::TempDir();
    install_ = new ProcessResult(
        RunProcess({CmakeOfBuild(), "--install", MARVOLEN_BIN_DIR, "--prefix", prefix_->path()}));
  }
  static void TearDownTestSuite() {
    delete install_;
    delete prefix_;
    install_ = nullptr;
    prefix_ = nullptr;
  }
  // A fatal failure here keeps the test body from running and shows what the installer printed.
  void SetUp() override { ASSERT_EQ(install_->status, 0) << install_->out << install_->err; }
  static std::string Installed(const std::string& relative) {
    return prefix_->path() + "/" + relative;
  }

  static testing::TempDir* prefix_;
  static ProcessResult* install_;
};

testing::TempDir* InstallTest::prefix_ = nullptr;
ProcessResult* InstallTest::install_ = nullptr;

TEST_F(InstallTest, PutsEveryFileInItsPlace) {
  struct Row {
    const char* path;
    bool executable;
  };
  const Row rows[] = {
      {"bin/marvo34", true},
      {"bin/mvkill", true},
      {"share/marvolen/MARVOLEN.CFG", false},
      {"share/marvolen/MARVOLEN.INS", false},
      {"share/doc/marvolen/README.md", false},
      {"share/doc/marvolen/install.md", false},
      {"share/doc/marvolen/examples/marvolen-mvkill.service", false},
      {"share/doc/marvolen/examples/marvolen-mvkill.timer", false},
      {"share/doc/marvolen/examples/marvolen-mvkill.crontab", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    struct stat info {};
    ASSERT_EQ(stat(Installed(row.path).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Compared in both directions: a data file installed with execute permission fails just as a
    // program without it does.
    EXPECT_EQ(IsExecutableFile(Installed(row.path)), row.executable);
  }
}

TEST_F(InstallTest, SampleFilesAreTheRepositorysBytes) {
  for (const char* name : {"MARVOLEN.CFG", "MARVOLEN.INS"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadWhole(Installed(std::string("share/marvolen/") + name)),
              ReadWhole(std::string(MARVOLEN_SAMPLES) + "/" + name));
  }
}

TEST_F(InstallTest, SampleExtensionsFileIsInstalledBesideTheConfiguration) {
  EXPECT_EQ(ReadWhole(Installed("share/marvolen/MARVOLEN.INI")),
            ReadWhole(std::string(MARVOLEN_SAMPLES) + "/MARVOLEN.INI"));
}

TEST_F(InstallTest, SampleConfigurationHasCrLfLinesAndNoCommaInTheFirstEight) {
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitCrLfLines(ReadWhole(Installed("share/marvolen/MARVOLEN.CFG")), lines));
  // Must be fatal, since the checks below index lines[5] and the first eight lines.
  ASSERT_GE(lines.size(), 9u);  // eight entries and at least one chat line
  EXPECT_EQ(lines[5].find_first_not_of("0123456789"), std::string::npos) << lines[5];
  // mvkill splits the first eight entries at commas: a comma there would shift the values.
  for (std::size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_THAT(lines[i], Not(HasSubstr(","))) << lines[i];
  }
}

TEST_F(InstallTest, InstructionsArePlainTextOfPrintableLines) {
  std::string text = ReadWhole(Installed("share/marvolen/MARVOLEN.INS"));
  std::vector<std::string> lines;
  ASSERT_TRUE(SplitCrLfLines(text, lines)) << "every line ends in CR LF, no control bytes";
  EXPECT_LE(lines.size(), 60u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    // At most 79 characters, one short of a full 80-column row.
    EXPECT_LT(lines[i].size(), 80u) << lines[i];
    EXPECT_THAT(lines[i], Not(HasSubstr("\xff")));  // never sent: shows as two glyphs
  }
  for (const char* must : {"A5-B6", " +TO ", "not compulsory", "(L)eave Message", "(G)ive up"}) {
    SCOPED_TRACE(must);
    EXPECT_THAT(text, HasSubstr(must));
  }
}

// What a newcomer could not find in the instructions: who moves first in a live game, what
// becomes of a note left on an earlier visit, and what ENTER does in a live game.
TEST_F(InstallTest, InstructionsSayWhatTheDoorDoesInTheCasesCallersAskAbout) {
  std::string text;
  for (char c : ReadWhole(Installed("share/marvolen/MARVOLEN.INS"))) {
    // Dropping CR and turning LF into a blank makes "a\r\nb" into "a b", so a phrase is found even
    // where the file wraps it.
    if (c == '\r') continue;
    text += c == '\n' ? ' ' : c;
  }
  std::string words;  // the text with its line breaks and runs of blanks as one blank
  for (char c : text) {
    if (c == ' ' && !words.empty() && words.back() == ' ') continue;
    words += c;
  }
  for (const char* must :
       {"the sysop moves first", "ENTER at its option prompt gives the game up",
        "clears the note you left on an earlier visit unless you write a new one",
        "A live game has no messages"}) {
    SCOPED_TRACE(must);
    EXPECT_THAT(words, HasSubstr(must));
  }
}

TEST_F(InstallTest, InstalledDoorPrintsItsVersion) {
  ProcessResult run = RunProcess({Installed("bin/marvo34"), "--version"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "marvo34 (Marvolen) 3.4\n");
}

TEST_F(InstallTest, InstalledDoorPrintsItsUsage) {
  ProcessResult run = RunProcess({Installed("bin/marvo34"), "--help"});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* must : {"marvo34", "-d DROPFILE", "-s FD", "-p PORT", "-L", "-c CONFIG"}) {
    SCOPED_TRACE(must);
    EXPECT_THAT(run.out, HasSubstr(must)) << run.out;
  }
}

TEST_F(InstallTest, InstalledMvkillAnswersLikeTheDoorAndNamesTheInstalledSample) {
  ProcessResult version = RunProcess({Installed("bin/mvkill"), "--version"});
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_EQ(version.out, "mvkill (Marvolen) 3.4\n");
  ProcessResult help = RunProcess({Installed("bin/mvkill"), "--help"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_THAT(help.out, HasSubstr("usage: mvkill [CONFIG]")) << help.out;

  // Used as the working folder, so mvkill, started without arguments, finds no configuration
  // there.
  testing::TempDir empty;
  ProcessResult missing =
      RunProcess({Installed("bin/mvkill")}, std::chrono::seconds(60), empty.path());
  EXPECT_EQ(missing.status, 1);
  // The expected path lies under this run's temporary prefix, so a message naming some fixed
  // install location would fail.
  EXPECT_THAT(missing.err, HasSubstr("a sample configuration is installed as " +
                                     Installed("share/marvolen/MARVOLEN.CFG") +
                                     "; copy it into the game folder and edit it\n"))
      << missing.err;
}

// The guides' set-up commands, as a newcomer types them (with this test's prefix and game
// folder): the README's and install.md's `cp` put exactly the configuration and the callers'
// instructions into the game folder, never the sample MARVOLEN.INI, which turns every extension
// on; and the README builds in a folder of its own, not the `build` of ./scripts/test.
TEST_F(InstallTest, TheGuidesSetUpCopiesOnlyTheConfigurationAndTheInstructions) {
  const std::string source = std::string(MARVOLEN_SAMPLES) + "/..";
  for (const char* guide : {"README.md", "docs/install.md"}) {
    SCOPED_TRACE(guide);
    std::istringstream text(ReadWhole(source + "/" + guide));
    std::string command;
    std::string build_line;
    for (std::string line; std::getline(text, line);) {
      if (line.find("cmake -S . -B ") != std::string::npos) build_line = line;
      if (!command.empty() && command.back() == '\\') {
        command.back() = ' ';
        command += line;
      } else if (command.empty() &&
                 line.find("cp /opt/marvolen/share/marvolen/") != std::string::npos) {
        command = line;
      }
    }
    ASSERT_FALSE(command.empty()) << "no cp of the samples";
    EXPECT_THAT(build_line, Not(HasSubstr("-B build "))) << build_line;
    EXPECT_THAT(build_line, HasSubstr("-B build-release ")) << build_line;
    testing::TempDir games;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"/opt/marvolen", prefix_->path()},
          {"/sbbs/xtrn/marvolen", games.path()}}) {
      for (std::size_t at; (at = command.find(from)) != std::string::npos;) {
        command.replace(at, from.size(), to);
      }
    }
    if (std::size_t sudo = command.find("sudo "); sudo != std::string::npos) command.erase(sudo, 5);
    ProcessResult copied = RunProcess({"/bin/sh", "-c", command});
    ASSERT_EQ(copied.status, 0) << command << "\n" << copied.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(games.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"MARVOLEN.CFG", "MARVOLEN.INS"})) << command;
  }
}

}  // namespace
}  // namespace marvolen
