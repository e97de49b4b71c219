// The real marvo34 over each of its lines: standard input and output (pipes), a loopback TCP
// socket handed in with -s, and one it connects back to with -p, with telnet commands in the
// caller's bytes. Also the start-up failures and a hang-up signal.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/config_text.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::LoopbackListener;

using testing::TempDir;
using namespace std::string_literals;

constexpr const char* kDoor = MARVOLEN_BIN_DIR "/door/marvo34";
constexpr int kExitDropped = 2;
constexpr int kExitStartup = 64;
// Its last blank draws nothing at the line's end, and is not sent.
const std::string kNotUnderstood = "Command not understood.  Please try again . . .\r\n";
const std::string kIac = "\xFF";

void WriteSetup(const TempDir& dir) {
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "The Loopback BBS",
                                                .sysop_first = "Loop",
                                                .sysop_last = "Sysop",
                                                .max_games = "10",
                                                .chat_lines = {"Hello there, ready for a game?"}}
                                .Text());
  // Written in upper case; the door is told "door32.sys".
  dir.Write("DOOR32.SYS",
            "2\r\n-1\r\n38400\r\nLoopback BBS\r\n7\r\nUNKNOWN\r\nDark Knight\r\n20\r\n30\r\n1\r\n"
            "3\r\n");
}

struct Finished {
  int status = -1;
  std::string output;
  std::string errors;
};

// Reads `fd` to its end.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

int WaitStatus(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts the door in `dir` with `args`; its standard input, output and error are pipes.
struct Door {
  pid_t pid = -1;
  int input = -1;
  int output = -1;
  int errors = -1;
};

Door Start(const TempDir& dir, std::vector<std::string> args, int keep_fd = -1) {
  // A door that ends before it reads its input (a start-up failure) closes the pipe under the
  // test's write: that is an EPIPE for the test to see, not a signal that ends the test program.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    return {};
  }
  Door door;
  door.pid = ::fork();
  if (door.pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    if (keep_fd >= 0) ::fcntl(keep_fd, F_SETFD, 0);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{const_cast<char*>(kDoor)};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(kDoor, argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  door.input = in[1];
  door.output = out[0];
  door.errors = err[0];
  return door;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Runs the door to its end with `input` typed ahead on standard input.
Finished RunWithInput(const TempDir& dir, std::vector<std::string> args, const std::string& input) {
  // A door that stops at start-up may be gone before its input is written.
  ::signal(SIGPIPE, SIG_IGN);
  Door door = Start(dir, std::move(args));
  WriteAll(door.input, input);
  ::close(door.input);
  Finished finished;
  finished.output = ReadAll(door.output);
  finished.errors = ReadAll(door.errors);
  ::close(door.output);
  ::close(door.errors);
  finished.status = WaitStatus(door.pid);
  return finished;
}

// The caller's keys with telnet in them: a negotiation, a window-size report, IAC IAC, and the
// CR NUL and CR LF line ends of telnet clients.
const std::string kTelnetInput = kIac + "\xFD\x01" + kIac + "\xFB\x1F" + "\r\0"s + "\r\n" + kIac +
                                 "\xFA\x1F\x00\x50\x00\x18"s + kIac + "\xF0" + "Z" + kIac + kIac +
                                 "\r\0"s + "?\r\n";

void ExpectMenuAndUnknownCommand(const std::string& output) {
  EXPECT_THAT(output, HasSubstr("Marvolen Door Version 3.4"));
  EXPECT_THAT(output, HasSubstr("The Loopback BBS"));
  EXPECT_THAT(output, HasSubstr("]egin a new game and wait"));
  EXPECT_THAT(output, HasSubstr("(30 min. left) Enter Marvolen Door Command? "));
  EXPECT_THAT(output, HasSubstr(kNotUnderstood));
  EXPECT_THAT(output, Not(HasSubstr("\xFF")));
}

TEST(DoorTransportTest, PipedInputShowsTheMenuAndEndsAsADroppedLine) {
  TempDir dir;
  WriteSetup(dir);
  Finished door = RunWithInput(dir, {"-d", "door32.sys"}, "\r\r\rZ\r?\r");
  EXPECT_EQ(door.status, kExitDropped) << door.errors;
  ExpectMenuAndUnknownCommand(door.output);
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"), HasSubstr("Node 3: DARK KNIGHT entered Marvolen Door"));
}

TEST(DoorTransportTest, GoodbyeAndQuitEndWithStatusZero) {
  struct Case {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"\r\r\rG\r", "Thanks for calling!"},
      {"\r\r\rQ\r", "Please wait while I update the scoreboard ."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    WriteSetup(dir);
    Finished door = RunWithInput(dir, {"-d", "door32.sys"}, c.keys);
    EXPECT_EQ(door.status, 0) << door.errors;
    EXPECT_THAT(door.output, HasSubstr(c.shown)) << door.output;
  }
}

// G on the BBS's standard I/O cannot drop the line: the caller is told, the log says so, and the
// door ends as after Q. On a socket the door closes the line itself and says nothing more.
TEST(DoorTransportTest, GoodbyeOnStandardIoSaysTheBbsKeepsTheLine) {
  const std::string notice = "The door cannot hang up this line: log off at the BBS to hang up.";
  const std::string kept = "The BBS kept the line";
  {
    SCOPED_TRACE("stdio");
    TempDir dir;
    WriteSetup(dir);
    Finished door = RunWithInput(dir, {"-d", "door32.sys"}, "\r\r\rG\r");
    EXPECT_EQ(door.status, 0) << door.errors;
    EXPECT_THAT(door.output, HasSubstr("Thanks for calling!\r\n\r\n" + notice + "\r\n"))
        << door.output;
    EXPECT_THAT(dir.Read("MARVOLEN.LOG"), HasSubstr("Node 3: " + kept));
  }
  {
    SCOPED_TRACE("socket");
    TempDir dir;
    WriteSetup(dir);
    LoopbackListener listener;
    Door door = Start(dir, {"-d", "door32.sys", "-p", std::to_string(listener.port())});
    ::close(door.input);
    int line = listener.Accept();
    ASSERT_GE(line, 0);
    WriteAll(line, "\r\r\rG\r");
    std::string output = ReadAll(line);  // ends when the door shuts the line
    EXPECT_EQ(WaitStatus(door.pid), 0) << ReadAll(door.errors);
    EXPECT_THAT(output, HasSubstr("Thanks for calling!")) << output;
    EXPECT_THAT(output, Not(HasSubstr(notice))) << output;
    EXPECT_THAT(dir.Read("MARVOLEN.LOG"), Not(HasSubstr(kept)));
    ::close(line);
    ::close(door.output);
    ::close(door.errors);
  }
}

TEST(DoorTransportTest, InheritedSocketWithTelnet) {
  TempDir dir;
  WriteSetup(dir);
  LoopbackListener listener;
  int caller = testing::ConnectToLoopback(listener.port());
  ASSERT_GE(caller, 0);
  int line = listener.Accept();
  ASSERT_GE(line, 0);
  Door door = Start(dir, {"-d", "door32.sys", "-s", std::to_string(line)}, line);
  ::close(line);
  ::close(door.input);
  WriteAll(caller, kTelnetInput);
  ::shutdown(caller, SHUT_WR);
  std::string output = ReadAll(caller);
  std::string stdout_text = ReadAll(door.output);
  int status = WaitStatus(door.pid);
  EXPECT_EQ(status, kExitDropped) << ReadAll(door.errors);
  ExpectMenuAndUnknownCommand(output);
  EXPECT_EQ(stdout_text, "");  // everything went over the socket
  ::close(caller);
  ::close(door.output);
  ::close(door.errors);
}

TEST(DoorTransportTest, ConnectBackWithTelnet) {
  TempDir dir;
  WriteSetup(dir);
  LoopbackListener listener;
  Door door = Start(dir, {"-d", "door32.sys", "-p", std::to_string(listener.port())});
  ::close(door.input);
  int line = listener.Accept();
  ASSERT_GE(line, 0);
  WriteAll(line, kTelnetInput);
  ::shutdown(line, SHUT_WR);
  std::string output = ReadAll(line);
  EXPECT_EQ(WaitStatus(door.pid), kExitDropped) << ReadAll(door.errors);
  ExpectMenuAndUnknownCommand(output);
  ::close(line);
  ::close(door.output);
  ::close(door.errors);
}

TEST(DoorTransportTest, HangUpSignalEndsTheCallAtThePrompt) {
  TempDir dir;
  WriteSetup(dir);
  Door door = Start(dir, {"-d", "door32.sys"});
  WriteAll(door.input, "\r\r\r");
  // Reads until the command prompt shows: the door is waiting for the caller.
  std::string output;
  char buffer[4096];
  while (output.find("Enter Marvolen Door Command? ") == std::string::npos) {
    ssize_t n = ::read(door.output, buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::kill(door.pid, SIGHUP);
  EXPECT_EQ(WaitStatus(door.pid), kExitDropped);
  ::close(door.input);
  ::close(door.output);
  ::close(door.errors);
}

TEST(DoorTransportTest, StartUpFailuresAreOneLineNamingTheFile) {
  struct {
    const char* name;
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {"missing drop file", {"-d", "nowhere/DOOR.SYS"}, "nowhere/DOOR.SYS"},
      {"missing configuration", {"-d", "door32.sys", "-c", "OTHER.CFG"}, "OTHER.CFG"},
      {"bad usage", {"-s", "1", "-p", "4000"}, "-s FD or -p PORT"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    WriteSetup(dir);
    Finished door = RunWithInput(dir, row.args, "\r");
    EXPECT_EQ(door.status, kExitStartup);
    EXPECT_THAT(door.errors, HasSubstr(row.named)) << door.errors;
    EXPECT_EQ(door.output, "");
    EXPECT_FALSE(dir.Exists("MARVOLEN.LOG"));
  }
}

}  // namespace
}  // namespace marvolen
