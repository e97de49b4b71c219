#pragma once
// The local text console of the maintenance utility: 16 foreground colours by number, cursor
// positioning and the bell.
//
// On a terminal the colours and the cursor are ANSI sequences (sent only when the colour really
// changes) and the bell is BEL. When standard output is not a terminal (a scheduler that mails the
// output), the text is plain: no escape byte, no bell, and a cursor move only starts a new line.
//
// Colour numbers are the PC text palette: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 grey, and 8-15 their bright forms (10 light green, 11 light cyan, 13 light magenta,
// 14 yellow, 15 white).
#include <memory>
#include <ostream>
#include <string_view>

namespace marvolen {

class Console {
 public:
  virtual ~Console() = default;
  virtual void SetColor(int color) = 0;
  // `text` on the current line; the line stays open.
  virtual void Print(std::string_view text) = 0;
  // `text`, then the line end (an empty call ends an open line, or gives an empty line).
  virtual void PrintLine(std::string_view text = {}) = 0;
  // Row and column counted from 1.
  virtual void MoveTo(int row, int column) = 0;
  virtual void Beep() = 0;
  virtual void Flush() = 0;
};

// A console writing to `out`; `terminal` chooses the escape sequences, otherwise plain text.
class StreamConsole final : public Console {
 public:
  StreamConsole(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
  void SetColor(int color) override;
  void Print(std::string_view text) override;
  void PrintLine(std::string_view text = {}) override;
  void MoveTo(int row, int column) override;
  void Beep() override;
  void Flush() override;

 private:
  void Write(std::string_view text);

  std::ostream& out_;
  bool terminal_;
  int color_ = -1;  // the colour last sent; -1 before the first
  bool line_open_ = false;
};

// The console on standard output, terminal or plain as isatty(1) says.
std::unique_ptr<Console> MakeStandardConsole();

}  // namespace marvolen
