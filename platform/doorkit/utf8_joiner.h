#pragma once
// Typed UTF-8 on a CP437 line. A terminal that sends UTF-8 while the door shows CP437 (a BBS may
// convert the door's output for its caller but pass the caller's keys on unconverted) types "é"
// as the bytes C3 A9, which CP437 reads as "├⌐". In CP437 mode these bytes pass through here
// before the key decoder: a complete, well-formed UTF-8 character that CP437 has becomes that
// one CP437 byte; every other byte goes on as it is, in order. (A CP437 caller whose two high
// letters happen to form such a character gets the one character; that is rare.)
#include <string>
#include <string_view>

namespace marvolen {

class Utf8Joiner {
 public:
  // Appends the bytes for the key decoder to `out`.
  void Feed(std::string_view bytes, std::string& out);
  // True while the start of a possible character waits for its next byte.
  bool Pending() const { return !held_.empty(); }
  // Ends the wait (a quiet spell, as for a lone ESC): the held bytes go on as they are.
  void Flush(std::string& out);

 private:
  void Byte(unsigned char byte, std::string& out);

  std::string held_;
};

}  // namespace marvolen
