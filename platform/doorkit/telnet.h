#pragma once
// The telnet layer of a socket line: removes commands and negotiations from the byte stream and
// keeps its state across reads, so a command split over two reads is still removed whole.
//   IAC IAC                 one 0xFF data byte
//   IAC WILL|WONT|DO|DONT x three bytes, removed
//   IAC SB ... IAC SE       removed up to its end (IAC IAC inside is part of it)
//   IAC other               two bytes, removed
// A subnegotiation longer than kMaxSubnegotiation bytes is no real one (NAWS is 5 bytes, a
// terminal type a few dozen): it is dropped there and the bytes after it are read as data, so an
// IAC SB without its IAC SE cannot swallow the rest of the call. Nor can a short one that never
// ends: a subnegotiation still open kSubnegotiationSeconds after its IAC SB arrived is dropped,
// and the bytes that arrive from then on are read as data (a client sends a negotiation whole,
// so its end is never seconds behind its start).
// Nothing is answered: the BBS in front of the door, if any, has negotiated already, and a door
// that sends 0xFF is shown garbage by a BBS that escapes it again.
#include <cstddef>
#include <string>
#include <string_view>

namespace marvolen {

class TelnetParser {
 public:
  // The most bytes between IAC SB and IAC SE (both excluded) that are taken as a subnegotiation.
  static constexpr std::size_t kMaxSubnegotiation = 512;

  // How long a subnegotiation may stay open, from the arrival of its IAC SB.
  static constexpr double kSubnegotiationSeconds = 2.0;

  // Appends the data bytes of `bytes` to `data`. `now` is when the bytes arrived, in seconds of
  // any steady clock (the line's; a test's virtual one); bytes fed without it all arrive at once.
  void Feed(std::string_view bytes, std::string& data, double now = 0.0);

 private:
  enum class State { kData, kIac, kOption, kSub, kSubIac };
  State state_ = State::kData;
  std::size_t sub_length_ = 0;  // bytes of the open subnegotiation so far
  double sub_start_ = 0.0;      // when its IAC SB arrived
};

}  // namespace marvolen
