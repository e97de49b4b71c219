#include "platform/doorkit/utf8_joiner.h"

#include <optional>

#include "platform/doorkit/cp437.h"

namespace marvolen {
namespace {

// The length of the character that `lead` begins; 0 when it begins none.
std::size_t LengthOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may follow `held` (the lead and the continuations so far): a continuation byte,
// narrowed after the leads whose next byte would make an overlong form, a surrogate or a code
// point past U+10FFFF.
bool Continues(const std::string& held, unsigned char byte) {
  if ((byte & 0xC0) != 0x80) return false;
  if (held.size() != 1) return true;
  switch (static_cast<unsigned char>(held[0])) {
    case 0xE0: return byte >= 0xA0;
    case 0xED: return byte <= 0x9F;
    case 0xF0: return byte >= 0x90;
    case 0xF4: return byte <= 0x8F;
    default: return true;
  }
}

}  // namespace

void Utf8Joiner::Feed(std::string_view bytes, std::string& out) {
  for (char c : bytes) Byte(static_cast<unsigned char>(c), out);
}

void Utf8Joiner::Byte(unsigned char byte, std::string& out) {
  if (held_.empty()) {
    if (LengthOf(byte) == 0) {
      out.push_back(static_cast<char>(byte));
    } else {
      held_.push_back(static_cast<char>(byte));
    }
    return;
  }
  if (!Continues(held_, byte)) {
    Flush(out);
    Byte(byte, out);  // it may begin a character of its own
    return;
  }
  held_.push_back(static_cast<char>(byte));
  std::size_t length = LengthOf(static_cast<unsigned char>(held_[0]));
  if (held_.size() < length) return;
  unsigned char lead = static_cast<unsigned char>(held_[0]);
  char32_t code = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(held_[i]) & 0x3F);
  }
  std::optional<unsigned char> cp437 = UnicodeToCp437(code);
  if (cp437) {
    out.push_back(static_cast<char>(*cp437));
    held_.clear();
  } else {
    Flush(out);
  }
}

void Utf8Joiner::Flush(std::string& out) {
  out += held_;
  held_.clear();
}

}  // namespace marvolen
