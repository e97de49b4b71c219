/*
 * Replaces control bytes, 127 and 255 with spaces one for one, so text keeps its length.
 */
#include "publish/bulletin_text.h"

namespace marvolen {

std::string PrintableText(std::string_view text) {
  std::string printable(text);
  for (char& c : printable) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || byte == 255) c = ' ';
  }
  return printable;
}

}  // namespace marvolen
