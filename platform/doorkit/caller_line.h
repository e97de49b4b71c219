#pragma once
// The caller's line: standard input and output (a BBS's pty or pipes, or a local terminal), a
// telnet socket handed in by the BBS, or one connected back to it on 127.0.0.1. The line owns
// everything it changes in the process and puts it back when it goes, on every way out:
//   - a terminal is switched to raw input and restored;
//   - SIGHUP and SIGTERM are blocked and read from a signalfd owned by the line, so a hang-up
//     wakes the one poll and no signal handler (nor any global) is needed;
//   - SIGPIPE is ignored, so a closed socket shows as a failed write;
//   - output never blocks: a socket is sent to with MSG_DONTWAIT, and a pipe or terminal gets a
//     non-blocking descriptor of its own (the line reopened through /proc/self/fd), so the BBS's
//     shared descriptor is never switched to non-blocking (a door killed with -9 cannot leave it
//     so). Only where no descriptor of its own can be had is the shared one switched for the
//     call, and switched back when the line goes;
//   - a TCP socket is sent to with TCP_NODELAY: the door writes a whole screen at once, and
//     a prompt at its end must not wait for the caller's acknowledgement of the screen before it;
//   - a socket's send buffer is capped at kSendBufferBytes, so that a write is taken only once
//     the caller has taken nearly all that went before: the kernel would otherwise swallow
//     hundreds of KiB of a stalled caller's screens and the door would never see the stall. Its
//     size is put back when the line goes (the kernel's own sizing of it stays off).
// All waiting is one blocking poll (Poll below) on the line and the signalfd with the caller's
// deadline: for input in Read, for room to write in Write.
#include <termios.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/doorkit/telnet.h"

namespace marvolen {

class CallerLine {
 public:
  // Standard input and output; a terminal on standard input is switched to raw mode.
  static Result<std::unique_ptr<CallerLine>> OpenStdio();
  // An inherited descriptor (-s FD, or a drop file's socket handle). Telnet is handled when the
  // descriptor is a socket.
  static Result<std::unique_ptr<CallerLine>> OpenInherited(int fd);
  // Connects to 127.0.0.1:`port`.
  static Result<std::unique_ptr<CallerLine>> ConnectBack(int port);
  // Whether the open descriptor `fd` is a socket (fstat says so).
  static bool IsSocket(int fd);

  ~CallerLine();
  CallerLine(const CallerLine&) = delete;
  CallerLine& operator=(const CallerLine&) = delete;

  enum class Wait { kInput, kTimeout, kHangUp };
  // Waits until bytes arrive or `timeout_seconds` pass (negative: no deadline) and appends the
  // data bytes to `data` (telnet commands removed). kHangUp: end of input, a line error, or
  // SIGHUP/SIGTERM. After the end of input only signals are waited for.
  Wait Read(double timeout_seconds, std::string& data);
  // What a socket's send buffer is capped at (the kernel doubles it for its bookkeeping).
  static constexpr int kSendBufferBytes = 4096;

  // How long one write may wait for the caller, each counted in seconds.
  struct WriteLimits {
    double stall_seconds;   // without the line taking one byte
    double screen_seconds;  // from the start of the write to its last byte taken
    double seconds_left;    // the call's time
  };
  enum class Sent { kAll, kDropped, kStalled, kTooSlow, kTimeUp };
  // Writes all of `bytes`, waiting for room in the one poll when the line is full. Ends early
  // with kDropped when the line fails or SIGHUP/SIGTERM arrives, kStalled when the caller has
  // taken not one byte for `stall_seconds`, kTooSlow when the bytes are not all taken within
  // `screen_seconds`, kTimeUp when `seconds_left` pass first. Any of the last three leaves the
  // rest unsent; the call is then over.
  Sent Write(std::string_view bytes, const WriteLimits& limits);
  // True when SIGHUP or SIGTERM has arrived (never waits).
  bool HangUpSignalled();
  // Standard I/O only, before the door exits: waits until the reader has taken what was written
  // or `max_seconds` pass, ending early when the line closes (the reader gone, end of input, a
  // hang-up signal). A BBS that stops reading its door's pty the moment the door has ended (as
  // WWIV's pump does) would otherwise drop the last screen. A pipe shows what it still holds,
  // and a serial terminal its output queue; a pty cannot tell from this side what its reader has
  // read, so there the whole time is waited unless the line closes. On a socket nothing changes:
  // what was sent is the peer's.
  void Linger(double max_seconds);
  // Drops the line: a socket is shut down; standard I/O is simply no longer used.
  void Drop();
  bool at_end() const { return at_end_; }
  bool is_socket() const { return socket_; }

 private:
  CallerLine(int in_fd, int out_fd, bool socket, bool owned);
  Status Start();
  // Makes writes to the line non-blocking (see the top of this file).
  void StartNonBlockingOutput();
  enum class Ready { kReady, kTimeout, kSignal, kFailed };
  // The one wait: until `fd` is ready for `events`, SIGHUP/SIGTERM arrives or `timeout_seconds`
  // pass (negative: no deadline). `fd` -1 waits for signals only.
  Ready Poll(int fd, short events, double timeout_seconds);
  // For Linger: true when the output shows nothing left for its reader; false while bytes wait,
  // and always on a pty, which cannot tell.
  bool OutputTaken() const;

  int in_fd_;
  int out_fd_;
  int write_fd_;                  // out_fd_, or the line's own non-blocking descriptor of it
  int restore_out_flags_ = -1;    // the shared descriptor's flags, when they were changed
  int restore_send_buffer_ = -1;  // the socket's send buffer before it was capped
  bool socket_;
  bool owned_;
  bool send_dont_wait_ = false;  // the output is a socket
  bool stalled_ = false;         // a write ran out of time: the caller stopped taking output
  bool at_end_ = false;
  bool hang_up_signal_ = false;
  TelnetParser telnet_;
  std::optional<termios> saved_terminal_;
  int signal_fd_ = -1;
  sigset_t saved_mask_{};
  struct sigaction saved_pipe_action_ {};
};

}  // namespace marvolen
