// Stalled callers: the real door with game 1 open for play, its caller on a loopback socket, a
// pty or pipes. A caller who stops reading and keeps typing redraws fills the line; the door
// must not sit in a write for ever: it ends as a dropped line (status 2, the reason in the log)
// once the caller has taken no output for a minute, or when the call's time runs out first. A
// caller who trickles (reads one byte a second) ends the same way once a screen has not been
// taken within its time (a minute and its bytes at 300 bit/s), whichever of the two the line
// shows first: a line that frees room only in chunks looks stopped, one that frees a byte at a
// time does not. The idle and time limits of a caller who reads on are in the same table. Every
// row ends by itself with the status and log line of its limit, never before that limit, and
// soon after it, with the game's lock free and its file unchanged: mvkill runs and another door
// opens the game.
//
// The door's hidden --test-minute makes a minute of its limits last a few seconds, and its
// hidden --test-line-speed gives a screen's bytes their time at a line speed that makes it
// nearly nothing. The rows run side by side, each with its own folder and door.
//
// The timing does not depend on the machine's load. A limit is counted from the moment the door
// itself starts counting it, or from one the test sees before that moment (the lower bound) and
// one it sees after it (the upper bound): the time limit from the door's start (before the fork;
// the door's first output), the inactivity limit from the caller's last key (before it is typed;
// the prompt that follows), the minute without output and a screen's time from the first redraw
// typed (before it; once the line takes no more keys). The lower bound is exact: no row may end
// before its limit. The upper bound allows kSlackSeconds: on a machine shared by many builds a
// process can wait seconds for a processor, and a pty's kernel buffer may take the door's bytes
// late (each byte taken starts the minute again), so only a door that sits on far past its limit
// fails it. The time limits are long enough (kTimeMinute) for the call to reach its prompt first on
// a busy machine, so that the time runs out where the row means it to.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/game_file_name.h"
#include "platform/doorkit/caller_line.h"
#include "platform/files.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::TempDir;
using Steady = std::chrono::steady_clock;

double Since(Steady::time_point then) {
  return std::chrono::duration<double>(Steady::now() - then).count();
}

// A TCP peer that stops reading still takes bytes for a while (window probes into a receive
// queue that the kernel compacts), and each of those starts the door's minute again; a screen's
// time ends such a caller all the same.
enum class Transport { kTcp, kUnixSocket, kPty, kPipes };
const char* NameOf(Transport transport) {
  switch (transport) {
    case Transport::kTcp: return "TCP socket";
    case Transport::kUnixSocket: return "Unix socket";
    case Transport::kPty: return "pty";
    case Transport::kPipes: return "pipes";
  }
  return "";
}

// What the caller does once the game is open.
enum class Caller {
  kStopsReading,  // types redraws and reads nothing
  kTrickles,      // types redraws and reads one byte a second
  kReadsSlowly,   // types redraws and reads 4 KiB a second
  kReadsIdle,     // reads everything, types nothing
};

// How the test reads the door's screen while it waits for the door's end: nothing, everything,
// or this many bytes a second.
struct Reading {
  enum { kNothing, kAll, kPerSecond } how;
  std::size_t bytes = 0;
};
Reading ReadingOf(Caller caller) {
  switch (caller) {
    case Caller::kStopsReading: return {Reading::kNothing};
    case Caller::kTrickles: return {Reading::kPerSecond, 1};
    case Caller::kReadsSlowly: return {Reading::kPerSecond, 4096};
    case Caller::kReadsIdle: return {Reading::kAll};
  }
  return {Reading::kNothing};
}

// A door process on one transport. `keys` is where the caller types, `screen` what it reads.
class StalledDoor {
 public:
  StalledDoor(const TempDir& dir, Transport transport, int minute_seconds, int line_bits) {
    std::vector<std::string> args{testing::kDoorProgram, "-d", "door32.1", "--test-minute",
                                  std::to_string(minute_seconds)};
    if (line_bits != 0) {
      args.push_back("--test-line-speed");
      args.push_back(std::to_string(line_bits));
    }
    int child_in = -1, child_out = -1;
    std::string comm = "0\r\n0\r\n";
    int door_socket = -1;
    int small = 4096;
    if (transport == Transport::kUnixSocket) {
      int ends[2];
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
      door_socket = ends[0];
      keys_ = screen_ = ends[1];
    } else if (transport == Transport::kTcp) {
      // A loopback connection. The caller's receive buffer is small, so the line is full soon
      // after the caller stops reading; the door's send buffer is as the kernel makes it (it
      // would grow to megabytes): the door caps it itself.
      int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
      ::listen(listener, 1);
      socklen_t length = sizeof address;
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
      door_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (::connect(door_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        keys_ = screen_ = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      }
      ::close(listener);
    }
    if (door_socket >= 0) {  // handed in with -s
      send_buffer_before_ = SendBufferOf(door_socket);
      args.push_back("-s");
      args.push_back("3");
      comm = "2\r\n3\r\n";
      child_in = child_out = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    } else if (transport == Transport::kPty) {
      keys_ = screen_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      ::grantpt(keys_);
      ::unlockpt(keys_);
      char name[64] = "";
      if (::ptsname_r(keys_, name, sizeof name) == 0) {
        child_in = child_out = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
      }
    } else {
      int in[2], out[2];
      ::pipe2(in, O_CLOEXEC);
      ::pipe2(out, O_CLOEXEC);
      child_in = in[0];
      keys_ = in[1];
      child_out = out[1];
      screen_ = out[0];
    }
    dir.Write("door32.1", comm +
                              "38400\r\nStall BBS\r\n1\r\nJOHN DOE\r\nJOHN DOE\r\n20\r\n30\r\n"
                              "1\r\n1\r\n");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(child_in, STDIN_FILENO);
      ::dup2(child_out, STDOUT_FILENO);
      if (door_socket == 3) ::fcntl(3, F_SETFD, 0);
      if (door_socket >= 0 && door_socket != 3) ::dup2(door_socket, 3);  // not close-on-exec
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    // The test keeps the output descriptor as a BBS does, to see that its mode is never changed.
    // A pty's input and output are one descriptor, and so is the /dev/null a socket row gives
    // the door: each is closed once, and only when it is not the one kept (a number closed twice,
    // or one kept after it was closed, would be another row's descriptor by then).
    if (child_in != child_out) ::close(child_in);
    bbs_out_ = door_socket >= 0 ? door_socket : child_out;
    if (door_socket >= 0) ::close(child_out);
    exited_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (keys_ >= 0) ::fcntl(keys_, F_SETFL, ::fcntl(keys_, F_GETFL) | O_NONBLOCK);
  }
  ~StalledDoor() {
    if (status_ < 0 && pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {keys_, screen_ == keys_ ? -1 : screen_, exited_, bbs_out_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  bool connected() const { return keys_ >= 0 && screen_ >= 0 && exited_ >= 0; }
  // Whether the door's output, as the BBS shares it, is still a blocking descriptor.
  bool OutputStillBlocking() const { return (::fcntl(bbs_out_, F_GETFL) & O_NONBLOCK) == 0; }
  // A socket line's send buffer (as the kernel reports it), now and before the door started;
  // -1 on another line.
  int SendBuffer() const { return send_buffer_before_ < 0 ? -1 : SendBufferOf(bbs_out_); }
  int send_buffer_before() const { return send_buffer_before_; }

  // Types `keys` whole (waiting for room); false when the line will not take them.
  bool Type(const std::string& keys) {
    for (std::size_t done = 0; done < keys.size();) {
      ssize_t n = ::write(keys_, keys.data() + done, keys.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      pollfd room{keys_, POLLOUT, 0};
      if (::poll(&room, 1, 10000) != 1) return false;
    }
    return true;
  }
  // Types `keys` as long as the line takes them without waiting, up to `times` times.
  int TypeWhileTaken(const std::string& keys, int times) {
    int typed = 0;
    for (; typed < times; ++typed) {
      ssize_t n = ::write(keys_, keys.data(), keys.size());
      if (n != static_cast<ssize_t>(keys.size())) break;
    }
    return typed;
  }
  // Reads until `text` has been shown `times` times; false after 20 s or at the end.
  bool WaitFor(const std::string& text, int times = 1) {
    Steady::time_point deadline = Steady::now() + std::chrono::seconds(20);
    for (;;) {
      int count = 0;
      for (auto at = shown_.find(text); at != std::string::npos; at = shown_.find(text, at + 1)) {
        ++count;
      }
      if (count >= times) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
      pollfd ready{screen_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) {
        return false;
      }
      if (!ReadScreen()) return false;
    }
  }
  // Waits at most `patience_seconds` for the door to end, reading its screen as `reading`
  // says; returns the exit status, or -1 when it is still running. Between the reads of so many
  // bytes a second the test waits for the door's exit or the next second, whichever is first.
  int WaitForExit(double patience_seconds, Reading reading) {
    Steady::time_point deadline =
        Steady::now() + std::chrono::duration_cast<Steady::duration>(
                            std::chrono::duration<double>(patience_seconds));
    Steady::time_point next_byte = Steady::now();
    for (;;) {
      Steady::time_point until = deadline;
      if (reading.how == Reading::kPerSecond) {
        if (Steady::now() >= next_byte) {
          if (!ReadScreen(reading.bytes) && errno != EAGAIN) reading.how = Reading::kNothing;
          next_byte += std::chrono::seconds(1);
        }
        until = std::min(deadline, next_byte);
      }
      if (Steady::now() >= deadline) return -1;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Steady::now());
      pollfd fds[2] = {{exited_, POLLIN, 0},
                       {reading.how == Reading::kAll ? screen_ : -1, POLLIN, 0}};
      if (::poll(fds, 2, static_cast<int>(std::max<long>(0, left.count()))) <= 0) continue;
      if (fds[0].revents != 0) break;
      if (fds[1].revents != 0 && !ReadScreen()) reading.how = Reading::kNothing;
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }
  const std::string& shown() const { return shown_; }
  // When the test first read the door's output (its call's timer had started by then).
  Steady::time_point first_output() const { return first_output_; }

 private:
  // Reads what is there, at most `most` bytes; false at the end or when nothing is there
  // (errno EAGAIN). A smaller `most` than a read gives (the rows that read so many bytes a second,
  // all on a non-blocking line) is asked for again while more is there.
  bool ReadScreen(std::size_t most = 65536) {
    char buffer[65536];
    const std::size_t room = std::min(most, sizeof buffer);
    errno = 0;
    ssize_t n = ::read(screen_, buffer, room);
    while (room < sizeof buffer && n > 0 && static_cast<std::size_t>(n) < room) {
      ssize_t more = ::read(screen_, buffer + n, room - static_cast<std::size_t>(n));
      if (more <= 0) break;
      n += more;
    }
    if (n <= 0) return false;
    if (shown_.empty()) first_output_ = Steady::now();
    shown_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  static int SendBufferOf(int fd) {
    int size = -1;
    socklen_t length = sizeof size;
    return ::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, &length) == 0 ? size : -1;
  }

  pid_t pid_ = -1;
  int send_buffer_before_ = -1;
  int keys_ = -1;
  int screen_ = -1;
  int exited_ = -1;
  int bbs_out_ = -1;
  int status_ = -1;
  std::string shown_;
  Steady::time_point first_output_;
};

struct Row {
  const char* what;
  Transport transport;
  Caller caller;
  const char* library_settings;  // LibSetting5
  int minute_seconds;
  int line_bits;         // --test-line-speed; 0: the door's own 300 bit/s
  double limit_minutes;  // when the call should end, from `counted_from`
  enum { kFromStalling, kFromPrompt, kFromStart } counted_from;
  int status;
  // The door's last log line, after the node's prefix, as a regular expression; "" for none.
  const char* log_line;
  // The other ending the row allows (status 0: none). When the call's time runs out, the door
  // is nearly always waiting to send; but a line whose buffer takes bytes late (a pty's, on a
  // busy machine) may let one screen through just before, and the time then runs out at the
  // next key wait, which ends the call as at any prompt. Either is the time limit; a door that
  // ignored it while it waited to send would end at the minute without output instead.
  int or_status = 0;
  const char* or_log_line = "";
  // A reader who takes some output starts the screen's time only once the line's own buffer is
  // full, which it takes that reader up to this long to read (the upper bound allows it).
  double buffer_seconds = 0;
};

// A time limit of one minute counts from the door's start, so the minute must hold the start-up
// and the steps to the option prompt (and the redraws that fill the line) on a busy machine; the
// inactivity limit's minute must hold the checks the test makes at the prompt.
constexpr int kTimeMinute = 12;
constexpr double kSlackSeconds = 10.0;
constexpr const char* kTimeUsedUp = "Caller's time in the door is used up - back to the BBS";
// A caller who takes bytes too slowly: the screen's time ran out, or (on a line that frees room
// only in chunks, or a reader held up on a busy machine) the minute without output did first.
constexpr const char* kTooSlow =
    "Caller (did not take a screen of [0-9]+ bytes in [23] seconds|took no output for [23] "
    "seconds) - line dropped";
// The line speed of the rows that time a screen: a screen's bytes take a few milliseconds.
constexpr int kFastLine = 10000000;
// What a line's own buffer may hold (a pty's flip buffers, at most 64 KiB) takes a reader of
// 4 KiB a second this long; the screens it holds were taken, as far as the door can tell.
constexpr double kSlowLineBuffer = 16.0;

const Row kRows[] = {
    {"stops reading", Transport::kUnixSocket, Caller::kStopsReading, "DEFAULT", 2, 0, 1,
     Row::kFromStalling, 2, "Caller took no output for 2 seconds - line dropped"},
    {"stops reading", Transport::kPty, Caller::kStopsReading, "DEFAULT", 2, 0, 1,
     Row::kFromStalling, 2, "Caller took no output for 2 seconds - line dropped"},
    {"stops reading", Transport::kPipes, Caller::kStopsReading, "DEFAULT", 2, 0, 1,
     Row::kFromStalling, 2, "Caller took no output for 2 seconds - line dropped"},
    // The call's time runs out before the minute without output does.
    {"stops reading, time runs out", Transport::kTcp, Caller::kStopsReading, "MAXMIN=1",
     kTimeMinute, 0, 1, Row::kFromStart, 2,
     "Caller's time ran out while the door waited to send - line dropped", 3, kTimeUsedUp},
    {"stops reading, time runs out", Transport::kPty, Caller::kStopsReading, "MAXMIN=1",
     kTimeMinute, 0, 1, Row::kFromStart, 2,
     "Caller's time ran out while the door waited to send - line dropped", 3, kTimeUsedUp},
    {"reads, no key: inactivity limit", Transport::kTcp, Caller::kReadsIdle, "IDLE=1", kTimeMinute,
     0, 1, Row::kFromPrompt, 3, ""},
    {"reads, no key: time limit", Transport::kPty, Caller::kReadsIdle, "MAXMIN=1", kTimeMinute, 0,
     1, Row::kFromStart, 3, ""},
    // A screen not taken in time: trickling callers, and a TCP caller who stops reading (whose
    // line still takes a byte now and then).
    {"trickles", Transport::kUnixSocket, Caller::kTrickles, "DEFAULT", 2, kFastLine, 1,
     Row::kFromStalling, 2, kTooSlow},
    {"trickles", Transport::kPty, Caller::kTrickles, "DEFAULT", 2, kFastLine, 1, Row::kFromStalling,
     2, kTooSlow},
    {"trickles", Transport::kTcp, Caller::kTrickles, "DEFAULT", 2, kFastLine, 1, Row::kFromStalling,
     2, kTooSlow},
    {"stops reading", Transport::kTcp, Caller::kStopsReading, "DEFAULT", 2, kFastLine, 1,
     Row::kFromStalling, 2, kTooSlow},
    // At one byte a second every kernel buffer frees room so rarely that the door sees a line
    // that takes nothing. A reader of 4 KiB a second frees room every second or two, so the
    // minute without output never comes (its minute here is longer than those gaps); only a
    // screen's time ends the call (the door before it held such a caller until its redraws ran
    // out, for hours).
    {"reads 4 KiB a second", Transport::kUnixSocket, Caller::kReadsSlowly, "DEFAULT", 3, kFastLine,
     1, Row::kFromStalling, 2, kTooSlow, 0, "", kSlowLineBuffer},
    {"reads 4 KiB a second", Transport::kPty, Caller::kReadsSlowly, "DEFAULT", 3, kFastLine, 1,
     Row::kFromStalling, 2, kTooSlow, 0, "", kSlowLineBuffer},
    {"reads 4 KiB a second", Transport::kTcp, Caller::kReadsSlowly, "DEFAULT", 3, kFastLine, 1,
     Row::kFromStalling, 2, kTooSlow, 0, "", kSlowLineBuffer},
};

constexpr int kRedraws = 20000;  // far more output than any line holds

void WriteSetup(const TempDir& dir, const std::string& library_settings) {
  dir.Write("MARVOLEN.CFG", "DEFAULT\r\nThe Stall BBS\r\nStall\r\nSysop\r\n" + library_settings +
                                "\r\n10\r\nMVBULL.ASC\r\nNULL\r\n");
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "PL1", "0", 2}));
  // Dated today: each row's mvkill run must find the game in play, whatever the real date.
  GameRecord game = testing::GameInPlayToday("JOHN DOE", "JANE ROE");
  game.Player2Message = "Your move, John.";
  testing::WriteGame(dir, 1, game);
}

std::string LastLogLine(const TempDir& dir) {
  std::string log = dir.Read("MARVOLEN.LOG");
  if (log.size() >= 2) log.resize(log.size() - 2);
  std::size_t end = log.rfind("\r\n");
  return end == std::string::npos ? log : log.substr(end + 2);
}

// What one row came to, for the figure.
struct Outcome {
  bool good = false;
  double past_limit = 0;   // seconds from the limit to the end, against the upper bound
  double ended_after = 0;  // seconds from the lower bound to the end
  std::string last_line;   // the door's last log line
};

void RunRow(const Row& row, Outcome& outcome) {
  SCOPED_TRACE(std::string(row.what) + ", " + NameOf(row.transport));
  TempDir dir;
  WriteSetup(dir, row.library_settings);
  const Steady::time_point start = Steady::now();
  const std::string game_before = dir.Read(GameFileName(1));
  StalledDoor door(dir, row.transport, row.minute_seconds, row.line_bits);
  ASSERT_TRUE(door.connected());
  ASSERT_TRUE(door.Type("\r\r"));
  ASSERT_TRUE(door.WaitFor(testing::kCommandPrompt)) << door.shown();
  ASSERT_TRUE(door.Type("M\r1\r"));
  ASSERT_TRUE(door.WaitFor("Would you like to reply")) << door.shown();
  const Steady::time_point before_last_key = Steady::now();
  ASSERT_TRUE(door.Type("n\r"));
  ASSERT_TRUE(door.WaitFor("Select an Option:")) << door.shown();
  // From (lower) and to (upper) which the limit is counted: see the top of this file.
  Steady::time_point lower = start;
  Steady::time_point upper = door.first_output();
  if (row.counted_from == Row::kFromPrompt) {
    lower = before_last_key;
    upper = Steady::now();
  }
  // Negative control: while the door waits (here at the option prompt, which no limit ends soon),
  // it holds the game; and the BBS's descriptor of the line is still a blocking one.
  std::unique_ptr<FileSystem> other = MakePosixFileSystem(dir.path());
  EXPECT_FALSE(other->TryLock(1, 1, LockKind::kExclusive).ok()) << "the game is not held";
  EXPECT_TRUE(door.OutputStillBlocking());
  // A socket's send buffer is capped while the door has the line (the kernel keeps twice what
  // it is asked for), so the kernel cannot take screens the caller has not.
  if (door.send_buffer_before() >= 0) {
    EXPECT_LE(door.SendBuffer(), 2 * CallerLine::kSendBufferBytes);
  }
  int typed = 0;
  if (row.caller != Caller::kReadsIdle) {
    const Steady::time_point before_redraws = Steady::now();
    typed = door.TypeWhileTaken("R\r", kRedraws);
    if (row.counted_from == Row::kFromStalling) {
      lower = before_redraws;
      upper = Steady::now();
    }
  }

  const double limit = row.limit_minutes * row.minute_seconds;
  const int status = door.WaitForExit(
      limit + row.buffer_seconds + kSlackSeconds - Since(upper) + 30.0, ReadingOf(row.caller));
  const double after_upper = Since(upper);
  const double after_lower = Since(lower);
  const bool other_ending = row.or_status != 0 && status == row.or_status;
  const int wanted_status = other_ending ? row.or_status : row.status;
  const char* wanted_line = other_ending ? row.or_log_line : row.log_line;
  EXPECT_EQ(status, wanted_status) << typed << " redraws typed";
  EXPECT_GE(after_lower, limit) << "the call ended before its limit";
  EXPECT_LE(after_upper, limit + row.buffer_seconds + kSlackSeconds);
  outcome.past_limit = after_upper - limit;
  outcome.ended_after = after_lower;
  const std::string last_line = LastLogLine(dir);
  if (wanted_line[0] != '\0') {
    EXPECT_THAT(last_line, MatchesRegex(std::string("Node 1: ") + wanted_line));
  } else {
    EXPECT_THAT(dir.Read("MARVOLEN.LOG"), Not(HasSubstr("line dropped")));
  }

  // The BBS gets its socket back with the send buffer it had.
  EXPECT_EQ(door.SendBuffer(), door.send_buffer_before());
  bool free = other->TryLock(0, kAllLockBytes, LockKind::kExclusive).ok();
  EXPECT_TRUE(free);
  const bool intact = dir.Read(GameFileName(1)) == game_before;
  EXPECT_TRUE(intact) << "the game's file changed";
  // Another caller opens the game at once, and the daily run goes through.
  testing::DoorProcess again(dir.path(), "JOHN DOE", 2);
  again.Type("\r\rM\r1\r");
  bool opened = again.WaitFor("Would you like to reply", 1, std::chrono::seconds(30));
  EXPECT_TRUE(opened) << again.output();
  again.Kill(SIGTERM);
  testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(run.status, 0) << run.output;
  std::string log = dir.Read("MARVOLEN.LOG");
  EXPECT_THAT(log, HasSubstr("- Marvolen Daily Maintenance completed -")) << log;
  outcome.good = status == wanted_status && after_lower >= limit &&
                 after_upper <= limit + row.buffer_seconds + kSlackSeconds && free && intact &&
                 opened && run.status == 0;
  outcome.last_line = last_line;
}

TEST(StalledCaller, EveryRowEndsInTimeWithTheLockFree) {
  // A door that has ended closes the line under the test's typing: a failed write, not a signal
  // that ends the test program.
  ::signal(SIGPIPE, SIG_IGN);
  std::vector<Outcome> outcomes(std::size(kRows));
  std::vector<std::thread> rows;
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    rows.emplace_back(RunRow, std::cref(kRows[i]), std::ref(outcomes[i]));
  }
  for (std::thread& row : rows) row.join();
  int good = 0;
  double worst_margin = -1e9;  // seconds past the limit, the largest
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const Outcome& outcome = outcomes[i];
    if (outcome.good) ++good;
    if (outcome.past_limit > worst_margin) worst_margin = outcome.past_limit;
    std::printf("  %s, %s: ended %.3f s after the limit's start (limit %.0f s): %s\n",
                kRows[i].what, NameOf(kRows[i].transport), outcome.ended_after,
                kRows[i].limit_minutes * kRows[i].minute_seconds, outcome.last_line.c_str());
  }
  std::printf(
      "stalled callers: %d of %zu rows (sockets, pty, pipes x stops reading, trickles, time and "
      "inactivity limits) ended by their limit, never before it, with the lock free and the game "
      "unchanged; latest %.3f s past the limit\n",
      good, std::size(kRows), worst_margin);
}

}  // namespace
}  // namespace marvolen
