#include "platform/doorkit/screen_picture.h"

#include <algorithm>
#include <array>

#include "platform/doorkit/output_writer.h"

namespace marvolen {
namespace {

using Attribute = ScreenPicture::Attribute;
using Cell = ScreenPicture::Cell;
constexpr int kColumns = ScreenPicture::kColumns;
constexpr int kOwn = ScreenPicture::kOwnColor;

bool IsBlank(const Cell& cell) { return cell.glyph == ' '; }

// The shortest SGR from `from` to `to`: the changes alone, or a reset and what `to` needs. Bold
// and a colour are switched off only by the reset, as every ANSI terminal understands it.
std::string Sgr(const Attribute& from, const Attribute& to) {
  if (from == to) return "";
  std::string reset = "0";
  if (to.bold) reset += ";1";
  if (to.fg != kOwn) reset += ";3" + std::to_string(to.fg);
  if (to.bg != kOwn) reset += ";4" + std::to_string(to.bg);
  std::string change;
  bool changes_will_do = true;
  auto add = [&change](const std::string& parameter) {
    if (!change.empty()) change += ';';
    change += parameter;
  };
  if (from.bold != to.bold) {
    if (to.bold) {
      add("1");
    } else {
      changes_will_do = false;
    }
  }
  if (from.fg != to.fg) {
    if (to.fg == kOwn) {
      changes_will_do = false;
    } else {
      add("3" + std::to_string(to.fg));
    }
  }
  if (from.bg != to.bg) add(to.bg == kOwn ? std::string("49") : "4" + std::to_string(to.bg));
  const std::string& parameters = changes_will_do && change.size() <= reset.size() ? change : reset;
  return "\x1b[" + parameters + "m";
}

std::string Forward(int count) {
  return count <= 0   ? std::string()
         : count == 1 ? std::string("\x1b[C")
                      : "\x1b[" + std::to_string(count) + "C";
}

// The redraw being written: its bytes and where they leave the terminal.
class Redraw {
 public:
  explicit Redraw(const ScreenPicture& from)
      : row_(from.row()), column_(from.column()), attribute_(from.attribute()) {}

  // The shortest cursor move to (row, column) among an absolute position, a move right, a
  // carriage return and a line end (never on the last line: it would scroll).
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
    if (row == row_) consider("\r" + Forward(column));
    if (row == row_ + 1) consider("\r\n" + Forward(column));
    bytes_ += best;
    row_ = row;
    column_ = column;
  }

  // Draws `cell` at the cursor (never the last column, where terminals differ).
  void Put(const Cell& cell) {
    bytes_ += Sgr(attribute_, cell.attribute);
    attribute_ = cell.attribute;
    for (uint32_t glyph = cell.glyph; glyph != 0; glyph >>= 8) {
      bytes_.push_back(static_cast<char>(glyph & 0xFF));
    }
    ++column_;
  }

  // Erases from the cursor to the end of its line, in the terminal's own background (the one
  // background every terminal erases in alike).
  void EraseToLineEnd() {
    Attribute wanted = attribute_;
    wanted.bg = kOwn;
    bytes_ += Sgr(attribute_, wanted);
    attribute_ = wanted;
    bytes_ += "\x1b[K";
  }

  // What an erase leaves in a cell.
  static bool Erased(const Cell& cell) {
    return IsBlank(cell) && cell.attribute == Attribute{false, kOwn, kOwn};
  }

  void SetAttribute(const Attribute& to) {
    bytes_ += Sgr(attribute_, to);
    attribute_ = to;
  }

  // The same state with no bytes yet, to try a way of going on; Join takes it up.
  Redraw Fork() const {
    Redraw fork = *this;
    fork.bytes_.clear();
    return fork;
  }
  void Join(const Redraw& fork) {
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
  int row_;
  int column_;
  Attribute attribute_;
};

// Draws the changed cells of `row` left of column `end`, each reached with the shorter of a
// cursor move and drawing the few unchanged cells before it again. False when one is in the last
// column.
bool DrawChanges(Redraw& redraw, const ScreenPicture& from, const ScreenPicture& to, int row,
                 int end) {
  for (int column = 0; column < end; ++column) {
    if (ScreenPicture::Alike(from.at(row, column), to.at(row, column))) continue;
    if (column == kColumns - 1) return false;
    if (redraw.row() == row && redraw.column() < column && column - redraw.column() <= 4) {
      Redraw again = redraw.Fork();
      for (int c = redraw.column(); c < column; ++c) again.Put(to.at(row, c));
      Redraw moved = redraw.Fork();
      moved.MoveTo(row, column);
      redraw.Join(again.bytes().size() < moved.bytes().size() ? again : moved);
    } else {
      redraw.MoveTo(row, column);
    }
    redraw.Put(to.at(row, column));
  }
  return true;
}

}  // namespace

ScreenPicture::ScreenPicture(int rows, bool utf8)
    : rows_(rows), utf8_(utf8), cells_(static_cast<std::size_t>(rows * kColumns)) {}

bool ScreenPicture::Alike(const Cell& a, const Cell& b) {
  return a.glyph == b.glyph && a.attribute == b.attribute;
}

bool ScreenPicture::SameAs(const ScreenPicture& other) const {
  if (!certain() || !other.certain() || rows_ != other.rows_ || row_ != other.row_ ||
      column_ != other.column_ || !(attribute_ == other.attribute_)) {
    return false;
  }
  for (std::size_t at = 0; at < cells_.size(); ++at) {
    if (!Alike(cells_[at], other.cells_[at])) return false;
  }
  return true;
}

void ScreenPicture::Feed(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x1b) {
      std::size_t length = CsiSequenceLength(bytes.substr(at));
      if (length == 0) {
        Lose();
        ++at;
        continue;
      }
      Sequence(bytes.substr(at + 2, length - 3), bytes[at + length - 1]);
      at += length;
      continue;
    }
    ++at;
    if (byte == '\r') {
      column_ = 0;
    } else if (byte == '\n') {
      if (row_ + 1 < rows_) {
        ++row_;
      } else {
        Lose();  // the screen scrolls
      }
    } else if (byte == '\b') {
      if (column_ > 0) --column_;
    } else if (byte == '\a') {
      // a bell draws nothing
    } else if (byte < 32 || byte == 127) {
      Lose();
    } else if (!utf8_ || byte < 0x80) {
      Character(byte);
    } else {
      // One character of UTF-8: its lead byte says how many follow.
      std::size_t more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
      if (more == 0 || more == 3 || at + more > bytes.size()) {
        Lose();
        continue;
      }
      uint32_t glyph = byte;
      for (std::size_t i = 0; i < more; ++i) {
        glyph |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * (i + 1));
      }
      at += more;
      Character(glyph);
    }
  }
}

void ScreenPicture::Character(uint32_t glyph) {
  if (!attribute_known_ || column_ >= kColumns - 1) {
    // In the last column the cursor stays or wraps, as the terminal does it.
    Lose();
    cursor_known_ = false;
    return;
  }
  cells_[static_cast<std::size_t>(row_ * kColumns + column_)] = Cell{glyph, attribute_};
  ++column_;
}

void ScreenPicture::Fill(int from, int to) {
  std::fill(cells_.begin() + from, cells_.begin() + to,
            Cell{' ', Attribute{false, kOwn, attribute_.bg}});
}

void ScreenPicture::Sequence(std::string_view parameters, char final) {
  std::array<int, 16> numbers{};  // the writer's own sequences have at most four
  std::size_t count = 1;
  bool given = false;
  for (char c : parameters) {
    if (c == ';') {
      if (count == numbers.size()) {
        Lose();  // a sysop's sequence of its own, longer than any of ours
        attribute_known_ = false;
        return;
      }
      ++count;
    } else if (c >= '0' && c <= '9') {
      // A sysop's long number stays a large one (no line or colour is that high).
      numbers[count - 1] = std::min(numbers[count - 1] * 10 + (c - '0'), 99999);
      given = true;
    } else {
      Lose();  // a private or intermediate byte: not one of ours
      return;
    }
  }
  if (final == 'm') {
    for (std::size_t i = 0; i < count; ++i) {
      int n = numbers[i];
      if (n == 0) {
        attribute_ = Attribute{};
        attribute_known_ = true;
      } else if (n == 1) {
        attribute_.bold = true;
      } else if (n >= 30 && n <= 37) {
        attribute_.fg = n - 30;
      } else if (n == 39) {
        attribute_.fg = kOwn;
      } else if (n >= 40 && n <= 47) {
        attribute_.bg = n - 40;
      } else if (n == 49) {
        attribute_.bg = kOwn;
      } else {
        attribute_known_ = false;  // blink, underline, reverse...: an attribute not modelled
      }
    }
  } else if (final == 'J' && count == 1 && numbers[0] == 2) {
    Fill(0, rows_ * kColumns);
    cells_known_ = attribute_known_;
  } else if (final == 'H' && count <= 2) {
    int row = std::max(1, numbers[0]);
    int column = count == 2 ? std::max(1, numbers[1]) : 1;
    if (row > rows_ || column > kColumns) {
      Lose();
      cursor_known_ = false;
      return;
    }
    row_ = row - 1;
    column_ = column - 1;
    cursor_known_ = true;
  } else if (final == 'C' && count == 1) {
    int moves = given && numbers[0] > 0 ? numbers[0] : 1;
    column_ = std::min(kColumns - 1, column_ + moves);
  } else if (final == 'K' && count == 1 && numbers[0] == 0) {
    if (!attribute_known_ || attribute_.bg != kOwn) Lose();
    Fill(row_ * kColumns + column_, (row_ + 1) * kColumns);
  } else {
    Lose();
  }
}

std::optional<std::string> RedrawBytes(const ScreenPicture& from, const ScreenPicture& to) {
  if (!from.certain() || !to.certain() || from.rows() != to.rows()) return std::nullopt;
  Redraw redraw(from);
  for (int row = 0; row < to.rows(); ++row) {
    int first = 0;  // the first changed column
    while (first < kColumns && ScreenPicture::Alike(from.at(row, first), to.at(row, first))) {
      ++first;
    }
    if (first == kColumns) continue;
    // From `tail` on the new line is blank in the terminal's own background.
    int tail = kColumns;
    while (tail > 0 && Redraw::Erased(to.at(row, tail - 1))) {
      --tail;
    }
    Redraw cells = redraw.Fork();
    bool cells_drawn = DrawChanges(cells, from, to, row, kColumns);
    std::optional<Redraw> erased;
    if (tail < kColumns) {
      erased = redraw.Fork();
      DrawChanges(*erased, from, to, row, tail);
      int start = tail;
      while (start < kColumns && ScreenPicture::Alike(from.at(row, start), to.at(row, start))) {
        ++start;
      }
      if (start < kColumns) {
        erased->MoveTo(row, start);
        erased->EraseToLineEnd();
      }
    }
    if (!cells_drawn && !erased) return std::nullopt;
    if (cells_drawn && (!erased || cells.bytes().size() <= erased->bytes().size())) {
      redraw.Join(cells);
    } else {
      redraw.Join(*erased);
    }
  }
  redraw.MoveTo(to.row(), to.column());
  redraw.SetAttribute(to.attribute());
  // The picture it gives is checked against the one wanted: when in doubt, no redraw.
  ScreenPicture check = from;
  check.Feed(redraw.bytes());
  if (!check.SameAs(to)) return std::nullopt;
  return redraw.bytes();
}

}  // namespace marvolen
