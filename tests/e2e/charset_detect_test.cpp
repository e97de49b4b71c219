// The real door on a pseudo-terminal whose master side the test plays as the caller's terminal
// emulator: a UTF-8 one, a CP437 one, or one that never answers the door's question where its
// cursor is. CHARSET=DETECT and -C as a BBS's door entry would give them.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::kCommandPrompt;
using testing::kDoorProgram;
using testing::TempDir;

constexpr auto kPatience = std::chrono::seconds(20);
const std::string kQuestion = "\x1b[6n";

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

const std::string kUtf8Rule = Repeat("\u2550", 79);
const std::string kCp437Rule(79, '\xCD');

enum class Terminal { kUtf8, kCp437, kSilent };

// The door on a pty, as a BBS starts a stdio door: the slave is its controlling terminal and
// its standard input and output; standard error goes to /dev/null.
class PtyDoor {
 public:
  PtyDoor(const TempDir& dir, std::vector<std::string> args) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    std::string slave = ::ptsname(master_);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      int fd = ::open(slave.c_str(), O_RDWR);  // becomes the controlling terminal
      int null = ::open("/dev/null", O_WRONLY);
      if (fd < 0 || null < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(126);
      ::dup2(fd, STDIN_FILENO);
      ::dup2(fd, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      std::vector<char*> argv{const_cast<char*>(kDoorProgram)};
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(kDoorProgram, argv.data());
      ::_exit(127);
    }
  }
  ~PtyDoor() {
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }

  bool started() const { return pid_ > 0; }
  const std::string& output() const { return output_; }

  void Type(const std::string& keys) {
    std::size_t done = 0;
    while (done < keys.size()) {
      ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  // Reads until `text` has been shown; false when the output ends or kPatience runs out.
  bool WaitFor(const std::string& text) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (output_.find(text) == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
  }
  // Reads the rest of the output and returns the exit status.
  int Finish() {
    while (ReadSome(static_cast<int>(kPatience / std::chrono::milliseconds(1)))) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

 private:
  bool ReadSome(int timeout_ms) {
    pollfd ready{master_, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) != 1) return false;
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;  // EIO once the door has closed the slave
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  std::string output_;
};

// What `terminal` answers to the last question in `output`: the cursor's column after the bytes
// the door wrote since the line's CR, counted as UTF-8 characters or as CP437 bytes.
std::string AnswerOf(Terminal terminal, const std::string& output) {
  if (terminal == Terminal::kSilent) return "";
  std::size_t asked = output.rfind(kQuestion);
  std::size_t line = output.rfind('\r', asked);
  int columns = 0;
  for (std::size_t i = line + 1; i < asked; ++i) {
    bool continuation = (static_cast<unsigned char>(output[i]) & 0xC0) == 0x80;
    if (terminal == Terminal::kCp437 || !continuation) ++columns;
  }
  return "\x1b[1;" + std::to_string(columns + 1) + "R";
}

std::string Config(const std::string& library) {
  return "DEFAULT\r\nThe Pty BBS\r\nPty\r\nSysop\r\n" + library +
         "\r\n10\r\nNULL\r\nNULL\r\nHello there!\r\n";
}

// DOOR32.SYS of a stdio door (comm type 0, handle 0), with or without ANSI.
std::string Door32(bool ansi) {
  return std::string("0\r\n0\r\n38400\r\nThe Pty BBS\r\n1\r\nTom Pty\r\nTom Pty\r\n10\r\n60\r\n") +
         (ansi ? "1" : "0") + "\r\n1\r\n";
}

TEST(CharsetDetectTest, TheTerminalsAnswerDecidesAndNeverBecomesKeys) {
  struct Row {
    const char* what;
    const char* library;
    std::vector<std::string> args;
    bool ansi;
    Terminal terminal;
    bool asked;
    bool utf8;
    const char* note;  // the log's line on the character set; "" for none
  };
  const Row rows[] = {
      {"DETECT, UTF-8 terminal",
       "CHARSET=DETECT",
       {},
       true,
       Terminal::kUtf8,
       true,
       true,
       "Character set UTF-8: the terminal put the cursor in column 2"},
      {"DETECT, CP437 terminal",
       "CHARSET=DETECT",
       {},
       true,
       Terminal::kCp437,
       true,
       false,
       "Character set CP437: the terminal put the cursor in column 3"},
      {"DETECT, no answer",
       "CHARSET=DETECT",
       {},
       true,
       Terminal::kSilent,
       true,
       false,
       "Character set CP437: the terminal did not say where its cursor was"},
      {"AUTO, nothing else decides",
       "DEFAULT",
       {},
       true,
       Terminal::kUtf8,
       true,
       true,
       "Character set UTF-8"},
      {"DETECT, no ANSI",
       "CHARSET=DETECT",
       {},
       false,
       Terminal::kUtf8,
       false,
       false,
       "Character set CP437: the caller has no ANSI, so the terminal was not asked"},
      {"AUTO, no ANSI", "DEFAULT", {}, false, Terminal::kUtf8, false, false, ""},
      {"-C UTF8 over DETECT",
       "CHARSET=DETECT",
       {"-C", "UTF8"},
       true,
       Terminal::kCp437,
       false,
       true,
       ""},
      {"-C CP437 over AUTO", "DEFAULT", {"-C", "CP437"}, true, Terminal::kUtf8, false, false, ""},
      {"-C DETECT over CP437",
       "CHARSET=CP437",
       {"-C", "detect"},
       true,
       Terminal::kUtf8,
       true,
       true,
       "Character set UTF-8"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    dir.Write("MARVOLEN.CFG", Config(row.library));
    dir.Write("DOOR32.SYS", Door32(row.ansi));
    std::vector<std::string> args{"-d", "DOOR32.SYS"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    PtyDoor door(dir, args);
    ASSERT_TRUE(door.started());
    if (row.asked) {
      // The caller's keys come on both sides of the answer: the banner's key before it, the
      // game status's key after it.
      ASSERT_TRUE(door.WaitFor(kQuestion)) << door.output();
      door.Type("\r" + AnswerOf(row.terminal, door.output()) + "\r");
    } else {
      ASSERT_TRUE(door.WaitFor("Press any key . . . ")) << door.output();
      EXPECT_THAT(door.output(), Not(HasSubstr(kQuestion)));
      door.Type("\r\r");
    }
    ASSERT_TRUE(door.WaitFor(kCommandPrompt)) << door.output();
    door.Type("G\r");
    EXPECT_EQ(door.Finish(), 0) << door.output();
    const std::string& output = door.output();
    // The menu's double rule, in the terminal's own form only.
    EXPECT_THAT(output, HasSubstr(row.utf8 ? kUtf8Rule : kCp437Rule)) << output;
    EXPECT_THAT(output, Not(HasSubstr(row.utf8 ? kCp437Rule : kUtf8Rule))) << output;
    // The keys went where they belong, and the answer was no key.
    EXPECT_THAT(output, Not(HasSubstr("Command not understood"))) << output;
    EXPECT_THAT(output, HasSubstr("Enter Marvolen Door Command? G\r\n")) << output;
    EXPECT_THAT(output, Not(HasSubstr("R\r\n"))) << output;
    if (!row.ansi) {
      EXPECT_THAT(output, Not(HasSubstr("\x1b"))) << output;
    }
    std::string log = dir.Read("MARVOLEN.LOG");
    if (*row.note != '\0') {
      EXPECT_THAT(log, HasSubstr(std::string("Node 1: ") + row.note)) << log;
    } else {
      EXPECT_THAT(log, Not(HasSubstr("Character set"))) << log;
    }
  }
}

// In CP437 mode a UTF-8 terminal's "é" is stored as CP437's "é", and echoed so.
TEST(CharsetDetectTest, TypedUtf8OnACp437LineIsTheCp437Character) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", Config("CHARSET=CP437"));
  dir.Write("DOOR32.SYS", Door32(false));
  PtyDoor door(dir, {"-d", "DOOR32.SYS"});
  ASSERT_TRUE(door.started());
  ASSERT_TRUE(door.WaitFor("Press any key . . . ")) << door.output();
  door.Type("\r\r");
  ASSERT_TRUE(door.WaitFor(kCommandPrompt)) << door.output();
  door.Type("caf\xC3\xA9\r");
  ASSERT_TRUE(door.WaitFor("Command not understood")) << door.output();
  EXPECT_THAT(door.output(), HasSubstr("Enter Marvolen Door Command? caf\x82\r\n"))
      << door.output();
  door.Type("G\r");
  EXPECT_EQ(door.Finish(), 0);
}

}  // namespace
}  // namespace marvolen
