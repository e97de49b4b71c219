#pragma once
// The door's local console (standard error) as a stream whose line ends suit the terminal it is
// written to. While the door holds a terminal in raw mode (no output processing), a bare LF only
// moves down a row and the next line would start where the last one ended; so on a terminal
// without output processing every line end goes out as CR LF. Anywhere else (a file, a pipe, a
// terminal in its normal mode) the text passes unchanged.
#include <ostream>
#include <streambuf>

namespace marvolen {

class ConsoleLineEnds final : public std::streambuf {
 public:
  // Writes through `target`; `fd` is the descriptor `target` ends in, asked at each line end.
  ConsoleLineEnds(std::streambuf& target, int fd) : target_(target), fd_(fd) {}

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool RawTerminal() const;

  std::streambuf& target_;
  int fd_;
};

// Standard error through ConsoleLineEnds.
class DoorConsole {
 public:
  DoorConsole();
  std::ostream& stream() { return stream_; }

 private:
  ConsoleLineEnds line_ends_;
  std::ostream stream_;
};

}  // namespace marvolen
