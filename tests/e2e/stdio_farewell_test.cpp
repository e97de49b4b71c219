// The last screen of a door on the BBS's standard I/O: a BBS's pump that checks for the door's
// exit before each read of the pty, and reads one byte a pass (as WWIV's does), stops reading the
// moment the door has ended. The door waits, before it exits, until its output is taken (or a
// second passes, or the line closes), so the whole farewell of G and of Q still reaches the caller.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

using testing::kCommandPrompt;
using testing::kDoorProgram;
using testing::TempDir;

using Clock = std::chrono::steady_clock;

struct PumpRun {
  std::string output;       // every byte the pump read before it saw the door's exit
  int status = -1;          // the door's exit status
  double exit_seconds = 0;  // from the command typed to the door's exit
};

// Starts marvo34 for JOHN DOE on a new pty in `dir` and pumps it as WWIV does: each pass first
// asks whether the door has ended (and stops at once if so), then reads at most one byte; after
// the command a pass also waits a moment on the caller's side, so the pump reads the farewell
// about a byte a millisecond. Types
// past the opening screens, then `command` at the command prompt. `patient`: a reader that reads
// on after the exit until the pty is empty, to see everything the door wrote.
PumpRun PumpOnPty(const TempDir& dir, const std::string& command, bool patient) {
  PumpRun run;
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::close(master);
    ::close(slave);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::execl(kDoorProgram, kDoorProgram, "-d", "door32.1", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  // The caller's side of the BBS, which has nothing to say: once the command is typed, each pass
  // waits on it for a millisecond before it reads the pty, as a pump that serves both does.
  int caller[2];
  if (::pipe2(caller, O_CLOEXEC) != 0) return run;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  Clock::time_point typed;
  int step = 0;  // 0: the banner's key wait, 1: the command prompt, 2: the command typed
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      run.exit_seconds = std::chrono::duration<double>(Clock::now() - typed).count();
      break;
    }
    if (Clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    if (step == 2) {
      pollfd quiet{caller[0], POLLIN, 0};
      (void)::poll(&quiet, 1, 1);
    }
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 20) > 0) {
      char byte = 0;
      if (::read(master, &byte, 1) == 1) run.output.push_back(byte);
    }
    if (step == 0 && run.output.find("Press any key") != std::string::npos) {
      (void)!::write(master, "\r\r", 2);
      step = 1;
    } else if (step == 1 && run.output.find(kCommandPrompt) != std::string::npos) {
      (void)!::write(master, command.data(), command.size());
      typed = Clock::now();
      step = 2;
    }
  }
  if (patient) {
    char buffer[4096];
    for (;;) {
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, 200) <= 0) break;
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      run.output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(master);
  ::close(caller[0]);
  ::close(caller[1]);
  return run;
}

// What followed the command's echo: the farewell.
std::string Farewell(const std::string& output, const std::string& command) {
  const std::size_t prompt = output.rfind(kCommandPrompt);
  if (prompt == std::string::npos) return "";
  const std::size_t after = prompt + std::string(kCommandPrompt).size() + command.size();
  return after < output.size() ? output.substr(after) : "";
}

TEST(StdioFarewell, APumpThatStopsAtTheExitGetsTheWholeLastScreen) {
  struct Case {
    const char* name;
    const char* command;
    const char* last_words;
  } cases[] = {
      {"G", "G\r", "The door cannot hang up this line: log off at the BBS to hang up.\r\n"},
      {"Q", "Q\r", "Please wait while I update the scoreboard ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("MARVOLEN.CFG", testing::ConfigText{.library5 = "CHARSET=CP437"}.Text());
    dir.Write("door32.1", testing::Door32Sys("JOHN DOE", 1));
    const PumpRun everything = PumpOnPty(dir, c.command, true);
    const PumpRun pumped = PumpOnPty(dir, c.command, false);
    EXPECT_EQ(pumped.status, 0);
    const std::string whole = Farewell(everything.output, c.command);
    EXPECT_THAT(whole, HasSubstr(c.last_words)) << whole;
    EXPECT_EQ(Farewell(pumped.output, c.command), whole);
    std::printf(
        "%s on a pty: the pump read %zu of the farewell's %zu bytes; the door exited "
        "%.3f s after the command\n",
        c.name, Farewell(pumped.output, c.command).size(), whole.size(), pumped.exit_seconds);
  }
}

}  // namespace
}  // namespace marvolen
