#pragma once
// ProgressSink: what the bulletin and page writers tell whoever runs them.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen {

// One dot per row for the caller in the door, the console in mvkill; and each scoreboard line
// that a reader left out because it is not a whole result (publish/scoreboard.h), for the
// activity log: `number` counts the scoreboard's lines from 1. The writers of one pass (the
// quit command's bulletins and page, a daily run's) share one sink, which logs each line once.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void Dot() = 0;
  virtual void LeftOut(int64_t number, std::string_view line) {
    (void)number;
    (void)line;
  }
};

// The log lines of the left-out lines of one pass, each line once however many writers read it.
class LeftOutLines {
 public:
  // The log line of `number` when it is new to this pass, else nothing.
  void Note(int64_t number, std::string_view line);
  // The log lines noted since the last call, and forgotten from this list (not from the pass).
  std::vector<std::string> Take();

 private:
  std::set<int64_t> told_;
  std::vector<std::string> pending_;
};

}  // namespace marvolen
