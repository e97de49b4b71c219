#pragma once
// Real programs started the way a BBS or a scheduler starts them, for end-to-end tests: a child
// process in a given directory with pipes for standard input and output (standard error goes to
// /dev/null unless kept). Every descriptor of the test is close-on-exec, so children never hold
// each other's pipes open.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace marvolen::testing {

inline constexpr const char* kDoorProgram = MARVOLEN_BIN_DIR "/door/marvo34";
inline constexpr const char* kMvkillProgram = MARVOLEN_BIN_DIR "/maint/mvkill";
inline constexpr const char* kCommandPrompt = "Enter Marvolen Door Command? ";

// A DOOR32.SYS for caller `name` on `node`: local comm type, handle 0 (standard input), plain
// text, 60 minutes.
std::string Door32Sys(const std::string& name, int node);

// How the kernel is to stop the child: never, or (a seccomp filter set before the program starts)
// at its first pwrite(2), the call that writes a game record or an index entry in place; the
// child then dies of SIGSYS with nothing of that call written.
enum class KernelKill { kNever, kAtFirstPwrite };

class ChildProcess {
 public:
  ChildProcess(const std::string& directory, std::vector<std::string> argv,
               bool keep_stderr = false, KernelKill kill = KernelKill::kNever);
  ~ChildProcess();  // a child still running is killed
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  void Type(const std::string& keys);
  // Reads output until `text` has been shown `times` times in all; false when the child's output
  // ends or `patience` runs out first.
  bool WaitFor(const std::string& text, int times = 1,
               std::chrono::milliseconds patience = std::chrono::seconds(60));
  // The same with a deadline shared by several children's steps.
  bool WaitUntil(const std::string& text, int times,
                 std::chrono::steady_clock::time_point deadline);
  // Closes the child's input (its caller hangs up after the type-ahead), reads the rest of its
  // output and returns its exit status (128 + signal when killed).
  int Finish();
  // Sends `signal` and waits for the child; returns the status as Finish does.
  int Kill(int signal);
  const std::string& output() const { return output_; }

 private:
  int Occurrences(const std::string& text) const;
  bool ReadSome(int timeout_ms);
  int Reap();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_fd_ = -1;
  int status_ = -1;
  std::string output_;
};

// A door process for one caller: writes door32.<node> into `directory` and starts
// marvo34 -d door32.<node> there.
class DoorProcess : public ChildProcess {
 public:
  DoorProcess(const std::string& directory, const std::string& name, int node,
              KernelKill kill = KernelKill::kNever);
};

struct Finished {
  int status;
  std::string output;
};

// Runs a program to its end with no input; returns its status and standard output.
Finished RunToEnd(const std::string& directory, std::vector<std::string> argv);

}  // namespace marvolen::testing
