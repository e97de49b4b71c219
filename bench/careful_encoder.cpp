/*
 * Prices a redraw without producing it: the stream is replayed into a grid of cells, and the bytes
 * needed to draw those cells are added up. CarefulBytes cuts the stream at its clears and hands
 * the pieces in order to ScreenBytes, because the attribute left by one piece is where the next
 * begins. A piece gets a fresh Grid, which has to be fed before its cells and cursor are read.
 * ScreenBytes then walks the rows with a running attribute, `now`, and whether it is `known`,
 * taking its prices from Change and Move.
 */
#include "bench/careful_encoder.h"

#include <algorithm>
#include <string>
#include <vector>

namespace marvolen::bench {
namespace {

constexpr int kColumns = 80;

struct Cell {
  char ch = ' ';
  Attribute attribute;
  bool fill = true;  // as the clear left it
};

class Grid {
 public:
  Grid(Attribute start, bool known) : attribute_(start), known_(known) {}

  // A cell the encoder need not draw: as the clear left it, or a blank in the terminal's own
  // background where the clear left that.
  bool Blank(const Cell& cell) const {
    // A space the stream drew has `fill` false, so it counts as blank only when both it and the
    // cleared screen have the default background; otherwise it has to be drawn.
    return cell.fill || (cell.ch == ' ' && cell.attribute.bg == kDefaultColor && fill_known_ &&
                         fill_bg_ == kDefaultColor);
  }

  void Feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      char c = bytes[at];
      if (c == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
        std::size_t end = at + 2;
        while (end < bytes.size() &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';'))
          ++end;
        // A sequence cut off by the end of the input is dropped, not drawn as text.
        if (end >= bytes.size()) break;
        Sequence(bytes.substr(at + 2, end - at - 2), bytes[end]);
        at = end;
      } else if (c == '\r') {
        column_ = 0;
        wrap_ = false;
      } else if (c == '\n') {
        ++row_;
        wrap_ = false;
      } else if (c == '\b') {
        wrap_ = false;
        column_ = std::max(0, column_ - 1);
      } else if (c == '\f') {
        Clear();
      } else if (static_cast<unsigned char>(c) >= 32) {
        // The wrap is delayed: a character in column 79 leaves the cursor there with `wrap_` set,
        // and the next printable one moves down first. So 80 characters followed by "\r\n" advance
        // one row, not two.
        if (wrap_) {
          column_ = 0;
          ++row_;
          wrap_ = false;
        }
        At(row_, column_) = Cell{c, attribute_, false};
        if (column_ + 1 < kColumns) {
          ++column_;
        } else {
          wrap_ = true;
        }
      }
    }
  }

  const std::vector<std::vector<Cell>>& rows() const { return rows_; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cleared() const { return cleared_; }
  const Attribute& attribute() const { return attribute_; }

 private:
  Cell& At(int row, int column) {
    // Rows come into being when a character is drawn in or below them, so `row_` may be past the
    // end of `rows_`.
    while (static_cast<int>(rows_.size()) <= row) {
      rows_.emplace_back(kColumns, Cell{' ', Attribute{kDefaultColor, fill_bg_, false}, true});
    }
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
  void Clear() {
    rows_.clear();
    fill_bg_ = attribute_.bg;
    // Copied at the clear, so an SGR that comes later cannot change what is known about the fill.
    fill_known_ = known_;
    row_ = column_ = 0;
    wrap_ = false;
    cleared_ = true;
  }
  void Sequence(std::string_view params, char final) {
    if (final == 'm') {
      std::size_t start = 0;
      // With `<=`, an empty parameter string still gets one pass and reads as 0, so ESC[m resets;
      // "1;" likewise gives 1, then 0.
      while (start <= params.size()) {
        std::size_t end = std::min(params.find(';', start), params.size());
        std::string item(params.substr(start, end - start));
        int value = item.empty() ? 0 : std::stoi(item);
        known_ = true;
        if (value == 0) attribute_ = Attribute{};
        if (value == 1) attribute_.bold = true;
        if (value == 22) attribute_.bold = false;
        if (value >= 30 && value <= 39) attribute_.fg = value - 30;
        if (value >= 40 && value <= 49) attribute_.bg = value - 40;
        start = end + 1;
      }
    } else if (final == 'J') {
      Clear();
    } else if (final == 'H') {
      row_ = column_ = 0;
      wrap_ = false;
    } else if (final == 'C') {
      int n = params.empty() ? 1 : std::max(1, std::stoi(std::string(params)));
      column_ = std::min(kColumns - 1, column_ + n);
      wrap_ = false;
    }
  }

  Attribute attribute_;
  bool known_;
  int fill_bg_ = kDefaultColor;
  bool fill_known_ = true;
  std::vector<std::vector<Cell>> rows_;
  int row_ = 0;
  int column_ = 0;
  bool wrap_ = false;
  bool cleared_ = false;
};

std::size_t Digits(int n) { return std::to_string(n).size(); }

std::size_t Sgr(const std::vector<int>& parameters) {
  if (parameters.empty()) return 0;
  std::size_t length = 2 + parameters.size();  // ESC [ ... m, with the separators
  for (int p : parameters) length += Digits(p);
  return length;
}

// The shortest SGR from `from` (unknown when `known` is false) to `to`.
std::size_t Change(const Attribute& from, bool known, const Attribute& to) {
  std::vector<int> reset{0};
  if (to.bold) reset.push_back(1);
  if (to.fg != kDefaultColor) reset.push_back(30 + to.fg);
  if (to.bg != kDefaultColor) reset.push_back(40 + to.bg);
  // A lone reset is ESC[m, 3 bytes, as the 0 can be left out.
  std::size_t from_reset = reset.size() == 1 ? 3 : Sgr(reset);
  if (!known) return from_reset;
  if (from == to) return 0;
  std::vector<int> changes;
  if (from.bold != to.bold) changes.push_back(to.bold ? 1 : 22);
  if (from.fg != to.fg) changes.push_back(to.fg == kDefaultColor ? 39 : 30 + to.fg);
  if (from.bg != to.bg) changes.push_back(to.bg == kDefaultColor ? 49 : 40 + to.bg);
  // Neither form wins every time: from bold, colour 3 on 4, to plain colour 3, ESC[0;33m takes 7
  // bytes and ESC[22;49m takes 8.
  return std::min(from_reset, Sgr(changes));
}

// A move by one column needs no number: ESC[C is 3 bytes, ESC[5C is 4, ESC[12C is 5.
std::size_t Move(int n) { return n > 1 ? 3 + Digits(n) : 3; }

}  // namespace

namespace {

// One screen: from the start of `bytes` or a clear to the next clear.
std::size_t ScreenBytes(std::string_view bytes, bool plain, Attribute& start, bool& start_known) {
  Grid grid(start, start_known);
  grid.Feed(bytes);
  std::size_t total = grid.cleared() ? (plain ? 1 : 7) : 0;  // a form feed, or ESC[2J ESC[H
  Attribute now = start;
  bool known = start_known || plain;  // a plain screen has no attribute to set
  const auto& rows = grid.rows();
  // The cursor may stand below the last drawn row; the line ends down to it are counted too.
  int last_row = std::max(grid.row(), static_cast<int>(rows.size()) - 1);
  for (int r = 0; r <= last_row; ++r) {
    if (r > 0) {
      // A line end in a background would fill a scrolled-in line with it.
      if (!known || now.bg != kDefaultColor) {
        Attribute no_bg = now;
        no_bg.bg = kDefaultColor;
        total += Change(now, known, no_bg);
        now = no_bg;
        known = true;
      }
      total += 2;
    }
    if (r >= static_cast<int>(rows.size())) continue;
    const auto& row = rows[static_cast<std::size_t>(r)];
    int end = kColumns;
    while (end > 0 && grid.Blank(row[static_cast<std::size_t>(end - 1)])) --end;
    // On the cursor's row the blanks up to its column are kept, so that the cost of getting there
    // is counted.
    int cursor_end = r == grid.row() ? std::max(end, grid.column()) : end;
    for (int c = 0; c < cursor_end;) {
      if (grid.Blank(row[static_cast<std::size_t>(c)])) {
        int run = c;
        while (run < cursor_end && grid.Blank(row[static_cast<std::size_t>(run)])) ++run;
        int n = run - c;
        Attribute no_bg = now;
        no_bg.bg = kDefaultColor;
        // Spaces would show the current background, so their price includes dropping it. With no
        // background set, 4 blanks go as spaces (4 bytes against 4) and 5 as a move (4 against 5).
        // A move leaves the attribute as it was, so `now` changes only in the other branch.
        std::size_t spaces = static_cast<std::size_t>(n) + Change(now, known, no_bg);
        if (!plain && Move(n) < spaces) {
          total += Move(n);
        } else {
          total += spaces;
          now = no_bg;
          known = true;
        }
        c = run;
        continue;
      }
      const Cell& cell = row[static_cast<std::size_t>(c)];
      Attribute to = cell.attribute;
      if (cell.ch == ' ') {  // a blank in a background: only the background counts
        to.fg = now.fg;
        to.bold = now.bold;
      }
      total += Change(now, known, to) + 1;
      now = to;
      known = true;
      ++c;
    }
  }
  // The next Grid needs the stream's own attribute, not `now`, since its clear takes the fill
  // background from it.
  start = grid.attribute();
  start_known = start_known || known;
  return total;
}

}  // namespace

std::size_t CarefulBytes(std::string_view bytes, Attribute start, bool start_known) {
  // A screen cleared with a form feed is a plain one: its encoding moves no cursor either.
  const bool plain =
      bytes.find('\f') != std::string_view::npos && bytes.find("\x1b[2J") == std::string_view::npos;
  std::size_t total = 0;
  std::size_t from = 0;
  for (;;) {
    // Searching from `from + 1` passes over the clear that opens the current piece, which would
    // otherwise be found forever. npos is the largest value, so the minimum is whichever clear
    // comes first.
    std::size_t clear = std::min(bytes.find("\x1b[2J", from + 1), bytes.find('\f', from + 1));
    if (clear == std::string_view::npos) break;
    total += ScreenBytes(bytes.substr(from, clear - from), plain, start, start_known);
    from = clear;
  }
  return total + ScreenBytes(bytes.substr(from), plain, start, start_known);
}

}  // namespace marvolen::bench
