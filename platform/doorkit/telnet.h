#pragma once
// The telnet layer of a socket line: removes commands and negotiations from the byte stream and
// keeps its state across reads, so a command split over two reads is still removed whole.
//   IAC IAC                 one 0xFF data byte
//   IAC WILL|WONT|DO|DONT x three bytes, removed
//   IAC SB ... IAC SE       removed up to its end (IAC IAC inside is part of it)
//   IAC other               two bytes, removed
// Nothing is answered: the BBS in front of the door, if any, has negotiated already, and a door
// that sends 0xFF is shown garbage by a BBS that escapes it again.
#include <string>
#include <string_view>

namespace marvolen {

class TelnetParser {
 public:
  // Appends the data bytes of `bytes` to `data`.
  void Feed(std::string_view bytes, std::string& data);

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  State state_ = State::kData;
};

}  // namespace marvolen
