#pragma once
// The caller's keys from the bytes of the line (after the telnet layer), as the door library
// reads them: in CP437 mode through the Utf8Joiner, so that typed UTF-8 of a character CP437 has
// is that character, then the KeyDecoder. In UTF-8 mode the decoder alone (malformed UTF-8 and
// characters CP437 lacks are dropped).
#include <deque>
#include <string_view>

#include "platform/doorkit/key_decoder.h"
#include "platform/doorkit/utf8_joiner.h"

namespace marvolen {

class KeyInput {
 public:
  explicit KeyInput(bool utf8 = false) : utf8_(utf8), decoder_(utf8) {}

  bool utf8() const { return utf8_; }
  // Appends the keys that `bytes` complete to `keys`.
  void Feed(std::string_view bytes, std::deque<Key>& keys);
  // True while an escape sequence or a character waits for more bytes.
  bool Pending() const { return decoder_.Pending() || joiner_.Pending(); }
  // Ends that wait after a quiet spell: held bytes that make keys are appended to `keys`.
  void Timeout(std::deque<Key>& keys);

 private:
  void Decode(std::string_view bytes, std::deque<Key>& keys);

  bool utf8_;
  KeyDecoder decoder_;
  Utf8Joiner joiner_;
};

}  // namespace marvolen
