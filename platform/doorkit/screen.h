#pragma once
// The caller's screen as the output writer draws it (colour mode): every cell's character and
// attribute, the cursor, the attribute in force, and whether all of it is certain. The writer
// draws the door's text into it as it sends the bytes for it (a character, a line end, a clear,
// an erase to the line's end, a cursor move), so nothing is ever read back from the bytes. A
// screen drawn again after a clear goes out as the difference between the screen the terminal
// shows and the one the door drew (RedrawBytes).
//
// It is certain from a clear made in a known attribute until anything it cannot be sure every
// terminal agrees on:
//   - a line end on the last line or a character in the last column (the screen scrolls, or
//     terminals differ in where the cursor goes),
//   - a sequence of the sysop's that is not a colour (the cursor may have gone anywhere), a
//     character drawn in a colour of the sysop's (the writer does not follow those),
//   - an erase to the line's end in a background (some terminals erase in it, some without),
//   - a clear in a colour of the sysop's (a clear in the BBS's, before the door's first colour,
//     fills the screen with cells of kBbsColour),
//   - Lose(), for bytes the writer sends as they are (the charset probe).
// The screen's height is the one the writer counts on (the drop file's, else 24): a terminal
// with fewer lines would have scrolled where this screen says it did not.
//
// The writer also leaves out blanks that draw nothing (BlankAt), and for that the grid follows
// the cursor's line further than it is certain (line_known): through a scroll at the foot of the
// screen (the cells move up and the line scrolled in is blank in the background in force, counted
// as a blank only when neither that background nor the clear's was a colour) and up to the
// column past the last, where the cursor waits for the next line end. Only a character past the
// last column (the line wraps), a backspace from there, a sequence of the sysop's that is not a
// colour and LoseCursor() end it; a clear starts it again.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marvolen {

class Screen {
 public:
  static constexpr int kColumns = 80;

  // The one attribute of the writer: bright or not, a foreground and a background, each 0 for
  // the terminal's own colour or 1-7 (red ... white: SGR 31-37 and 41-47).
  // A background nobody knows: the one the BBS left in force, which a clear made before the
  // door's first colour fills the screen with. Such a cell is kept, never drawn.
  static constexpr int8_t kBbsColour = -1;

  struct Attribute {
    bool bold = false;
    int8_t fg = 0;
    int8_t bg = 0;
    friend bool operator==(const Attribute&, const Attribute&) = default;
  };
  struct Cell {
    unsigned char glyph = ' ';  // the CP437 character (a blank is ' ')
    Attribute attribute;
    bool sysop = false;  // drawn by a text of the sysop's: never a blank that draws nothing
  };

  explicit Screen(int rows);

  // What the door's bytes do to the terminal. `sysop`: the character is of the sysop's text.
  void Put(unsigned char glyph, bool sysop = false);
  void CarriageReturn() { column_ = 0; }
  void LineFeed();
  void Backspace();
  // ESC[nC: stops at the last column.
  void Forward(int count);
  // ESC[2J ESC[H: every cell blank in the background in force, the cursor home.
  void Clear();
  // ESC[K: from the cursor to the line's end, blank in the terminal's own background.
  void EraseToLineEnd();
  void SetAttribute(const Attribute& attribute) {
    attribute_ = attribute;
    attribute_known_ = true;
    bbs_attribute_ = false;
  }
  // A colour sequence of the sysop's: the attribute in force is no longer known.
  void ForgetAttribute() {
    attribute_known_ = false;
    bbs_attribute_ = false;
  }
  // The cells are no longer certain (the cursor's line is still followed).
  void Lose() { cells_known_ = false; }
  // Nor the cursor: the line is not followed either.
  void LoseCursor() {
    cells_known_ = false;
    cursor_known_ = false;
    line_known_ = false;
  }
  // The cursor's line as plain text left it (the grid draws nothing of plain mode), or as another
  // grid had it: the cursor at (`row`, `column`), the columns of its line marked in `blank`
  // blanks that draw nothing, every line below as the clear left it (blank when `rest_blank`).
  // Followed, never certain.
  void FollowLine(int row, int column, const std::array<bool, kColumns>& blank, bool rest_blank);

  bool certain() const { return cells_known_ && cursor_known_ && attribute_known_; }
  // The cursor and its line are followed (see above).
  bool line_known() const { return line_known_; }
  // Column `column` (below kColumns) of the cursor's line is a blank in the terminal's own
  // background that the door's text, a clear or an erase left there: a blank in no background
  // drawn over it changes nothing a caller sees. Only while the line is followed.
  bool BlankAt(int column) const {
    const Cell& cell = at(row_, column);
    return cell.glyph == ' ' && cell.attribute.bg == 0 && !cell.sysop;
  }
  // The last clear filled the screen in the terminal's own background.
  bool cleared_blank() const { return cleared_blank_; }
  bool attribute_known() const { return attribute_known_; }
  int rows() const { return rows_; }
  int row() const { return row_; }
  int column() const { return column_; }
  const Attribute& attribute() const { return attribute_; }
  const Cell& at(int row, int column) const {
    return cells_[static_cast<std::size_t>(row * kColumns + column)];
  }

  // The same to a caller's eye: a blank by its background alone (no foreground shows on it),
  // any other character by itself and its whole attribute.
  static bool LookAlike(const Cell& a, const Cell& b) {
    if (a.glyph != b.glyph || a.attribute.bg != b.attribute.bg) return false;
    return a.glyph == ' ' || a.attribute == b.attribute;
  }

 private:
  void Fill(int from, int to, int8_t bg);

  int rows_;
  std::vector<Cell> cells_;
  bool cells_known_ = false;
  bool cursor_known_ = false;
  bool attribute_known_ = false;
  bool bbs_attribute_ = true;  // not known because nobody set one yet: the BBS's
  bool line_known_ = false;
  bool cleared_blank_ = false;
  Attribute attribute_;
  int row_ = 0;
  int column_ = 0;  // kColumns: past the last column, waiting for the line end
};

// The careful difference: the bytes that turn a terminal showing `shown` into one showing
// `drawn` as a caller sees it (every cell alike, the cursor and the attribute in force as `drawn`
// has them). Each line's
// changed cells, with the unchanged ones between two changes sent again where that is shorter
// than moving the cursor over them, each move the shortest of a cursor position, a move right
// and carriage returns with line feeds, and a line's changed tail of blanks in the terminal's
// own background erased to its end where that is shorter. A blank is drawn in whatever
// foreground costs least, since only its background shows. Nothing
// when either screen is uncertain or a change needs a character in the last column. `utf8`:
// characters go out in UTF-8, else as their CP437 bytes. Nothing either once the bytes reach
// `limit` (the other way of drawing the screen is shorter).
std::optional<std::string> RedrawBytes(const Screen& shown, const Screen& drawn, bool utf8,
                                       std::size_t limit = std::string::npos);

}  // namespace marvolen
