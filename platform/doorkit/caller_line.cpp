#include "platform/doorkit/caller_line.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "common/error_numbers.h"

namespace marvolen {
namespace {

Error SystemError(const std::string& what) {
  return Error{kDeviceIoError, what + ": " + std::strerror(errno)};
}

int PollMilliseconds(double timeout_seconds) {
  if (timeout_seconds < 0) return -1;
  double ms = std::ceil(timeout_seconds * 1000.0);
  return ms > 86400000.0 ? 86400000 : static_cast<int>(ms);
}

}  // namespace

CallerLine::CallerLine(int in_fd, int out_fd, bool socket, bool owned)
    : in_fd_(in_fd), out_fd_(out_fd), socket_(socket), owned_(owned) {}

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
  return Status::Ok();
}

CallerLine::~CallerLine() {
  if (saved_terminal_) tcsetattr(in_fd_, TCSADRAIN, &*saved_terminal_);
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

CallerLine::Wait CallerLine::Read(double timeout_seconds, std::string& data) {
  for (;;) {
    if (HangUpSignalled()) return Wait::kHangUp;
    pollfd fds[2] = {{signal_fd_, POLLIN, 0}, {at_end_ ? -1 : in_fd_, POLLIN, 0}};
    int ready = poll(fds, 2, PollMilliseconds(timeout_seconds));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Wait::kHangUp;
    if (ready == 0) return Wait::kTimeout;
    if (fds[0].revents != 0) continue;  // the signal is read at the top
    if (fds[1].revents & POLLNVAL) {
      at_end_ = true;
      return Wait::kHangUp;
    }
    char buffer[4096];
    ssize_t n =
        socket_ ? recv(in_fd_, buffer, sizeof buffer, 0) : read(in_fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {  // end of input, EIO of a hung-up pty, a reset socket
      at_end_ = true;
      return Wait::kHangUp;
    }
    std::string_view bytes(buffer, static_cast<std::size_t>(n));
    if (socket_) {
      telnet_.Feed(bytes, data);
    } else {
      data.append(bytes);
    }
    return Wait::kInput;
  }
}

bool CallerLine::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = socket_ ? send(out_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                        : write(out_fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd fds[2] = {{out_fd_, POLLOUT, 0}, {signal_fd_, POLLIN, 0}};
      poll(fds, 2, -1);
      if (HangUpSignalled()) return false;
      continue;
    }
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void CallerLine::Drop() {
  if (socket_) shutdown(in_fd_, SHUT_RDWR);
  at_end_ = true;
}

}  // namespace marvolen
