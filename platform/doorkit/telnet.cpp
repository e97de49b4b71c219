#include "platform/doorkit/telnet.h"

namespace marvolen {
namespace {

constexpr unsigned char kIac = 255;
// 251 to 254 is one unbroken range, WILL, WONT, DO and DONT, so its two ends suffice for the test.
constexpr unsigned char kDont = 254;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;

}  // namespace

void TelnetParser::Feed(std::string_view bytes, std::string& data, double now) {
  // A subnegotiation that has been open too long is dropped before these bytes: they are data
  // (or commands) again, whatever its state, an IAC it ended on included.
  if ((state_ == State::kSub || state_ == State::kSubIac) &&
      now - sub_start_ >= kSubnegotiationSeconds) {
    state_ = State::kData;
  }
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kIac;
        } else {
          data.push_back(c);
        }
        break;
      case State::kIac:
        if (byte == kIac) {
          data.push_back(c);
          state_ = State::kData;
        } else if (byte >= kWill && byte <= kDont) {
          state_ = State::kOption;
        } else if (byte == kSb) {
          state_ = State::kSub;
          sub_length_ = 0;
          sub_start_ = now;
        } else {
          state_ = State::kData;
        }
        break;
      case State::kOption: state_ = State::kData; break;
      case State::kSub:
        if (sub_length_ >= kMaxSubnegotiation) {
          // Too long to be a negotiation: what was taken so far is dropped and this byte starts
          // the data again.
          state_ = State::kData;
          if (byte == kIac) {
            state_ = State::kIac;
          } else {
            data.push_back(c);
          }
          break;
        }
        ++sub_length_;
        if (byte == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        ++sub_length_;
        state_ = byte == kSe ? State::kData : State::kSub;
        break;
    }
  }
}

}  // namespace marvolen
