#pragma once
// An independent careful difference, for the byte figures of screens drawn over the one before:
// a terminal of its own (80 columns, a fixed height, no wrap) that the classic bytes of each
// screen are drawn into, and a count of the bytes a careful encoder needs to turn the screen
// before into the screen after as a caller sees it: each line's changed cells (a blank compared
// by its background alone, and drawn in whatever foreground costs least), the cells between two
// changes sent again where that is shorter than moving over them, every move the shortest of a
// cursor position, a move right, backspaces and carriage returns with line feeds (a character in
// the last column only where the next one drawn starts the next line, as a line of text wraps
// on every terminal), a line's tail
// of blanks in the terminal's own background erased to its end where shorter, the shortest SGR
// for each change, and the cursor and the attribute in force put where the screen left them.
// A cell the screen before left in a colour nobody knows (a clear made before the first colour
// sequence: the BBS's) can be kept but never drawn again, and is never erased over.
// It shares no code with the door's writer.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace marvolen::bench {

class CarefulTerminal {
 public:
  explicit CarefulTerminal(int rows);

  void Feed(std::string_view bytes);
  // The bytes that turn `before` into this terminal; nothing when either is not certain (a
  // scroll, a character in the last column, a sequence it does not know, a cursor never placed).
  std::optional<std::size_t> DifferenceFrom(const CarefulTerminal& before) const;

  struct Colour {
    int fg = 9;  // 0-7, 9 the terminal's own
    int bg = 9;
    bool bold = false;
    bool known = false;  // false: drawn before any colour sequence, in the BBS's colour
    bool operator==(const Colour&) const = default;
  };
  struct Cell {
    unsigned char ch = ' ';
    Colour colour;
  };

 private:
  Cell& At(int row, int column) { return cells_[static_cast<std::size_t>(row * 80 + column)]; }
  const Cell& At(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * 80 + column)];
  }
  void Sequence(std::string_view parameters, char final);

  int rows_;
  std::vector<Cell> cells_;
  Colour colour_;
  int row_ = 0;
  int column_ = 0;
  bool cursor_known_ = false;
  bool certain_ = false;
  bool wrap_ = false;  // a character went into the last column; the next one wraps
};

}  // namespace marvolen::bench
