#pragma once
// What the caller's ANSI terminal shows, worked out from the bytes the writer sent it: every
// cell's character and attribute, the cursor, and the attribute in force. The output writer keeps
// one for colour mode, so that a screen drawn again after a clear can be sent as the cells that
// changed (RedrawBytes) instead of the clear and the whole screen.
//
// It understands exactly what the writer sends: characters, CR, LF, BS, BEL, SGR 0, 1, 30-37,
// 39, 40-47, 49, ESC[2J, ESC[H and ESC[r;cH, ESC[nC, ESC[K. It is certain of the picture from a
// clear made in a known attribute until anything it cannot be sure every terminal agrees on:
//   - a line end on the last line or a character in the last column (the screen scrolls, or
//     terminals differ in where the cursor goes),
//   - a byte or sequence it does not know (a sysop's cursor move, a blink),
//   - ESC[K in a background (some terminals erase in the background, some without),
//   - Lose(), which the writer calls for bytes it sends as they are (the charset probe).
// The screen's height is the one the writer counts on (the drop file's, else 24): a terminal
// with fewer lines would have scrolled where this picture says it did not.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen {

class ScreenPicture {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kOwnColor = 9;  // SGR 39 / 49: the terminal's own colour

  struct Attribute {
    bool bold = false;
    int fg = kOwnColor;  // 0-7, or kOwnColor
    int bg = kOwnColor;
    friend bool operator==(const Attribute&, const Attribute&) = default;
  };
  struct Cell {
    uint32_t glyph = ' ';  // the character's bytes as sent (UTF-8 or one CP437 byte), low first
    Attribute attribute;
  };

  ScreenPicture(int rows, bool utf8);

  void Feed(std::string_view bytes);
  void Lose() { cells_known_ = false; }
  bool certain() const { return cells_known_ && cursor_known_ && attribute_known_; }

  int rows() const { return rows_; }
  int row() const { return row_; }
  int column() const { return column_; }
  const Attribute& attribute() const { return attribute_; }
  const Cell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * kColumns + column)];
  }
  // The same character in the same attribute. A redraw leaves every cell as drawing the screen
  // in full leaves it, down to the colour of a blank that nobody sees (a terminal multiplexer
  // keeps it, and shows it again when it copies the screen).
  static bool Alike(const Cell& a, const Cell& b);
  // Cells, cursor and attribute in force all alike.
  bool SameAs(const ScreenPicture& other) const;

 private:
  void Sequence(std::string_view parameters, char final);
  void Character(uint32_t glyph);
  // Cells [from, to) of the screen blank in the background in force, with no colour of their
  // own, as tmux erases (pyte keeps the foreground in force too, which no blank shows).
  void Fill(int from, int to);

  int rows_;
  bool utf8_;
  std::vector<Cell> cells_;
  bool cells_known_ = false;
  bool cursor_known_ = false;
  bool attribute_known_ = false;
  Attribute attribute_;
  int row_ = 0;
  int column_ = 0;
};

// The bytes that turn a terminal showing `from` into one showing `to`, cells, cursor and attribute
// in force: cursor moves and the cells that differ (a line's changed tail erased where shorter).
// Nothing when either picture is uncertain or the change needs a character in the last column.
std::optional<std::string> RedrawBytes(const ScreenPicture& from, const ScreenPicture& to);

}  // namespace marvolen
