#include "platform/console.h"

#include <unistd.h>

#include <iostream>
#include <string>

namespace marvolen {
namespace {

// PC palette order to ANSI colour order (both 0-7).
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Code page 437 shows byte 1 as a face; a terminal would show nothing for it.
constexpr std::string_view kFaceUtf8 = "\xE2\x98\xBA";

}  // namespace

void StreamConsole::SetColor(int color) {
  if (color < 0 || color > 15 || color == color_) return;
  color_ = color;
  if (!terminal_) return;
  std::string sequence = "\x1b[0;";
  if (color >= 8) sequence += "1;";
  sequence += "3" + std::to_string(kAnsiColor[color % 8]) + "m";
  out_ << sequence;
}

void StreamConsole::Write(std::string_view text) {
  for (char c : text) {
    if (c == '\x1b' || c == '\a') {
      out_ << '.';  // texts from the configuration never steer the terminal or ring the bell
    } else if (c == '\x01' && terminal_) {
      out_ << kFaceUtf8;
    } else {
      out_ << c;
    }
  }
}

void StreamConsole::Print(std::string_view text) {
  Write(text);
  if (!text.empty()) line_open_ = true;
}

void StreamConsole::PrintLine(std::string_view text) {
  Write(text);
  out_ << '\n';
  line_open_ = false;
}

void StreamConsole::MoveTo(int row, int column) {
  if (terminal_) {
    out_ << "\x1b[" << row << ';' << column << 'H';
    line_open_ = column > 1;
    return;
  }
  // Plain text cannot go back up the screen: the text goes on at the start of a fresh line.
  if (line_open_) PrintLine();
}

void StreamConsole::Beep() {
  if (terminal_) out_ << '\a';
}

void StreamConsole::Flush() { out_.flush(); }

std::unique_ptr<Console> MakeStandardConsole() {
  return std::make_unique<StreamConsole>(std::cout, ::isatty(STDOUT_FILENO) == 1);
}

}  // namespace marvolen
