/*
 * Starts a program on two pipes, types into one and gathers what comes out of the other in
 * output_. ReadSome is the one place that reads the pipe; WaitUntil and Finish call it until the
 * wanted text has appeared or the output ends. Reap collects the exit status and records it in
 * status_, which tells the destructor that there is nothing left to kill.
 */
#include "tests/support/door_process.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace marvolen::testing {
namespace {

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
// Matches no architecture the kernel reports, so the filter below then allows every call.
constexpr unsigned kAuditArch = 0;
#endif

// In the child before exec: the kernel kills the process at its first pwrite64.
void KillAtFirstPwrite() {
  // The architecture is checked first because system call numbers differ between architectures. If
  // it matches, the jump skips the first "allow" and the call number decides between kill and
  // allow.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pwrite64, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // Without privileges the kernel accepts a filter only after no_new_privs is set. The filter
  // stays in force across execv.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    ::_exit(125);
  }
}

}  // namespace

std::string Door32Sys(const std::string& name, int node) {
  return "0\r\n0\r\n38400\r\nThe Test BBS\r\n" + std::to_string(node) + "\r\n" + name + "\r\n" +
         name + "\r\n10\r\n60\r\n0\r\n" + std::to_string(node) + "\r\n";
}

// If a pipe or the fork fails, pid_ is -1 and started() is false. Later failures happen in the
// child and show up as its exit status: 125 for the filter, 126 for the directory, 127 for the
// program.
ChildProcess::ChildProcess(const std::string& directory, std::vector<std::string> argv,
                           bool keep_stderr, KernelKill kill) {
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    if (!keep_stderr) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
    }
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    if (kill == KernelKill::kAtFirstPwrite) KillAtFirstPwrite();
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // The child's ends are closed here in the parent; an output end kept open would stop ReadSome
  // from ever seeing the end of the output.
  input_ = in[1];
  output_fd_ = out[0];
  ::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
  if (input_ >= 0) ::close(input_);
  // A child already reaped must not be signalled, as its pid may belong to another process by now.
  if (pid_ > 0 && status_ < 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (output_fd_ >= 0) ::close(output_fd_);
}

void ChildProcess::Type(const std::string& keys) {
  if (input_ < 0) return;
  std::size_t done = 0;
  while (done < keys.size()) {
    ssize_t n = ::write(input_, keys.data() + done, keys.size() - done);
    // Writing to a child that has gone returns an error, since the constructor ignores SIGPIPE;
    // the remaining keys are dropped.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Counts from the start of all output, without overlaps, so a second wait for the same prompt must
// ask for 2. The text must not be empty, or the search would never advance.
int ChildProcess::Occurrences(const std::string& text) const {
  int count = 0;
  for (std::size_t at = output_.find(text); at != std::string::npos;
       at = output_.find(text, at + text.size())) {
    ++count;
  }
  return count;
}

// False stands for a timeout, the end of the output and an error alike.
bool ChildProcess::ReadSome(int timeout_ms) {
  if (output_fd_ < 0) return false;
  pollfd ready{output_fd_, POLLIN, 0};
  if (::poll(&ready, 1, timeout_ms) <= 0) return false;
  char buffer[4096];
  ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool ChildProcess::WaitFor(const std::string& text, int times, std::chrono::milliseconds patience) {
  return WaitUntil(text, times, std::chrono::steady_clock::now() + patience);
}

bool ChildProcess::WaitUntil(const std::string& text, int times,
                             std::chrono::steady_clock::time_point deadline) {
  // Output already read is checked before the clock, so text that has arrived counts even after
  // the deadline.
  while (Occurrences(text) < times) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
  }
  return true;
}

int ChildProcess::Reap() {
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // A child killed by SIGKILL (9) gives 137.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

int ChildProcess::Finish() {
  if (pid_ <= 0) return -1;
  if (input_ >= 0) {
    ::close(input_);
    input_ = -1;
  }
  // The 60 seconds limit each silence, not the whole run. Input is closed first so that a child
  // waiting for keys sees their end and can exit.
  while (ReadSome(60000)) {
  }
  return Reap();
}

// Does not read what is left in the pipe; output() keeps only what earlier waits gathered.
int ChildProcess::Kill(int signal) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, signal);
  return Reap();
}

DoorProcess::DoorProcess(const std::string& directory, const std::string& name, int node,
                         KernelKill kill)
    : ChildProcess(
          [&] {
            // Written while the base class's arguments are evaluated, because the constructor's
            // body would run after the child has started. The temporary stream is closed at the
            // end of this statement, so the file is complete by then.
            std::ofstream(directory + "/door32." + std::to_string(node), std::ios::binary)
                << Door32Sys(name, node);
            return directory;
          }(),
          {kDoorProgram, "-d", "door32." + std::to_string(node)}, false, kill) {}

Finished RunToEnd(const std::string& directory, std::vector<std::string> argv) {
  ChildProcess child(directory, std::move(argv));
  int status = child.Finish();
  return Finished{status, child.output()};
}

}  // namespace marvolen::testing
