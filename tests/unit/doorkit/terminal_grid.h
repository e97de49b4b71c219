#pragma once
// A small terminal for the writer's tests: what the caller's screen shows after a stream of
// bytes (the cells' characters and colours, the cursor), as an xterm-like ANSI terminal draws
// it: lines wrap at the right margin, a line feed at the foot scrolls, and a clear or a scrolled
// line is filled with the background in force, and so is a line erased to its end (ESC[K). Only
// what the writer sends is understood, cursor positions (ESC[r;cH) included. A UTF-8 terminal
// takes each character's bytes into one cell.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen::testing {

class TerminalGrid {
 public:
  struct Attribute {
    bool bold = false;
    int fg = 0;  // 0 the terminal's own, else 1-7
    int bg = 0;
  };

  TerminalGrid(int columns, int rows, Attribute start, bool utf8 = false)
      : utf8_(utf8),
        columns_(columns),
        rows_(rows),
        attribute_(start),
        cells_(static_cast<std::size_t>(columns * rows), Cell{' ', start}) {}

  void Feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      char c = bytes[at];
      if (c == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
        std::size_t end = at + 2;
        while (end < bytes.size() &&
               (bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9')))
          ++end;
        if (end < bytes.size()) Sequence(bytes.substr(at + 2, end - at - 2), bytes[end]);
        at = end;
      } else if (c == '\r') {
        column_ = 0;
        wrap_ = false;
      } else if (c == '\n') {
        LineFeed();
      } else if (c == '\b') {
        wrap_ = false;
        if (column_ > 0) --column_;
      } else if (c == '\f') {
        Fill();
        row_ = column_ = 0;
        wrap_ = false;
      } else if (static_cast<unsigned char>(c) >= 32) {
        uint32_t glyph = static_cast<unsigned char>(c);
        // The bytes that follow a UTF-8 lead byte, kept in the glyph low byte first.
        int more = !utf8_ || glyph < 0xC0 ? 0 : glyph < 0xE0 ? 1 : glyph < 0xF0 ? 2 : 3;
        for (int i = 1; i <= more && at + 1 < bytes.size(); ++i) {
          glyph |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[++at])) << (8 * i);
        }
        Put(glyph);
      }
    }
  }

  // The same picture as `other`, without building it (Picture says where they differ).
  bool Matches(const TerminalGrid& other, bool every_attribute = false) const {
    if (row_ != other.row_ || column_ != other.column_ || wrap_ != other.wrap_ ||
        cells_.size() != other.cells_.size()) {
      return false;
    }
    for (std::size_t at = 0; at < cells_.size(); ++at) {
      const Cell& a = cells_[at];
      const Cell& b = other.cells_[at];
      if (a.ch != b.ch || a.attribute.bg != b.attribute.bg) return false;
      if ((a.ch != ' ' || every_attribute) &&
          (a.attribute.fg != b.attribute.fg || a.attribute.bold != b.attribute.bold)) {
        return false;
      }
    }
    return true;
  }

  // The picture: every cell's character with its colours (a blank shows only its background,
  // unless `every_attribute`: then also the colour a blank keeps unseen), then the cursor.
  std::string Picture(bool every_attribute = false) const {
    std::string picture;
    picture.reserve(cells_.size() * 4 + 32);
    for (std::size_t at = 0; at < cells_.size(); ++at) {
      const Cell& cell = cells_[at];
      for (uint32_t glyph = cell.ch; glyph != 0; glyph >>= 8) {
        picture += static_cast<char>(glyph & 0xFF);
      }
      picture += static_cast<char>('0' + cell.attribute.bg);
      if (cell.ch != ' ' || every_attribute) {
        picture += static_cast<char>('0' + cell.attribute.fg);
        picture += cell.attribute.bold ? 'b' : '-';
      }
      if ((at + 1) % static_cast<std::size_t>(columns_) == 0) picture += '\n';
    }
    picture +=
        "cursor " + std::to_string(row_) + "," + std::to_string(column_) + (wrap_ ? " wrap" : "");
    return picture;
  }

 private:
  struct Cell {
    uint32_t ch;
    Attribute attribute;
  };

  void Fill() {
    for (Cell& cell : cells_) cell = Cell{' ', Attribute{false, 0, attribute_.bg}};
  }
  void LineFeed() {
    wrap_ = false;
    if (row_ + 1 < rows_) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.insert(cells_.end(), static_cast<std::size_t>(columns_),
                  Cell{' ', Attribute{false, 0, attribute_.bg}});
  }
  void Put(uint32_t c) {
    if (wrap_) {
      column_ = 0;
      LineFeed();
    }
    cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = Cell{c, attribute_};
    if (column_ + 1 < columns_) {
      ++column_;
    } else {
      wrap_ = true;
    }
  }
  void Sequence(std::string_view params, char final) {
    std::vector<int> numbers{0};
    bool any = false;
    for (char c : params) {
      if (c == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (c - '0');
        any = true;
      }
    }
    if (final == 'm') {
      for (int n : numbers) {
        if (n == 0) attribute_ = Attribute{};
        if (n == 1) attribute_.bold = true;
        if (n >= 30 && n <= 37) attribute_.fg = n - 30;
        if (n == 39) attribute_.fg = 0;
        if (n >= 40 && n <= 47) attribute_.bg = n - 40;
        if (n == 49) attribute_.bg = 0;
      }
    } else if (final == 'J') {
      Fill();
    } else if (final == 'H') {
      int row = numbers[0] > 0 ? numbers[0] : 1;
      int column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1;
      row_ = (row < rows_ ? row : rows_) - 1;
      column_ = (column < columns_ ? column : columns_) - 1;
      wrap_ = false;
    } else if (final == 'K') {
      // From the cursor to the end of its line, in the background in force (as xterm erases).
      for (int column = column_; column < columns_; ++column) {
        cells_[static_cast<std::size_t>(row_ * columns_ + column)] =
            Cell{' ', Attribute{false, 0, attribute_.bg}};
      }
      wrap_ = false;
    } else if (final == 'C') {
      int n = any && numbers[0] > 0 ? numbers[0] : 1;
      column_ = column_ + n < columns_ ? column_ + n : columns_ - 1;
      wrap_ = false;
    }
  }

  bool utf8_;
  int columns_;
  int rows_;
  Attribute attribute_;
  std::vector<Cell> cells_;
  int row_ = 0;
  int column_ = 0;
  bool wrap_ = false;  // the cursor is past the last column: the next character wraps
};

}  // namespace marvolen::testing
