/*
 * Feeds console text through a buffer that holds nothing itself: with no put area set, each
 * character reaches overflow, which can put a CR before an LF.
 */
#include "platform/doorkit/console_stream.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace marvolen {

bool ConsoleLineEnds::RawTerminal() const {
  termios mode{};
  return isatty(fd_) == 1 && tcgetattr(fd_, &mode) == 0 && (mode.c_oflag & OPOST) == 0;
}

ConsoleLineEnds::int_type ConsoleLineEnds::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  // A CR that cannot be written ends the call with eof before the LF is tried.
  if (traits_type::to_char_type(c) == '\n' && RawTerminal() &&
      traits_type::eq_int_type(target_.sputc('\r'), traits_type::eof())) {
    return traits_type::eof();
  }
  return target_.sputc(traits_type::to_char_type(c));
}

int ConsoleLineEnds::sync() { return target_.pubsync(); }

DoorConsole::DoorConsole() : line_ends_(*std::cerr.rdbuf(), STDERR_FILENO), stream_(&line_ends_) {
  stream_.setf(std::ios::unitbuf);
}

}  // namespace marvolen
