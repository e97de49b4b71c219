#include "platform/doorkit/telnet.h"

namespace marvolen {
namespace {

constexpr unsigned char kIac = 255;
constexpr unsigned char kDont = 254;
constexpr unsigned char kWill = 251;
constexpr unsigned char kSb = 250;
constexpr unsigned char kSe = 240;

}  // namespace

void TelnetParser::Feed(std::string_view bytes, std::string& data) {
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
        } else {
          state_ = State::kData;
        }
        break;
      case State::kOption: state_ = State::kData; break;
      case State::kSub:
        if (byte == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac: state_ = byte == kSe ? State::kData : State::kSub; break;
    }
  }
}

}  // namespace marvolen
