#pragma once
// The caller's keys from the bytes of the line (after the telnet layer): a pure, table-driven
// state machine fed one byte at a time. Each byte gives a complete key, "need more" (inside an
// escape sequence or a UTF-8 character) or "not a key".
//   - printable ASCII, and CP437 128-254 in CP437 mode, are character keys;
//   - in UTF-8 mode a UTF-8 character becomes its CP437 byte, or is not a key when CP437 has none
//     or its bytes are malformed (cut short, stray, overlong);
//   - CR, LF, CR LF and CR NUL are each one Enter; BS (8) and DEL (127) are Backspace;
//   - every other control byte (0-31, 255) is not a key, and neither is an escape sequence
//     (ESC x, ESC [ ... final, ESC O x, ESC ] ... BEL or ESC \): terminal replies such as cursor
//     reports are dropped whole and never count as the caller's activity.
// A lone ESC leaves the decoder waiting; the caller of Feed ends the wait with Timeout after a
// short quiet spell (kEscapeTimeoutSeconds).
#include <cstdint>

namespace marvolen {

inline constexpr double kEscapeTimeoutSeconds = 0.4;

enum class KeyKind { kChar, kEnter, kBackspace };

struct Key {
  KeyKind kind = KeyKind::kChar;
  unsigned char ch = 0;  // kChar: the CP437 byte
  friend bool operator==(const Key&, const Key&) = default;
};

enum class Decoded { kKey, kNeedMore, kNotAKey };

struct DecodeResult {
  Decoded outcome = Decoded::kNotAKey;
  Key key;
};

class KeyDecoder {
 public:
  explicit KeyDecoder(bool utf8 = false) : utf8_(utf8) {}

  DecodeResult Feed(unsigned char byte);
  // Ends an unfinished sequence: its bytes were not a key.
  void Timeout();
  // True inside an escape sequence or a UTF-8 character (a Timeout is due after a quiet spell).
  bool Pending() const;

  enum class State : std::uint8_t {
    kGround,
    kAfterCr,
    kEscape,
    kEscapeInter,
    kCsi,
    kSs3,
    kString,
    kStringEscape,
    kUtf8,
    kCount
  };

 private:
  bool utf8_;
  State state_ = State::kGround;
  int utf8_left_ = 0;
  char32_t utf8_code_ = 0;
  char32_t utf8_least_ = 0;  // the smallest code point the character's length may carry
};

}  // namespace marvolen
