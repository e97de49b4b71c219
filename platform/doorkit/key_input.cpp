/*
 * Turns line bytes into queued keys; an unfinished sequence or character stays in the joiner or
 * decoder between calls.
 */
#include "platform/doorkit/key_input.h"

#include <string>

namespace marvolen {

void KeyInput::Feed(std::string_view bytes, std::deque<Key>& keys) {
  if (utf8_) {
    Decode(bytes, keys);
    return;
  }
  std::string joined;
  joiner_.Feed(bytes, joined);
  Decode(joined, keys);
}

void KeyInput::Timeout(std::deque<Key>& keys) {
  std::string held;
  // Flushed bytes pass through the decoder before its own Timeout, which ends whatever they leave
  // unfinished.
  joiner_.Flush(held);
  Decode(held, keys);
  decoder_.Timeout();
}

void KeyInput::Decode(std::string_view bytes, std::deque<Key>& keys) {
  for (char c : bytes) {
    DecodeResult result = decoder_.Feed(static_cast<unsigned char>(c));
    if (result.outcome == Decoded::kKey) keys.push_back(result.key);
  }
}

}  // namespace marvolen
