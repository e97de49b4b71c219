/*
 * Builds a game's file names in layers: padded number, prefix before it, suffix after.
 */
#include "common/game_file_name.h"

#include <cassert>
#include <cstdio>

#include "common/file_names.h"

namespace marvolen {

std::string GameNumberText(int number) {
  // Beyond 999 the text would grow past three digits.
  assert(number >= 0 && number <= 999);
  char text[8];
  std::snprintf(text, sizeof text, "%03d", number);
  return text;
}

std::string GameFileName(int number) { return kFilePrefix + GameNumberText(number); }

std::string GameSideFileName(int number, const char* suffix) {
  return GameFileName(number) + suffix;
}

}  // namespace marvolen
