#pragma once
// What a stream of door output does to a terminal, as a list of steps: a character drawn in an
// attribute, or a control (line end, clear, bell, cursor move) that the reference encoder copies
// as it is. The reference encoder then works out the fewest bytes that draw the same cells: it
// keeps every character and control and chooses the colour sequences, sending one only where a
// cell really needs another attribute (a blank needs only its background) and always in the
// shortest SGR form that gets there.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::bench {

inline constexpr int kDefaultColor = 9;  // SGR 39 / 49: the terminal's own colour

struct Attribute {
  int fg = kDefaultColor;
  int bg = kDefaultColor;
  bool bold = false;
  friend bool operator==(const Attribute&, const Attribute&) = default;
};

struct Step {
  enum Kind { kCell, kControl } kind = kCell;
  char ch = ' ';                  // kCell: the byte drawn
  Attribute attribute;            // kCell: the attribute it is drawn in; kControl: the one in force
  std::string bytes;              // kControl: the control's bytes
  bool needs_background = false;  // kControl: a clear or line end fills with the background
  bool known = false;  // an attribute was in force (false before the first colour sequence)
};

struct ParsedScreen {
  // The attribute in force before the first byte and after the last (known: one was set).
  Attribute start, end;
  bool start_known = false, end_known = false;
  std::vector<Step> steps;
  std::size_t sgr_bytes = 0;  // bytes of colour sequences in the input
  bool unknown_sequence = false;
};

// Reads the bytes the door sent (CP437, ANSI sequences), the terminal being in `start` when
// `start_known` (as the previous screen left it), else in an attribute nobody knows.
ParsedScreen ParseScreen(std::string_view bytes, Attribute start = {}, bool start_known = false);

// The fewest bytes that give the same screen from the same starting attribute.
std::size_t ReferenceBytes(const ParsedScreen& screen);

}  // namespace marvolen::bench
