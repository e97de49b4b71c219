#include "platform/doorkit/key_decoder.h"

#include <array>
#include <optional>

#include "platform/doorkit/cp437.h"

namespace marvolen {
namespace {

using State = KeyDecoder::State;

// Classes of bytes; the table below decides per state and class.
// clang-format off
enum Class : std::uint8_t {
  kNul, kBs, kLf, kCr, kEsc, kBel, kCtl, kInter, kParam, kCsiIntro, kSs3Intro, kStrIntro,
  kBackslash, kFinal, kDel, kHigh, kFf, kClassCount
};
// clang-format on

Class ClassOf(unsigned char byte) {
  switch (byte) {
    case 0: return kNul;
    case 7: return kBel;
    case 8: return kBs;
    case 10: return kLf;
    case 13: return kCr;
    case 27: return kEsc;
    case '[': return kCsiIntro;
    case 'O': return kSs3Intro;
    // clang-format off
    case ']': case 'P': case '_': case '^': case 'X': return kStrIntro;
    // clang-format on
    case '\\': return kBackslash;
    case 127: return kDel;
    case 255: return kFf;
    default: break;
  }
  if (byte < 32) return kCtl;
  if (byte < 0x30) return kInter;
  if (byte < 0x40) return kParam;
  if (byte < 0x7F) return kFinal;
  return kHigh;
}

enum class Act : std::uint8_t {
  kChar,       // the byte is a character key
  kEnter,      // Enter
  kBack,       // Backspace
  kDrop,       // not a key (a control byte, or the end of a sequence)
  kMore,       // inside a sequence
  kHighByte,   // 128-254: a CP437 key, or part of a UTF-8 character
  kReprocess,  // the sequence ends before this byte: drop it and decode the byte afresh
};

struct Step {
  Act act;
  State next;
};

constexpr Step G(Act act) { return {act, State::kGround}; }
constexpr Step S(Act act, State next) { return {act, next}; }

using Row = std::array<Step, kClassCount>;

// Columns: NUL BS LF CR ESC BEL CTL INTER PARAM [ O STR-INTRO \ FINAL DEL HIGH FF
// clang-format off
constexpr Row kPrintableGround{
    G(Act::kDrop), G(Act::kBack), G(Act::kEnter), S(Act::kEnter, State::kAfterCr),
    S(Act::kMore, State::kEscape), G(Act::kDrop), G(Act::kDrop), G(Act::kChar), G(Act::kChar),
    G(Act::kChar), G(Act::kChar), G(Act::kChar), G(Act::kChar), G(Act::kChar), G(Act::kBack),
    G(Act::kHighByte), G(Act::kDrop)};

constexpr Row kReprocessAll{
    G(Act::kReprocess), G(Act::kReprocess), G(Act::kReprocess), G(Act::kReprocess),
    G(Act::kReprocess), G(Act::kReprocess), G(Act::kReprocess), G(Act::kReprocess),
    G(Act::kReprocess), G(Act::kReprocess), G(Act::kReprocess), G(Act::kReprocess),
    G(Act::kReprocess), G(Act::kReprocess), G(Act::kReprocess), G(Act::kReprocess),
    G(Act::kReprocess)};
// clang-format on

constexpr Row kAfterCrRow = [] {
  Row row = kReprocessAll;
  row[kLf] = G(Act::kDrop);
  row[kNul] = G(Act::kDrop);
  return row;
}();

constexpr Row kEscapeRow = [] {
  Row row = kReprocessAll;
  row[kEsc] = S(Act::kMore, State::kEscape);
  row[kInter] = S(Act::kMore, State::kEscapeInter);
  row[kCsiIntro] = S(Act::kMore, State::kCsi);
  row[kSs3Intro] = S(Act::kMore, State::kSs3);
  row[kStrIntro] = S(Act::kMore, State::kString);
  row[kParam] = row[kBackslash] = row[kFinal] = G(Act::kDrop);
  return row;
}();

constexpr Row kEscapeInterRow = [] {
  Row row = kReprocessAll;
  row[kInter] = S(Act::kMore, State::kEscapeInter);
  row[kEsc] = S(Act::kMore, State::kEscape);
  row[kParam] = row[kCsiIntro] = row[kSs3Intro] = row[kStrIntro] = row[kBackslash] = row[kFinal] =
      G(Act::kDrop);
  return row;
}();

constexpr Row kCsiRow = [] {
  Row row = kEscapeInterRow;
  row[kParam] = S(Act::kMore, State::kCsi);
  row[kInter] = S(Act::kMore, State::kCsi);
  return row;
}();

constexpr Row kSs3Row = [] {
  Row row = kEscapeInterRow;
  row[kInter] = G(Act::kDrop);
  return row;
}();

constexpr Row kStringRow = [] {
  Row row{};
  for (Step& step : row) step = S(Act::kMore, State::kString);
  row[kBel] = G(Act::kDrop);
  row[kEsc] = S(Act::kMore, State::kStringEscape);
  row[kCr] = row[kLf] = G(Act::kReprocess);  // a reply never holds a line end: the caller typed
  return row;
}();

constexpr Row kStringEscapeRow = [] {
  Row row = kStringRow;
  row[kBackslash] = G(Act::kDrop);
  row[kEsc] = S(Act::kMore, State::kStringEscape);
  return row;
}();

constexpr Row kUtf8Row = [] {
  Row row = kReprocessAll;
  row[kHigh] = S(Act::kHighByte, State::kUtf8);
  return row;
}();

constexpr std::array<Row, static_cast<std::size_t>(State::kCount)> kTable{
    kPrintableGround, kAfterCrRow, kEscapeRow,       kEscapeInterRow, kCsiRow,
    kSs3Row,          kStringRow,  kStringEscapeRow, kUtf8Row};

DecodeResult KeyOf(Key key) { return {Decoded::kKey, key}; }
DecodeResult NotAKey() { return {Decoded::kNotAKey, {}}; }
DecodeResult NeedMore() { return {Decoded::kNeedMore, {}}; }

}  // namespace

DecodeResult KeyDecoder::Feed(unsigned char byte) {
  for (;;) {
    Step step = kTable[static_cast<std::size_t>(state_)][ClassOf(byte)];
    State from = state_;
    state_ = step.next;
    switch (step.act) {
      case Act::kChar: return KeyOf({KeyKind::kChar, byte});
      case Act::kEnter: return KeyOf({KeyKind::kEnter, 0});
      case Act::kBack: return KeyOf({KeyKind::kBackspace, 0});
      case Act::kDrop: return NotAKey();
      case Act::kMore: return NeedMore();
      case Act::kReprocess: continue;  // state_ is ground now
      case Act::kHighByte: break;
    }
    if (!utf8_) return KeyOf({KeyKind::kChar, byte});
    bool continuation = (byte & 0xC0) == 0x80;
    if (from == State::kUtf8) {
      if (!continuation) {  // a new lead cuts the character short: decode it afresh
        state_ = State::kGround;
        continue;
      }
      utf8_code_ = (utf8_code_ << 6) | (byte & 0x3F);
      if (--utf8_left_ > 0) {
        state_ = State::kUtf8;
        return NeedMore();
      }
      state_ = State::kGround;
      if (utf8_code_ < utf8_least_) return NotAKey();  // an overlong form
      std::optional<unsigned char> cp437 = UnicodeToCp437(utf8_code_);
      if (!cp437) return NotAKey();
      return KeyOf({KeyKind::kChar, *cp437});
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
      utf8_left_ = 1;
      utf8_code_ = byte & 0x1F;
      utf8_least_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      utf8_left_ = 2;
      utf8_code_ = byte & 0x0F;
      utf8_least_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      utf8_left_ = 3;
      utf8_code_ = byte & 0x07;
      utf8_least_ = 0x10000;
    } else {
      state_ = State::kGround;
      return NotAKey();  // a stray continuation byte or an invalid lead
    }
    state_ = State::kUtf8;
    return NeedMore();
  }
}

void KeyDecoder::Timeout() {
  if (Pending()) state_ = State::kGround;
}

bool KeyDecoder::Pending() const { return state_ != State::kGround && state_ != State::kAfterCr; }

}  // namespace marvolen
