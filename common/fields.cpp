/*
 * Moves text and 16-bit integers into and out of fixed-layout records, and holds the small text
 * clean-ups built around them. PutField and PutInt16 overwrite bytes of a record that already has
 * its full size, so its length and the offsets of later fields stay as they were. UpperCase
 * changes only a-z, while Lower depends on the C locale through std::tolower.
 */
#include "common/fields.h"

#include <cassert>
#include <cctype>

namespace marvolen {

std::string PackField(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

void TrimText(std::string& text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
}

void UpperCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

std::string UpperCased(std::string_view text) {
  std::string out(text);
  UpperCase(out);
  return out;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // std::tolower takes an unsigned char value or EOF; a negative char passed directly would be
  // undefined behaviour.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string PrintableText(std::string_view text) {
  std::string printable(text);
  for (char& c : printable) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || byte == 255) c = ' ';
  }
  return printable;
}

std::string UnpackField(std::string_view bytes) { return TrimRight(bytes); }

void PutField(std::string& record, std::size_t offset, std::size_t width, std::string_view text) {
  assert(offset + width <= record.size());
  record.replace(offset, width, PackField(text, width));
}

void PutInt16(std::string& record, std::size_t offset, int16_t value) {
  assert(offset + 2 <= record.size());
  // Unsigned bits make the shift below well defined for negatives: -2 is 0xFFFE, stored as FE FF.
  auto bits = static_cast<uint16_t>(value);
  record[offset] = static_cast<char>(bits & 0xFF);
  record[offset + 1] = static_cast<char>(bits >> 8);
}

int16_t GetInt16(std::string_view record, std::size_t offset) {
  assert(offset + 2 <= record.size());
  // Without the unsigned casts a byte of 0x80 or more would sign-extend and spoil the other half.
  auto low = static_cast<uint8_t>(record[offset]);
  auto high = static_cast<uint8_t>(record[offset + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

}  // namespace marvolen
