#include "common/number_text.h"

#include <cmath>

namespace marvolen {

double ReadNumberText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  int digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 40) {
    value = value * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value += (text[i] - '0') * scale;
      scale /= 10;
      ++i;
    }
  }
  return sign * value;
}

int ReadWholeNumber(std::string_view text, int low, int high, int otherwise) {
  double value = std::nearbyint(ReadNumberText(text));
  if (!(value >= low && value <= high)) return otherwise;
  return static_cast<int>(value);
}

}  // namespace marvolen
