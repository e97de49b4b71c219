#include "platform/doorkit/screen.h"

#include <algorithm>

#include "platform/doorkit/cp437.h"

namespace marvolen {
namespace {

using Attribute = Screen::Attribute;
using Cell = Screen::Cell;
constexpr int kColumns = Screen::kColumns;

bool IsBlank(const Cell& cell) { return cell.glyph == ' '; }
bool Unknown(const Cell& cell) { return cell.attribute.bg == Screen::kBbsColour; }

// The shortest SGR from `from` to `to`: the changes alone, or a reset and what `to` needs. Bold
// and a foreground are switched off only by the reset, as every ANSI terminal understands it.
std::string Sgr(const Attribute& from, const Attribute& to) {
  if (from == to) return "";
  std::string reset = "0";
  if (to.bold) reset += ";1";
  if (to.fg != 0) reset += ";3" + std::to_string(to.fg);
  if (to.bg != 0) reset += ";4" + std::to_string(to.bg);
  if (reset == "0") reset.clear();  // ESC[m
  std::string change;
  auto add = [&change](const std::string& parameter) {
    if (!change.empty()) change += ';';
    change += parameter;
  };
  bool changes_will_do = (to.bold || !from.bold) && (to.fg != 0 || from.fg == 0);
  if (to.bold && !from.bold) add("1");
  if (from.fg != to.fg && to.fg != 0) add("3" + std::to_string(to.fg));
  if (from.bg != to.bg) add(to.bg == 0 ? std::string("49") : "4" + std::to_string(to.bg));
  const std::string& parameters = changes_will_do && change.size() <= reset.size() ? change : reset;
  return "\x1b[" + parameters + "m";
}

// The attribute to draw a blank of background `bg` in, coming from `from`: only the background
// shows, so the foreground is kept or reset, whichever is shorter.
Attribute BlankAttribute(const Attribute& from, int8_t bg) {
  if (from.bg == bg) return from;
  Attribute kept{from.bold, from.fg, bg};
  Attribute reset{false, 0, bg};
  return Sgr(from, reset).size() < Sgr(from, kept).size() ? reset : kept;
}

std::string Forward(int count) {
  return count <= 0   ? std::string()
         : count == 1 ? std::string("\x1b[C")
                      : "\x1b[" + std::to_string(count) + "C";
}

// The redraw being written: its bytes and where they leave the terminal.
class Painter {
 public:
  Painter(const Screen& shown, bool utf8)
      : utf8_(utf8),
        rows_(shown.rows()),
        row_(shown.row()),
        column_(shown.column()),
        attribute_(shown.attribute()) {}

  // The shortest cursor move to (row, column) among a cursor position, a move right, backspaces,
  // a carriage return and line ends (never from the last line: it would scroll).
  void MoveTo(int row, int column) {
    if (row == row_ && column == column_) return;
    std::string best = "\x1b[" + std::to_string(row + 1);
    if (column > 0) best += ";" + std::to_string(column + 1);
    best += "H";
    if (row == 0 && column == 0) best = "\x1b[H";
    auto consider = [&best](std::string candidate) {
      if (candidate.size() < best.size()) best = std::move(candidate);
    };
    if (row == row_ && column > column_) consider(Forward(column - column_));
    if (row == row_ && column < column_ && column_ - column <= 3) {
      consider(std::string(static_cast<std::size_t>(column_ - column), '\b'));
    }
    if (row == row_) consider("\r" + Forward(column));
    if (row > row_ && row < rows_) {
      consider("\r" + std::string(static_cast<std::size_t>(row - row_), '\n') + Forward(column));
    }
    bytes_ += best;
    row_ = row;
    column_ = column;
  }

  // Draws `cell` at the cursor (never in the last column, where terminals differ).
  void Put(const Cell& cell) {
    Attribute wanted =
        IsBlank(cell) ? BlankAttribute(attribute_, cell.attribute.bg) : cell.attribute;
    bytes_ += Sgr(attribute_, wanted);
    attribute_ = wanted;
    if (utf8_ && cell.glyph >= 0x80) {
      AppendUtf8(Cp437ToUnicode(cell.glyph), bytes_);
    } else {
      bytes_.push_back(static_cast<char>(cell.glyph));
    }
    ++column_;
  }

  // Erases from the cursor to the end of its line, in the terminal's own background (the one
  // background every terminal erases in alike).
  void EraseToLineEnd() {
    Attribute wanted = BlankAttribute(attribute_, 0);
    bytes_ += Sgr(attribute_, wanted);
    attribute_ = wanted;
    bytes_ += "\x1b[K";
  }

  void SetAttribute(const Attribute& attribute) {
    bytes_ += Sgr(attribute_, attribute);
    attribute_ = attribute;
  }

  // The same state with no bytes yet, to try a way of going on; Join takes it up.
  Painter Fork() const {
    Painter fork = *this;
    fork.bytes_.clear();
    return fork;
  }
  void Join(const Painter& fork) {
    bytes_ += fork.bytes_;
    row_ = fork.row_;
    column_ = fork.column_;
    attribute_ = fork.attribute_;
  }

  const std::string& bytes() const { return bytes_; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  std::string bytes_;
  bool utf8_;
  int rows_;
  int row_;
  int column_;
  Attribute attribute_;
};

// Draws the changed cells of `row` left of column `end`, each reached with the shorter of a
// cursor move and drawing the unchanged cells before it again. False when one is in the last
// column.
bool DrawChanges(Painter& painter, const Screen& shown, const Screen& drawn, int row, int end) {
  for (int column = 0; column < end; ++column) {
    if (Screen::LookAlike(shown.at(row, column), drawn.at(row, column))) continue;
    if (column == kColumns - 1 || Unknown(drawn.at(row, column))) return false;
    if (painter.row() == row && painter.column() < column) {
      Painter moved = painter.Fork();
      moved.MoveTo(row, column);
      // Each cell sent again is a byte at least: a longer gap is never shorter.
      if (static_cast<std::size_t>(column - painter.column()) < moved.bytes().size() &&
          std::none_of(&drawn.at(row, painter.column()), &drawn.at(row, column), Unknown)) {
        Painter again = painter.Fork();
        for (int c = painter.column(); c < column; ++c) again.Put(drawn.at(row, c));
        painter.Join(again.bytes().size() < moved.bytes().size() ? again : moved);
      } else {
        painter.Join(moved);
      }
    } else {
      painter.MoveTo(row, column);
    }
    painter.Put(drawn.at(row, column));
  }
  return true;
}

bool Erased(const Cell& cell) { return IsBlank(cell) && cell.attribute.bg == 0; }

}  // namespace

Screen::Screen(int rows) : rows_(rows), cells_(static_cast<std::size_t>(rows * kColumns)) {}

void Screen::Put(unsigned char glyph, bool sysop) {
  if (column_ >= kColumns) {
    LoseCursor();  // the line wraps: where the cursor goes is the terminal's business
    return;
  }
  if (!attribute_known_) Lose();
  cells_[static_cast<std::size_t>(row_ * kColumns + column_)] = Cell{glyph, attribute_, sysop};
  // In the last column the cursor stays or waits to wrap, as the terminal does it: the line is
  // followed on to its end, the cursor is not certain.
  if (column_ == kColumns - 1) {
    cells_known_ = false;
    cursor_known_ = false;
  }
  ++column_;
}

void Screen::LineFeed() {
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  Lose();  // the screen scrolls
  if (rows_ == 0) return;
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  // Terminals differ in the background of a line scrolled in while one is in force.
  bool blank = attribute_known_ && attribute_.bg == 0 && cleared_blank_;
  Fill((rows_ - 1) * kColumns, rows_ * kColumns, blank ? int8_t{0} : kBbsColour);
}

void Screen::Backspace() {
  if (column_ >= kColumns) LoseCursor();  // terminals differ in where it goes from there
  if (column_ > 0) --column_;
}

void Screen::Forward(int count) { column_ = std::min(kColumns - 1, column_ + std::max(1, count)); }

void Screen::FollowLine(int row, int column, const std::array<bool, kColumns>& blank,
                        bool rest_blank) {
  row_ = std::min(row, rows_ - 1);
  column_ = column;
  for (int c = 0; c < kColumns; ++c) {
    cells_[static_cast<std::size_t>(row_ * kColumns + c)] =
        Cell{' ', Attribute{false, 0, blank[static_cast<std::size_t>(c)] ? int8_t{0} : kBbsColour}};
  }
  Fill((row_ + 1) * kColumns, rows_ * kColumns, rest_blank ? int8_t{0} : kBbsColour);
  cleared_blank_ = rest_blank;
  line_known_ = true;
  cells_known_ = false;
  cursor_known_ = false;
}

void Screen::Fill(int from, int to, int8_t bg) {
  std::fill(cells_.begin() + from, cells_.begin() + to, Cell{' ', Attribute{false, 0, bg}});
}

void Screen::Clear() {
  Fill(0, rows_ * kColumns, attribute_known_ ? attribute_.bg : kBbsColour);
  row_ = column_ = 0;
  cursor_known_ = true;
  cells_known_ = attribute_known_ || bbs_attribute_;
  line_known_ = true;
  cleared_blank_ = attribute_known_ && attribute_.bg == 0;
}

void Screen::EraseToLineEnd() {
  if (!attribute_known_ || attribute_.bg != 0) Lose();
  Fill(row_ * kColumns + column_, (row_ + 1) * kColumns, 0);
}

std::optional<std::string> RedrawBytes(const Screen& shown, const Screen& drawn, bool utf8,
                                       std::size_t limit) {
  if (!shown.certain() || !drawn.certain() || shown.rows() != drawn.rows()) return std::nullopt;
  Painter painter(shown, utf8);
  for (int row = 0; row < drawn.rows(); ++row) {
    if (painter.bytes().size() >= limit) return std::nullopt;  // no shorter than that way
    int first = 0;                                             // the first changed column
    while (first < kColumns && Screen::LookAlike(shown.at(row, first), drawn.at(row, first))) {
      ++first;
    }
    if (first == kColumns) continue;
    // From `tail` on the new line is blank in the terminal's own background.
    int tail = kColumns;
    while (tail > 0 && Erased(drawn.at(row, tail - 1))) --tail;
    Painter cells = painter.Fork();
    bool cells_drawn = DrawChanges(cells, shown, drawn, row, kColumns);
    std::optional<Painter> erased;
    if (tail < kColumns) {
      int start = std::max(tail, first);  // the first changed cell of the tail
      while (start < kColumns && Screen::LookAlike(shown.at(row, start), drawn.at(row, start))) {
        ++start;
      }
      erased = painter.Fork();
      if (start < kColumns && DrawChanges(*erased, shown, drawn, row, tail)) {
        // Erasing from where the cursor already is, within the tail, costs no move.
        bool here = erased->row() == row && erased->column() >= tail && erased->column() <= start;
        if (!here) erased->MoveTo(row, start);
        erased->EraseToLineEnd();
      } else {
        erased.reset();
      }
    }
    if (!cells_drawn && !erased) return std::nullopt;
    if (cells_drawn && (!erased || cells.bytes().size() <= erased->bytes().size())) {
      painter.Join(cells);
    } else {
      painter.Join(*erased);
    }
  }
  painter.MoveTo(drawn.row(), drawn.column());
  painter.SetAttribute(drawn.attribute());
  return painter.bytes();
}

}  // namespace marvolen
