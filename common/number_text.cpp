/*
 * Turns text into numbers in two ways. ReadNumberText takes what it can from the front of the text
 * and ReadWholeNumber rounds and range-checks that; IsWholeNumber instead judges the whole text,
 * and must hold before WholeNumberValue is called.
 */
#include "common/number_text.h"

#include <algorithm>
#include <cmath>

#include "common/fields.h"

namespace marvolen {

double ReadNumberText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  int digits = 0;
  // At most 40 digits keep the value finite; a 41st ends the reading, fraction included.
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
  // Checked while still a double, since casting one outside int's range is undefined.
  if (!(value >= low && value <= high)) return otherwise;
  return static_cast<int>(value);
}

bool IsWholeNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

int WholeNumberValue(std::string_view text) {
  constexpr long long kMost = 1000000;
  long long number = 0;
  for (char c : text) {
    // Capping at each digit stops long texts from overflowing; the sign is passed over here and
    // applied below.
    if (c >= '0' && c <= '9') number = std::min(number * 10 + (c - '0'), kMost);
  }
  return static_cast<int>(!text.empty() && text[0] == '-' ? -number : number);
}

}  // namespace marvolen
