#include "platform/doorkit/caller_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "common/error_numbers.h"

namespace marvolen {
namespace {

Error SystemError(const std::string& what) {
  return Error{kDeviceIoError, what + ": " + std::strerror(errno)};
}

// Seconds of the steady clock, for the telnet layer's time limit.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int PollMilliseconds(double timeout_seconds) {
  if (timeout_seconds < 0) return -1;
  double ms = std::ceil(timeout_seconds * 1000.0);
  return ms > 86400000.0 ? 86400000 : static_cast<int>(ms);
}

}  // namespace

CallerLine::CallerLine(int in_fd, int out_fd, bool socket, bool owned)
    : in_fd_(in_fd), out_fd_(out_fd), write_fd_(out_fd), socket_(socket), owned_(owned) {}

bool CallerLine::IsSocket(int fd) {
  struct stat info {};
  return fd >= 0 && fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

Result<std::unique_ptr<CallerLine>> CallerLine::OpenStdio() {
  std::unique_ptr<CallerLine> line(new CallerLine(0, 1, false, false));
  Status started = line->Start();
  if (!started) return started;
  return line;
}

Result<std::unique_ptr<CallerLine>> CallerLine::OpenInherited(int fd) {
  if (fd < 0 || fcntl(fd, F_GETFD) < 0) {
    return Error{kDeviceIoError, "the caller's line " + std::to_string(fd) + " is not open"};
  }
  std::unique_ptr<CallerLine> line(new CallerLine(fd, fd, IsSocket(fd), false));
  Status started = line->Start();
  if (!started) return started;
  return line;
}

Result<std::unique_ptr<CallerLine>> CallerLine::ConnectBack(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return SystemError("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int result;
  do {
    result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    Error error = SystemError("cannot connect to 127.0.0.1:" + std::to_string(port));
    close(fd);
    return error;
  }
  std::unique_ptr<CallerLine> line(new CallerLine(fd, fd, true, true));
  Status started = line->Start();
  if (!started) return started;
  return line;
}

Status CallerLine::Start() {
  sigset_t hang_up;
  sigemptyset(&hang_up);
  sigaddset(&hang_up, SIGHUP);
  sigaddset(&hang_up, SIGTERM);
  if (sigprocmask(SIG_BLOCK, &hang_up, &saved_mask_) != 0) return SystemError("sigprocmask");
  signal_fd_ = signalfd(-1, &hang_up, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signal_fd_ < 0) return SystemError("signalfd");
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved_pipe_action_);

  termios mode{};
  if (!socket_ && isatty(in_fd_) && tcgetattr(in_fd_, &mode) == 0) {
    saved_terminal_ = mode;
    mode.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    mode.c_cflag |= CS8;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: keys typed before the door started are kept.
    if (tcsetattr(in_fd_, TCSANOW, &mode) != 0) saved_terminal_.reset();
  }
  StartNonBlockingOutput();
  return Status::Ok();
}

void CallerLine::StartNonBlockingOutput() {
  struct stat info {};
  if (fstat(out_fd_, &info) != 0) return;
  // Any socket, even one a BBS hands over as standard output: one flag on each send.
  send_dont_wait_ = S_ISSOCK(info.st_mode);
  if (send_dont_wait_) {
    // A screen leaves in one send, so nothing is gained by holding its last piece (a prompt)
    // back for the caller's acknowledgement. Not a TCP socket: the call fails, and nothing is lost.
    int on = 1;
    setsockopt(out_fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The kernel reports the doubled size it keeps; half of it is what gives that size back.
    int size = 0;
    socklen_t length = sizeof size;
    if (getsockopt(out_fd_, SOL_SOCKET, SO_SNDBUF, &size, &length) == 0 &&
        size > 2 * kSendBufferBytes &&
        setsockopt(out_fd_, SOL_SOCKET, SO_SNDBUF, &kSendBufferBytes, sizeof kSendBufferBytes) ==
            0) {
      restore_send_buffer_ = size / 2;
    }
  }
  // A regular file never blocks (and opened anew it would be written from its first byte).
  if (send_dont_wait_ || !(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) return;
  std::string path = "/proc/self/fd/" + std::to_string(out_fd_);
  int own = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own >= 0) {
    write_fd_ = own;
    return;
  }
  int flags = fcntl(out_fd_, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(out_fd_, F_SETFL, flags | O_NONBLOCK) == 0) {
    restore_out_flags_ = flags;
  }
}

CallerLine::~CallerLine() {
  // A line that stopped taking output would never drain: its mode is put back at once.
  if (saved_terminal_) tcsetattr(in_fd_, stalled_ ? TCSANOW : TCSADRAIN, &*saved_terminal_);
  if (write_fd_ != out_fd_) close(write_fd_);
  if (restore_out_flags_ >= 0) fcntl(out_fd_, F_SETFL, restore_out_flags_);
  if (restore_send_buffer_ >= 0) {
    setsockopt(out_fd_, SOL_SOCKET, SO_SNDBUF, &restore_send_buffer_, sizeof restore_send_buffer_);
  }
  if (owned_) close(in_fd_);
  if (signal_fd_ >= 0) {
    // Signals that arrived are consumed here: the door is ending because of them anyway, and
    // unblocking them would kill the process before it reports its exit status.
    signalfd_siginfo info;
    while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    close(signal_fd_);
    sigprocmask(SIG_SETMASK, &saved_mask_, nullptr);
    sigaction(SIGPIPE, &saved_pipe_action_, nullptr);
  }
}

bool CallerLine::HangUpSignalled() {
  if (hang_up_signal_) return true;
  signalfd_siginfo info;
  if (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    hang_up_signal_ = true;
  }
  return hang_up_signal_;
}

CallerLine::Ready CallerLine::Poll(int fd, short events, double timeout_seconds) {
  for (;;) {
    if (HangUpSignalled()) return Ready::kSignal;
    pollfd fds[2] = {{signal_fd_, POLLIN, 0}, {fd, events, 0}};
    int ready = poll(fds, 2, PollMilliseconds(timeout_seconds));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Ready::kFailed;
    if (ready == 0) return Ready::kTimeout;
    if (fds[0].revents != 0) continue;  // the signal is read at the top
    // Ready, or an error or hang-up on the line: the read or write that follows tells which.
    return Ready::kReady;
  }
}

CallerLine::Wait CallerLine::Read(double timeout_seconds, std::string& data) {
  for (;;) {
    switch (Poll(at_end_ ? -1 : in_fd_, POLLIN, timeout_seconds)) {
      case Ready::kReady: break;
      case Ready::kTimeout: return Wait::kTimeout;
      case Ready::kSignal:
      case Ready::kFailed: return Wait::kHangUp;
    }
    char buffer[4096];
    ssize_t n =
        socket_ ? recv(in_fd_, buffer, sizeof buffer, 0) : read(in_fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {  // end of input, EIO of a hung-up pty, a reset socket, a closed descriptor
      at_end_ = true;
      return Wait::kHangUp;
    }
    std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (socket_) {
      telnet_.Feed(bytes, data, SteadySeconds());
    } else {
      data.append(bytes);
    }
    return Wait::kInput;
  }
}

// The write path: every byte for the caller goes out here, from RealDoor's Flush. Writes never
// block; when the line is full the door waits in Poll for room, so a hang-up or a signal still
// ends the call at once. A caller who stops reading holds the door for `stall_seconds` at most
// (each byte the line takes starts that count again), and one who reads, but too slowly (a
// trickle of bytes, each of which would start that count again), for `screen_seconds`: the
// whole write must be taken by then, so no caller holds the door for long whatever the line.
CallerLine::Sent CallerLine::Write(std::string_view bytes, const WriteLimits& limits) {
  using Steady = std::chrono::steady_clock;
  auto since = [](Steady::time_point then) {
    return std::chrono::duration<double>(Steady::now() - then).count();
  };
  const Steady::time_point start = Steady::now();
  Steady::time_point last_taken = start;
  while (!bytes.empty()) {
    ssize_t n = send_dont_wait_
                    ? send(write_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                    : write(write_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      last_taken = Steady::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Sent::kDropped;
    // The line is full: wait for room, up to the nearest of the limits.
    double time_left = limits.seconds_left - since(start);
    double screen_left = limits.screen_seconds - since(start);
    double stall_left = limits.stall_seconds - since(last_taken);
    if (time_left <= 0 || screen_left <= 0 || stall_left <= 0) {
      stalled_ = true;
      if (time_left <= 0) return Sent::kTimeUp;
      return stall_left <= 0 ? Sent::kStalled : Sent::kTooSlow;
    }
    Ready ready = Poll(write_fd_, POLLOUT, std::min({time_left, screen_left, stall_left}));
    if (ready == Ready::kSignal || ready == Ready::kFailed) return Sent::kDropped;
  }
  return Sent::kAll;
}

bool CallerLine::OutputTaken() const {
  struct stat info {};
  if (fstat(write_fd_, &info) != 0) return true;
  int waiting = 0;
  if (S_ISFIFO(info.st_mode)) return ioctl(write_fd_, FIONREAD, &waiting) != 0 || waiting == 0;
  if (!isatty(write_fd_)) return true;  // a file or a device: written is taken
  // The slaves of Unix 98 ptys have majors 136 to 143.
  const unsigned int kind = major(info.st_rdev);
  if (kind >= 136 && kind <= 143) return false;
  return ioctl(write_fd_, TIOCOUTQ, &waiting) != 0 || waiting == 0;
}

void CallerLine::Linger(double max_seconds) {
  if (socket_ || stalled_) return;
  constexpr double kLook = 0.01;  // seconds between two looks at what is left
  const double end = SteadySeconds() + max_seconds;
  for (;;) {
    const double left = end - SteadySeconds();
    if (left <= 0 || at_end_ || OutputTaken()) return;
    // No events asked for: poll reports the line's hang-up or error alone.
    if (Poll(write_fd_, 0, std::min(left, kLook)) != Ready::kTimeout) return;
  }
}

void CallerLine::Drop() {
  if (socket_) shutdown(in_fd_, SHUT_RDWR);
  at_end_ = true;
}

}  // namespace marvolen
