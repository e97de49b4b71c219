#include "bench/careful_difference.h"

#include <algorithm>
#include <string>

namespace marvolen::bench {
namespace {

constexpr int kWidth = 80;
constexpr int kOwn = 9;
using Colour = CarefulTerminal::Colour;
using Cell = CarefulTerminal::Cell;

std::size_t Digits(int n) { return std::to_string(n).size(); }

// ESC [ p1;p2;... m
std::size_t SgrLength(const std::vector<int>& parameters) {
  if (parameters.empty()) return 0;
  std::size_t length = 2 + parameters.size();
  for (int p : parameters) length += Digits(p);
  return length;
}

// The shortest SGR from `from` to `to` (both known: `to` is drawn, `from` may not be).
std::size_t SgrCost(const Colour& from, const Colour& to) {
  std::vector<int> reset;
  if (to.bold) reset.push_back(1);
  if (to.fg != kOwn) reset.push_back(30 + to.fg);
  if (to.bg != kOwn) reset.push_back(40 + to.bg);
  std::size_t from_reset = reset.empty() ? 3 : SgrLength(reset) + 2;  // ESC[m, or "0;" first
  if (!from.known) return from_reset;
  if (from.fg == to.fg && from.bg == to.bg && from.bold == to.bold) return 0;
  std::vector<int> changes;
  if (from.bold != to.bold) changes.push_back(to.bold ? 1 : 22);
  if (from.fg != to.fg) changes.push_back(to.fg == kOwn ? 39 : 30 + to.fg);
  if (from.bg != to.bg) changes.push_back(to.bg == kOwn ? 49 : 40 + to.bg);
  return std::min(from_reset, SgrLength(changes));
}

bool Blank(const Cell& cell) { return cell.ch == ' '; }

// Alike to a caller's eye. A cell in the BBS's colour is alike only to another such cell.
bool Alike(const Cell& a, const Cell& b) {
  if (a.ch != b.ch || a.colour.known != b.colour.known) return false;
  if (!a.colour.known) return true;
  if (a.colour.bg != b.colour.bg) return false;
  return Blank(a) || (a.colour.fg == b.colour.fg && a.colour.bold == b.colour.bold);
}

std::size_t ForwardCost(int n) { return n <= 0 ? 0 : n == 1 ? 3 : 3 + Digits(n); }

struct Pen {
  int row;
  int column;
  Colour colour;
  std::size_t bytes = 0;
  // A character went into the last column: the cursor is at (row, column), the start of the next
  // line, for the next character only (terminals differ in where anything else finds it).
  bool wrap = false;

  std::size_t PositionCost(int to_row, int to_column) const {
    return to_row == 0 && to_column == 0
               ? 3
               : 3 + Digits(to_row + 1) + (to_column > 0 ? 1 + Digits(to_column + 1) : 0);
  }

  std::size_t MoveCost(int rows, int to_row, int to_column) const {
    if (wrap) return PositionCost(to_row, to_column);
    if (to_row == row && to_column == column) return 0;
    std::size_t best = PositionCost(to_row, to_column);
    if (to_row == row && to_column > column) best = std::min(best, ForwardCost(to_column - column));
    if (to_row == row && to_column < column) {
      best = std::min(best, static_cast<std::size_t>(column - to_column));  // backspaces
    }
    if (to_row >= row && to_row < rows) {
      // A carriage return and a line feed a line.
      best = std::min(best, 1 + static_cast<std::size_t>(to_row - row) + ForwardCost(to_column));
    }
    return best;
  }
  void Move(int rows, int to_row, int to_column) {
    bytes += MoveCost(rows, to_row, to_column);
    row = to_row;
    column = to_column;
    wrap = false;
  }
  // The colour a cell is drawn in: a blank's foreground is whatever costs least.
  Colour ColourFor(const Cell& cell) const {
    if (!Blank(cell)) return cell.colour;
    Colour kept = colour.known ? colour : Colour{kOwn, kOwn, false, true};
    kept.bg = cell.colour.bg;
    kept.known = true;
    Colour reset{kOwn, cell.colour.bg, false, true};
    return SgrCost(colour, reset) < SgrCost(colour, kept) ? reset : kept;
  }
  void Draw(const Cell& cell) {
    Colour to = ColourFor(cell);
    bytes += SgrCost(colour, to) + 1;
    colour = to;
    wrap = false;
    if (++column == kWidth) {
      ++row;
      column = 0;
      wrap = true;
    }
  }
  void Erase() {
    if (wrap) Move(0, row, column);
    Cell blank{' ', Colour{kOwn, kOwn, false, true}};
    Colour to = ColourFor(blank);
    bytes += SgrCost(colour, to) + 3;  // ESC[K
    colour = to;
  }
};

// The changes of `row` left of `end`, each reached by a move or by drawing the cells before it
// again, whichever is shorter. False when a change is in the last column.
bool DrawRow(Pen& pen, int rows, const std::vector<Cell>& before, const std::vector<Cell>& after,
             int row, int end) {
  for (int column = 0; column < end; ++column) {
    std::size_t at = static_cast<std::size_t>(row * kWidth + column);
    if (Alike(before[at], after[at])) continue;
    if (column == kWidth - 1 && row == rows - 1) return false;  // it would scroll
    if (pen.wrap && pen.row == row && pen.column == column) {
      // the character that follows one in the last column
    } else if (pen.row == row && pen.column < column) {
      Pen again = pen;
      for (int c = pen.column; c < column; ++c) {
        again.Draw(after[static_cast<std::size_t>(row * kWidth + c)]);
      }
      Pen moved = pen;
      moved.Move(rows, row, column);
      pen = again.bytes < moved.bytes ? again : moved;
    } else {
      pen.Move(rows, row, column);
    }
    pen.Draw(after[at]);
  }
  return true;
}

}  // namespace

CarefulTerminal::CarefulTerminal(int rows)
    : rows_(rows), cells_(static_cast<std::size_t>(rows * kWidth)) {}

void CarefulTerminal::Feed(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto c = static_cast<unsigned char>(bytes[at]);
    if (c == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == '[') {
      std::size_t end = at + 2;
      while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
        ++end;
      if (end >= bytes.size()) break;
      Sequence(bytes.substr(at + 2, end - at - 2), bytes[end]);
      at = end;
    } else if (wrap_ && (c < 32 || c == 0x1b) && c != '\a') {
      certain_ = false;  // after the last column terminals differ in where the cursor is
      wrap_ = false;
      --at;
    } else if (c == '\r') {
      column_ = 0;
    } else if (c == '\n') {
      if (row_ + 1 < rows_) {
        ++row_;
      } else {
        certain_ = false;  // it scrolls
      }
    } else if (c == '\b') {
      column_ = std::max(0, column_ - 1);
    } else if (c == '\a') {
    } else if (c < 32 || c == 0x1b) {
      certain_ = false;
    } else if (cursor_known_) {
      if (wrap_) {  // the character after one in the last column starts the next line
        wrap_ = false;
        column_ = 0;
        if (++row_ == rows_) {
          certain_ = false;  // it scrolls
          cursor_known_ = false;
          continue;
        }
      }
      At(row_, column_) = Cell{c, colour_};
      if (column_ + 1 < kWidth) {
        ++column_;
      } else {
        wrap_ = true;
      }
    }
  }
}

void CarefulTerminal::Sequence(std::string_view parameters, char final) {
  if (wrap_ && final != 'm') {
    // After the last column terminals differ in where the cursor is, until it is placed.
    if (final != 'H' && final != 'J') certain_ = false;
    wrap_ = false;
  }
  std::vector<int> numbers{0};
  bool given = false;
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
      given = true;
    }
  }
  switch (final) {
    case 'm':
      for (int n : numbers) {
        if (n == 0) colour_ = Colour{kOwn, kOwn, false, true};
        colour_.known = true;
        if (n == 1) colour_.bold = true;
        if (n == 22) colour_.bold = false;
        if (n >= 30 && n <= 37) colour_.fg = n - 30;
        if (n == 39) colour_.fg = kOwn;
        if (n >= 40 && n <= 47) colour_.bg = n - 40;
        if (n == 49) colour_.bg = kOwn;
      }
      break;
    case 'J':
      std::fill(cells_.begin(), cells_.end(),
                Cell{' ', Colour{kOwn, colour_.bg, false, colour_.known}});
      row_ = column_ = 0;
      cursor_known_ = true;
      certain_ = true;
      break;
    case 'H': {
      int row = std::max(1, numbers[0]);
      int column = numbers.size() > 1 ? std::max(1, numbers[1]) : 1;
      if (row > rows_ || column > kWidth) {
        certain_ = false;
        break;
      }
      row_ = row - 1;
      column_ = column - 1;
      break;
    }
    case 'C':
      column_ = std::min(kWidth - 1, column_ + (given && numbers[0] > 0 ? numbers[0] : 1));
      break;
    case 'K':
      if (numbers[0] != 0) {
        certain_ = false;
        break;
      }
      if (cursor_known_) {
        for (int c = column_; c < kWidth; ++c) {
          At(row_, c) = Cell{' ', Colour{kOwn, colour_.bg, false, colour_.known}};
        }
      }
      break;
    case 'n':  // a question to the terminal: it draws nothing
      break;
    default: certain_ = false;
  }
}

std::optional<std::size_t> CarefulTerminal::DifferenceFrom(const CarefulTerminal& before) const {
  if (!certain_ || !cursor_known_ || wrap_ || before.wrap_ || !before.certain_ ||
      !before.cursor_known_ || before.rows_ != rows_) {
    return std::nullopt;
  }
  Pen pen{before.row_, before.column_, before.colour_};
  for (int row = 0; row < rows_; ++row) {
    int first = 0;
    while (first < kWidth && Alike(before.At(row, first), At(row, first))) ++first;
    if (first == kWidth) continue;
    for (int column = first; column < kWidth; ++column) {
      const Cell& cell = At(row, column);
      if (!Alike(before.At(row, column), cell) && !cell.colour.known) return std::nullopt;
    }
    // The tail of the line that is blank in the terminal's own background.
    int tail = kWidth;
    while (tail > 0 && Blank(At(row, tail - 1)) && At(row, tail - 1).colour.known &&
           At(row, tail - 1).colour.bg == kOwn) {
      --tail;
    }
    Pen cells = pen;
    bool drawn = DrawRow(cells, rows_, before.cells_, cells_, row, kWidth);
    std::optional<Pen> erased;
    int start = std::max(tail, first);
    while (start < kWidth && Alike(before.At(row, start), At(row, start))) ++start;
    if (start < kWidth) {
      erased = pen;
      DrawRow(*erased, rows_, before.cells_, cells_, row, tail);
      if (!(erased->row == row && erased->column >= tail && erased->column <= start)) {
        erased->Move(rows_, row, start);
      }
      erased->Erase();
    }
    if (!drawn && !erased) return std::nullopt;
    pen = drawn && (!erased || cells.bytes <= erased->bytes) ? cells : *erased;
  }
  pen.Move(rows_, row_, column_);
  if (colour_.known) pen.bytes += SgrCost(pen.colour, colour_);
  return pen.bytes;
}

}  // namespace marvolen::bench
